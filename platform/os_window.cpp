// Window classes, the records behind handles, creation, destruction and the default procedure.
#include "platform/os_window.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <strings.h>

#include "platform/os_app.h"
#include "platform/os_cursor.h"
#include "platform/os_dc.h"
#include "platform/os_error.h"
#include "platform/os_font_qt.h"
#include "platform/os_internal.h"
#include "platform/os_scrollbar_qt.h"
#include "platform/os_sizelimits.h"
#include "platform/os_window_qt.h"

namespace {

// Registered classes in registration order. Each window copies its class at creation, so
// unregistering a class leaves existing windows of it untouched.
std::deque<os_window_class> classes;
// Live windows by serial, so walks go in creation order. A handle is its window's serial, and
// serials are never used again, so a stale handle finds nothing here. The table is never
// destroyed: windows still open when the process ends are the program's to the last.
std::map<uint64_t, os_window*>& windows = *new std::map<uint64_t, os_window*>;
// Starts at 1, so no live window has a null handle.
uint64_t next_serial = 1;

// The first class whose name matches without regard to case; null for a null name.
os_window_class* find_class(const char* name)
{
    if (!name) return nullptr;
    for (os_window_class& cls : classes)
        if (cls.name && strcasecmp(cls.name, name) == 0) return &cls;
    return nullptr;
}

// Sets the last error and returns false, so failing paths can return in one statement.
bool fail(int code)
{
    os_set_last_error(code);
    return false;
}

// The window and everything below it (children and owned windows), parents first.
void collect_tree(os_window* root, std::vector<os_window*>* out)
{
    // The root comes first, then each window whose parent or owner is in the tree, depth-first and
    // in creation order. The std::find check keeps a window from being added twice when it is
    // reachable both as a child and as an owned window.
    out->push_back(root);
    for (auto& [serial, window] : windows) {
        (void)serial;
        if ((window->parent == root->handle || window->owner == root->handle) &&
            std::find(out->begin(), out->end(), window) == out->end())
            collect_tree(window, out);
    }
}

}  // namespace

// A handle is its serial cast to a pointer, so the lookup is by serial.
os_window* os_window_record(os_hwnd window)
{
    if (!window) return nullptr;
    auto found = windows.find(reinterpret_cast<uintptr_t>(window));
    return found != windows.end() ? found->second : nullptr;
}

bool os_is_window(os_hwnd window) { return os_window_record(window) != nullptr; }

bool os_register_class(const os_window_class* window_class)
{
    if (!window_class || !window_class->name || !window_class->proc) return fail(EINVAL);
    // A name already used by a built-in control kind is refused too, so a registered class can
    // never hide a control.
    if (find_class(window_class->name) || os_control_kind_find(window_class->name)) return fail(EEXIST);
    classes.push_back(*window_class);
    return true;
}

// Windows already made from the class keep their own copy of it.
bool os_unregister_class(const char* name)
{
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->name && strcasecmp(it->name, name) == 0) {
            classes.erase(it);
            return true;
        }
    }
    return fail(ENOENT);
}

bool os_get_class_info(const char* name, os_window_class* out_class)
{
    os_window_class* cls = find_class(name);
    if (!cls) return fail(ENOENT);
    *out_class = *cls;
    return true;
}

os_hwnd os_create_window(uint32_t ex_style, const char* class_name, const char* title, uint32_t style, int32_t x,
                         int32_t y, int32_t width, int32_t height, os_hwnd parent, intptr_t id, void* param)
{
    // Registered classes are looked up before the built-in control kinds.
    const os_window_class* cls = find_class(class_name);
    const os_control_kind* control = cls ? nullptr : os_control_kind_find(class_name);
    if (!cls && !control) {
        os_set_last_error(ENOENT);
        return nullptr;
    }
    if (parent && !os_is_window(parent)) {
        os_set_last_error(EBADF);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent) {
        os_set_last_error(EINVAL);
        return nullptr;
    }
    if (!os_app_start(0, nullptr)) {
        os_set_last_error(OS_ERROR_NO_DISPLAY);
        return nullptr;
    }
    // Negative sizes are clamped to 0; top-level frames are later given at least 1 by 1.
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto* record = new os_window{};
    record->serial = next_serial++;
    record->handle = reinterpret_cast<os_hwnd>(static_cast<uintptr_t>(record->serial));
    if (cls) {
        record->cls = *cls;
        record->proc = cls->proc;
        // A negative window_extra gives no extra bytes.
        record->extra.assign(static_cast<size_t>(std::max(cls->window_extra, 0)), 0);
    } else {
        // Controls get the arrow cursor and no class background.
        record->cls = os_window_class{control->class_name, 0, control->proc, 0, nullptr, OS_CURSOR_ARROW, 0};
        record->control = control;
        record->proc = control->proc;
    }
    // Visibility is never stored: it is read from the frame, and the window is shown only after
    // WM_CREATE succeeds.
    record->style = style & ~WS_VISIBLE;
    record->ex_style = ex_style;
    // A child keeps PARENT as its parent along with its id; any other window keeps PARENT as its
    // owner and has id 0.
    record->id = child ? id : 0;
    record->parent = child ? parent : nullptr;
    record->owner = child ? nullptr : parent;
    record->text = title ? title : "";
    // Entered in the table before any widget exists or any message is sent, so the handle resolves
    // during widget creation and WM_CREATE.
    windows[record->serial] = record;

    os_create_struct create{param, parent, x, y, width, height, style, ex_style, title, class_name, id};
    // A child goes into its parent's child area. An owned top-level window becomes a Qt child of
    // its owner's frame, which still stays a separate window because the frame is made as a
    // top-level Qt::Window.
    QWidget* place = child ? os_window_child_parent(parent) : nullptr;
    if (!child && parent) {
        os_window* owner = os_window_record(parent);
        place = owner ? owner->frame.data() : nullptr;
    }
    os_hwnd handle = record->handle;
    if (control) {
        QWidget* widget = control->create(handle, &create, place);
        record->frame = widget;
        record->client = widget;
        os_control_attach(handle, widget);
    } else {
        record->frame = os_widget_create_frame(record, place, !child);
        record->client = os_widget_create_client(record, record->frame);
    }
    if (child) {
        record->frame->setGeometry(x, y, width, height);
    } else {
        record->frame->move(x, y);
        record->frame->resize(std::max(width, 1), std::max(height, 1));
        record->frame->setWindowTitle(QString::fromUtf8(record->text.c_str()));
    }
    if (style & WS_DISABLED) record->frame->setEnabled(false);
    // A hidden frame hears of its size only when shown; the client and bars are placed now.
    os_window_layout(record);
    // Only windows of registered classes paint into a backing image; controls draw themselves.
    if (!control) os_window_sync_backing(record);

    // From here on the record may go at any time (WM_CREATE can destroy the window): only the
    // handle is used.
    if (os_send_message(handle, WM_CREATE, 0, reinterpret_cast<os_lparam>(&create)) == -1) {
        os_destroy_window(handle);
        os_set_last_error(ECANCELED);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE without returning -1; creation
    // fails in that case too.
    if (!os_is_window(handle)) {
        os_set_last_error(ECANCELED);
        return nullptr;
    }
    if (style & WS_VISIBLE) os_show_window(handle, SW_SHOW);
    return handle;
}

bool os_destroy_window(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record) return fail(EBADF);
    // A destruction already under way for this window counts as success, so a procedure calling
    // this again during WM_DESTROY does nothing.
    if (record->destroying) return true;
    // By handle: a window procedure may destroy windows of the tree while this runs.
    std::vector<os_window*> records;
    collect_tree(record, &records);
    std::vector<os_hwnd> tree;
    for (os_window* each : records) {
        // Every window in the tree is marked first, so nested calls return at once and
        // os_get_dlg_item and the paint search skip them.
        each->destroying = true;
        tree.push_back(each->handle);
    }
    // WM_DESTROY goes parents first, and each window loses capture and focus and is hidden before
    // it hears it.
    for (os_hwnd each : tree) {
        os_window* live = os_window_record(each);
        if (!live) continue;
        os_capture_forget(each);
        os_focus_forget(each);
        if (live->frame) live->frame->hide();
        os_send_message(each, WM_DESTROY, 0, 0);
    }
    // In reverse order, so children get WM_NCDESTROY and are freed before their parents.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        os_window* each = os_window_record(*it);
        if (!each) continue;
        os_send_message(*it, WM_NCDESTROY, 0, 0);
        os_purge_messages(*it);
        os_timer_forget_window(*it);
        os_hotkey_forget_window(*it);
        // Removed from the table before the widgets are detached and the record freed, so nothing
        // can resolve the handle to a freed record.
        windows.erase(each->serial);
        // Clearing the widget's handle property makes the widget code ignore any events that
        // arrive before the deferred delete; for a control the client and the frame are the same
        // widget.
        if (each->client) os_widget_detach(each->client);
        if (each->frame) {
            os_widget_detach(each->frame);
            // Deleted once control is back in the event loop: the widget may be inside one of its
            // own event handlers now.
            each->frame->deleteLater();
        }
        delete each;
    }
    return true;
}

os_lresult os_call_window_proc(os_wndproc proc, os_hwnd window, uint32_t message, os_wparam wparam,
                               os_lparam lparam)
{
    // Returns 0 without calling anything when the procedure is null or the window is dead.
    if (!proc || !os_is_window(window)) return 0;
    return proc(window, message, wparam, lparam);
}

os_wndproc os_window_proc_of(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record ? record->proc : nullptr;
}

os_wndproc os_get_window_proc(os_hwnd window) { return os_window_proc_of(window); }

os_wndproc os_set_window_proc(os_hwnd window, os_wndproc proc)
{
    os_window* record = os_window_record(window);
    // A null procedure is refused and, like a dead window, gives null.
    if (!record || !proc) return nullptr;
    os_wndproc previous = record->proc;
    record->proc = proc;
    return previous;
}

intptr_t os_get_user_data(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record ? record->user_data : 0;
}

void os_set_user_data(os_hwnd window, intptr_t value)
{
    if (os_window* record = os_window_record(window)) record->user_data = value;
}

uint8_t* os_window_extra(os_hwnd window, size_t* out_size)
{
    os_window* record = os_window_record(window);
    // A window whose class asked for no extra bytes gets null and 0, the same as a dead window.
    if (!record || record->extra.empty()) {
        if (out_size) *out_size = 0;
        return nullptr;
    }
    if (out_size) *out_size = record->extra.size();
    return record->extra.data();
}

uint32_t os_get_window_style(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record) return 0;
    // WS_VISIBLE and WS_DISABLED are worked out from the frame on each call rather than taken from
    // the stored style.
    uint32_t style = record->style;
    if (record->frame && !record->frame->isHidden()) style |= WS_VISIBLE;
    if (record->frame && !record->frame->isEnabled()) style |= WS_DISABLED;
    return style;
}

void os_set_window_style(os_hwnd window, uint32_t style)
{
    // Those two bits are dropped, so visibility and enabling change only through showing and
    // enabling, not through the style.
    if (os_window* record = os_window_record(window)) record->style = style & ~(WS_VISIBLE | WS_DISABLED);
}

uint32_t os_get_window_ex_style(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record ? record->ex_style : 0;
}

intptr_t os_get_window_id(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record ? record->id : 0;
}

const char* os_get_class_name(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record && record->cls.name ? record->cls.name : "";
}

os_hwnd os_get_parent(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record ? record->parent : nullptr;
}

os_hwnd os_get_owner(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record ? record->owner : nullptr;
}

os_hwnd os_get_dlg_item(os_hwnd parent, intptr_t id)
{
    // A linear walk in creation order, so on a duplicate id the oldest child wins; windows being
    // destroyed are skipped.
    for (auto& [serial, record] : windows) {
        (void)serial;
        if (record->parent == parent && record->id == id && !record->destroying) return record->handle;
    }
    os_set_last_error(ENOENT);
    return nullptr;
}

bool os_is_child(os_hwnd parent, os_hwnd child)
{
    // Walks the parent chain starting at CHILD itself, so a window counts as its own child; owners
    // are not followed.
    for (os_window* record = os_window_record(child); record; record = os_window_record(record->parent))
        if (record->handle == parent) return true;
    return false;
}

void os_enum_windows(bool (*fn)(os_hwnd window, void* ref), void* ref)
{
    // A snapshot of the handles lets FN create or destroy windows safely. Each handle is checked
    // again before use, and windows created during the walk are not visited.
    std::vector<os_hwnd> snapshot;
    for (auto& [serial, record] : windows) {
        (void)serial;
        snapshot.push_back(record->handle);
    }
    for (os_hwnd window : snapshot)
        if (os_is_window(window) && !fn(window, ref)) return;
}

bool os_set_window_text(os_hwnd window, const char* text)
{
    if (!os_is_window(window)) return fail(EBADF);
    // The default procedure returns 1 for WM_SETTEXT, so a procedure that returns 0 makes this
    // report failure.
    return os_send_message(window, WM_SETTEXT, 0, reinterpret_cast<os_lparam>(text ? text : "")) != 0;
}

int os_get_window_text(os_hwnd window, char* out_text, int size)
{
    if (size <= 0 || !out_text) return 0;
    // The buffer holds an empty string even when the window is dead.
    out_text[0] = '\0';
    if (!os_is_window(window)) return 0;
    return static_cast<int>(
        os_send_message(window, WM_GETTEXT, static_cast<os_wparam>(size), reinterpret_cast<os_lparam>(out_text)));
}

os_lresult os_def_window_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    os_window* record = os_window_record(window);
    if (!record) return 0;
    switch (message) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lparam);
        record->text = text ? text : "";
        // Only windows without a parent show their text as the frame's title.
        if (record->frame && !record->parent)
            record->frame->setWindowTitle(QString::fromUtf8(record->text.c_str()));
        return 1;
    }
    case WM_GETTEXT: {
        if (wparam == 0 || !lparam) return 0;
        char* out = reinterpret_cast<char*>(lparam);
        // WPARAM is the buffer size including the terminator. With 5 and the text "Hello world",
        // length is min(11, 4) = 4, so the buffer gets "Hell" plus the terminator and 4 is
        // returned.
        size_t length = std::min(record->text.size(), static_cast<size_t>(wparam) - 1);
        std::memcpy(out, record->text.data(), length);
        out[length] = '\0';
        return static_cast<os_lresult>(length);
    }
    case WM_GETTEXTLENGTH: return static_cast<os_lresult>(record->text.size());
    case WM_SETFONT:
        record->font = reinterpret_cast<os_font>(wparam);
        // Only controls pass the font on to their widget; other windows keep it only for
        // WM_GETFONT.
        if (record->control && record->client) record->client->setFont(os_font_qfont(record->font));
        return 0;
    case WM_GETFONT: return reinterpret_cast<os_lresult>(record->font);
    case WM_PAINT: {
        os_paint paint;
        if (os_begin_paint(window, &paint)) os_end_paint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The class stores a colour index plus 1, so 0 means no background and the message reports
        // nothing erased; a background of 1 fills with colour index 0.
        if (record->cls.background <= 0) return 0;
        os_rect box;
        os_dc dc = reinterpret_cast<os_dc>(wparam);
        // Without a device context or clip box the background still counts as erased.
        if (!dc || !os_get_clip_box(dc, &box)) return 1;
        os_fill_rect(dc, &box, os_get_sys_color(record->cls.background - 1));
        return 1;
    }
    case WM_CLOSE: os_destroy_window(window); return 0;
    case WM_SETCURSOR: {
        // A parent may choose the pointer for its children first.
        if (record->parent && os_send_message(record->parent, WM_SETCURSOR, wparam, lparam)) return 1;
        // The class cursor is set only over the client area; elsewhere 0 lets the caller choose.
        if (os_low_word(static_cast<uintptr_t>(lparam)) != HTCLIENT) return 0;
        os_set_cursor(os_load_cursor(record->cls.cursor));
        return 1;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Unused wheel turns go up to the parent.
        if (record->parent) return os_send_message(record->parent, message, wparam, lparam);
        return 0;
    case WM_NCHITTEST: {
        // LPARAM holds a screen point; once it is in client coordinates, anything outside the
        // client rectangle is HTNOWHERE, since no border parts are reported.
        os_point point{os_signed_low(lparam), os_signed_high(lparam)};
        os_screen_to_client(window, &point);
        os_rect client;
        os_get_client_rect(window, &client);
        bool inside = point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
        return inside ? HTCLIENT : HTNOWHERE;
    }
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before comparing. The close is posted
        // rather than done at once, so it reaches the program's own WM_CLOSE handling.
        if ((wparam & 0xFFF0) == SC_CLOSE) os_post_message(window, WM_CLOSE, 0, 0);
        if ((wparam & 0xFFF0) == SC_MOVE) os_window_start_move(window);
        return 0;
    case WM_GETDLGCODE: return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wparam == VK_F1) {
            // Help goes to the focus's window first and up through the parents from there.
            os_help_info info{OS_HELP_WINDOW, record->id, window, {0, 0}};
            os_get_cursor_pos(&info.mouse);
            os_send_message(window, WM_HELP, 0, reinterpret_cast<os_lparam>(&info));
            return 0;
        }
        // The menu key or Shift+F10 asks for a context menu, with -1 in place of a pointer
        // position to tell it apart from the mouse case.
        if (wparam == VK_APPS || (wparam == VK_F1 + 9 && os_get_key_state(VK_SHIFT))) {
            os_send_message(window, WM_CONTEXTMENU, reinterpret_cast<os_wparam>(window), -1);
            return 0;
        }
        break;
    case WM_RBUTTONUP: {
        os_point point{os_signed_low(lparam), os_signed_high(lparam)};
        os_client_to_screen(window, &point);
        // The click point is turned into screen coordinates; the break then lets a control still
        // see the button release.
        os_send_message(window, WM_CONTEXTMENU, reinterpret_cast<os_wparam>(window),
                        os_make_lparam(point.x, point.y));
        break;
    }
    case WM_SYSCHAR:
        // Alt with a letter opens the menu bar's menu of that access key.
        if (!record->parent && os_menu_bar_mnemonic(window, static_cast<uint32_t>(wparam))) return 0;
        break;
    case WM_HELP:
    case WM_CONTEXTMENU:
        // Unhandled, they go to the parent.
        if (record->parent) return os_send_message(record->parent, message, wparam, lparam);
        return 0;
    default: break;
    }
    // Only messages that end in a break or the default case get here; for controls they are
    // replayed to the widget, while the cases above that return are kept from it.
    if (record->control) os_control_replay(window, message, wparam, lparam);
    return 0;
}

// The oldest visible window that has something to repaint and is not being destroyed, or null;
// repeated calls go through the windows one at a time as their regions empty.
os_hwnd os_window_next_to_paint()
{
    for (auto& [serial, record] : windows) {
        (void)serial;
        if (!record->update.isEmpty() && !record->destroying && record->frame && record->frame->isVisible())
            return record->handle;
    }
    return nullptr;
}

os_hwnd os_window_of_widget(const QWidget* widget)
{
    // Stops at the nearest widget carrying a handle property. A detached widget holds 0 and a dead
    // handle fails os_is_window, so both give null rather than a search further up.
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        QVariant value = each->property("os_window");
        if (value.isValid()) {
            auto window = reinterpret_cast<os_hwnd>(value.value<quintptr>());
            return os_is_window(window) ? window : nullptr;
        }
    }
    return nullptr;
}
