// The abx gadget's window procedure: its state bits, text, font, drawing and pointer.
#include <cstring>

#include "platform/os_window.h"
#include "toolkit/dialogs/abx_internal.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/parts.h"
#include "toolkit/windows/pointer.h"

namespace {

// The state word is the first four bytes of the window's extra data; windows without them give
// null, so they read as state 0 and tk_abx_set_state leaves them alone.
uint32_t* state_word(os_hwnd gadget)
{
    size_t size = 0;
    uint8_t* extra = os_window_extra(gadget, &size);
    return extra && size >= sizeof(uint32_t) ? reinterpret_cast<uint32_t*>(extra) : nullptr;
}

void store_description(os_hwnd gadget, const std::string& description)
{
    // The default procedure is called directly because the gadget's own WM_SETTEXT would treat the
    // text as the s argument instead of storing the whole description.
    os_def_window_proc(gadget, WM_SETTEXT, 0, reinterpret_cast<os_lparam>(description.c_str()));
}

void redraw(os_hwnd gadget) { os_invalidate_rect(gadget, nullptr, true); }

void paint(os_hwnd gadget)
{
    os_rect update;
    // When there is nothing to update, the window is validated so that it does not keep receiving
    // WM_PAINT.
    if (!os_get_update_rect(gadget, &update)) {
        os_validate_rect(gadget, nullptr);
        return;
    }
    os_paint paint;
    os_dc dc = os_begin_paint(gadget, &paint);
    if (!dc) return;
    os_rect client;
    os_get_client_rect(gadget, &client);
    // WM_SETFONT keeps the font handle in the window's user data.
    auto font = reinterpret_cast<os_font>(os_get_user_data(gadget));
    tk_abx_draw(dc, client, tk_abx_description(gadget), tk_abx_state(gadget), font);
    os_end_paint(gadget, &paint);
}

os_lresult erase(os_hwnd gadget, os_wparam wparam, os_lparam lparam)
{
    auto dc = reinterpret_cast<os_dc>(wparam);
    os_rect client;
    os_get_client_rect(gadget, &client);
    // A return of 1 tells the system that the background was filled here.
    if (dc && tk_abx_erase(dc, client, tk_abx_description(gadget), tk_abx_state(gadget))) return 1;
    // Without a fill of its own the gadget shows the class's background, the dialog's colour.
    return os_def_window_proc(gadget, WM_ERASEBKGND, wparam, lparam);
}

os_lresult set_text(os_hwnd gadget, const char* text)
{
    std::string description = tk_abx_description(gadget);
    // Only the s argument changes; with no s command the text is appended escaped, so "\Iicon"
    // given a\b becomes "\Iicon\sa\\b".
    if (!tk_abx_replace(&description, 's', text ? text : "")) description += "\\s" + tk_abx_escape(text ? text : "");
    store_description(gadget, description);
    redraw(gadget);
    return 1;
}

os_lresult get_text(os_hwnd gadget, os_wparam size, os_lparam buffer)
{
    if (size == 0 || !buffer) return 0;
    std::string description = tk_abx_description(gadget);
    tk_abx_command command;
    // The raw argument is returned, with doubled backslashes kept, cut to size - 1 bytes; the
    // return value is the number of bytes copied.
    std::string text = tk_abx_find(description, 's', &command) ? description.substr(command.start, command.length) : "";
    size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), text.data(), length);
    reinterpret_cast<char*>(buffer)[length] = '\0';
    return static_cast<os_lresult>(length);
}

bool set_pointer(os_hwnd gadget, os_lparam lparam)
{
    // While the pointer is busy, the busy shape takes priority over the gadget's own pointer.
    if (tk_pointer_busy_count() > 0) {
        tk_pointer_busy_show();
        return true;
    }
    // Pointers outside the client area are left to the default procedure.
    if (os_low_word(static_cast<uintptr_t>(lparam)) != HTCLIENT) return false;
    tk_abx_command command;
    std::string description = tk_abx_description(gadget);
    // The P argument must be "i" followed by a name of at least one byte; the name is unescaped
    // before use.
    if (!tk_abx_find(description, 'P', &command) || command.length < 2 || description[command.start] != 'i')
        return false;
    std::string name = tk_abx_unescape(description.substr(command.start + 1, command.length - 1));
    tk_err err = tk_set_pointer_shape(TK_POINTER_OWN, name.c_str(), nullptr);
    // A failed shape is reported, and returning false hands the message to the default procedure.
    tk_report_handler_error(err);
    return err == nullptr;
}

}  // namespace

uint32_t tk_abx_state(os_hwnd gadget)
{
    uint32_t* word = state_word(gadget);
    return word ? *word : 0;
}

void tk_abx_set_state(os_hwnd gadget, uint32_t set, uint32_t clear)
{
    uint32_t* word = state_word(gadget);
    if (!word) return;
    // CLEAR applies before SET, so a bit named in both ends up set; the M bit is always removed,
    // and the gadget redraws only when the word actually changes.
    uint32_t updated = ((*word & ~clear) | set) & ~uint32_t{TK_GADGET_M};
    if (updated == *word) return;
    *word = updated;
    redraw(gadget);
}

std::string tk_abx_description(os_hwnd gadget)
{
    // The default procedure measures the whole description, whereas the gadget's own
    // WM_GETTEXTLENGTH gives only the s argument; one extra byte holds the NUL, which is then
    // trimmed away.
    int length = static_cast<int>(os_def_window_proc(gadget, WM_GETTEXTLENGTH, 0, 0));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    os_def_window_proc(gadget, WM_GETTEXT, text.size(), reinterpret_cast<os_lparam>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void tk_abx_set_command(os_hwnd gadget, char letter, const char* text)
{
    std::string description = tk_abx_description(gadget);
    if (!tk_abx_replace(&description, letter, text ? text : "")) return;
    store_description(gadget, description);
    // The update is immediate, unlike redraw(), which leaves the repaint to the next paint cycle.
    os_invalidate_rect(gadget, nullptr, true);
    os_update_window(gadget);
}

// The abx class's window procedure, handed over to the windows room, which registers the class.
os_lresult tk_part_abx_proc(os_hwnd gadget, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    switch (message) {
    case WM_CREATE:
        // A gadget made disabled starts greyed.
        if (!os_is_window_enabled(gadget)) tk_abx_set_state(gadget, TK_GADGET_GREYED, 0);
        return 0;
    case WM_PAINT: paint(gadget); return 0;
    case WM_ERASEBKGND: return erase(gadget, wparam, lparam);
    case WM_SETFOCUS: tk_abx_set_state(gadget, TK_GADGET_FOCUS, 0); return 0;
    case WM_KILLFOCUS: tk_abx_set_state(gadget, 0, TK_GADGET_FOCUS); return 0;
    case WM_ENABLE:
        // A nonzero wparam means the window is being enabled, which clears the grey bit.
        if (wparam) tk_abx_set_state(gadget, 0, TK_GADGET_GREYED);
        else tk_abx_set_state(gadget, TK_GADGET_GREYED, 0);
        return 0;
    case BM_SETCHECK:
        // Any value other than BST_CHECKED, including an indeterminate one, clears the selected
        // bit.
        if (wparam == BST_CHECKED) tk_abx_set_state(gadget, TK_GADGET_SELECTED, 0);
        else tk_abx_set_state(gadget, 0, TK_GADGET_SELECTED);
        return 0;
    case BM_GETCHECK: return (tk_abx_state(gadget) & TK_GADGET_SELECTED) ? BST_CHECKED : BST_UNCHECKED;
    case WM_SETTEXT: return set_text(gadget, reinterpret_cast<const char*>(lparam));
    case WM_GETTEXT: return get_text(gadget, wparam, lparam);
    case WM_GETTEXTLENGTH: {
        std::string description = tk_abx_description(gadget);
        tk_abx_command command;
        // The length is that of the raw s argument, matching what WM_GETTEXT copies.
        return tk_abx_find(description, 's', &command) ? static_cast<os_lresult>(command.length) : 0;
    }
    // The font handle is stored as the window's user data, where paint() reads it.
    case WM_SETFONT: os_set_user_data(gadget, static_cast<intptr_t>(wparam)); return 0;
    case WM_GETFONT: return os_get_user_data(gadget);
    case WM_GETDLGCODE: return DLGC_DEFPUSHBUTTON;
    case WM_SETCURSOR:
        if (set_pointer(gadget, lparam)) return 1;
        return os_def_window_proc(gadget, message, wparam, lparam);
    // A press still in progress is cancelled before the window goes away.
    case WM_DESTROY: tk_abx_press_cancel(gadget); return 0;
    default:
        // Other messages go to the press state machine first; the ones it handles return 0.
        if (tk_abx_press_message(gadget, message, wparam, lparam)) return 0;
        return os_def_window_proc(gadget, message, wparam, lparam);
    }
}
