// Menus as QMenus (a menu bar shows the items of its menu in a QMenuBar above the client area).
// Each item is a QAction carrying its command id; Qt's signals become the messages the owner hears.
#include "platform/os_menu.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <cerrno>
#include <unordered_set>

#include "platform/os_app.h"
#include "platform/os_error.h"
#include "platform/os_internal.h"
#include "platform/os_menu_style_qt.h"
#include "platform/os_scrollbar_qt.h"
#include "platform/os_window_qt.h"

// The object behind an os_hmenu. The QPointer turns null once its QMenu is deleted, and record_of
// then rejects the record.
struct os_menu_record {
    QPointer<QMenu> menu;
};

namespace {

// Every record made and not yet destroyed. record_of checks membership before dereferencing, so a
// pointer that was never a menu, or was destroyed, is turned away.
std::unordered_set<os_menu_record*> live;
// The window the menus being shown report to.
os_hwnd menu_owner = nullptr;
// The command of the item chosen last (os_menu_choose watches it).
QAction* last_triggered = nullptr;

// Name of the Qt dynamic property that stores a record's address on its QMenu and on a menu bar.
// This lets a QMenu, or a window's bar, be traced back to its record.
constexpr const char* record_property = "os_menu";

os_menu_record* record_of(os_hmenu menu) { return menu && live.count(menu) && menu->menu ? menu : nullptr; }

// The stored address is still passed through record_of. A QMenu without the property reads as 0
// and so gives null.
os_menu_record* record_of_qmenu(const QMenu* menu)
{
    if (!menu) return nullptr;
    auto* record = reinterpret_cast<os_menu_record*>(menu->property(record_property).value<quintptr>());
    return record_of(record);
}

// The command id lives in the action's data. Separators and submenu items carry 0.
uint32_t id_of(const QAction* action) { return action->data().toUInt(); }

bool fail(int code)
{
    os_set_last_error(code);
    return false;
}

// The item of MENU that holds SUB as its submenu, with its position; null when there is none.
QAction* holder_in(const QMenu* menu, const QMenu* sub, int* out_position)
{
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (QMenu::menuInAction(actions[i]) == sub) {
            *out_position = i;
            return actions[i];
        }
    }
    return nullptr;
}

// The position of MENU in the menu that holds it, or 0 for a root.
int position_in_holder(const QMenu* menu)
{
    // Scans every live menu. If several hold MENU, the position comes from whichever one the
    // unordered set yields first. A root gives 0, the same as a first item.
    int position = 0;
    for (os_menu_record* record : live)
        if (record->menu && record->menu != menu && holder_in(record->menu, menu, &position)) return position;
    return 0;
}

// Messages go to the window that last became menu_owner, and are dropped once that window no
// longer exists.
void send_to_owner(uint32_t message, os_wparam wparam, os_lparam lparam)
{
    if (os_is_window(menu_owner)) os_send_message(menu_owner, message, wparam, lparam);
}

// Sent synchronously before the menu appears, with the record as wparam and its position in the
// holding menu as the low word of lparam.
void on_show(os_menu_record* record)
{
    int position = position_in_holder(record->menu);
    send_to_owner(WM_INITMENUPOPUP, reinterpret_cast<os_wparam>(record), os_make_lparam(position, 0));
}

// wparam packs the flags into its high 16 bits and the item into its low 16: the command id, or
// for a submenu item its index in RECORD's menu. Example: an enabled, unchecked command 0x123
// gives 0x00000123. lparam carries the record.
void on_hover(os_menu_record* record, QAction* action)
{
    // The menu that holds the action: this one, or (for a bar) its menu.
    uint32_t flags = action->isEnabled() ? 0 : OS_MF_GRAYED | OS_MF_DISABLED;
    uint32_t item = id_of(action);
    if (QMenu::menuInAction(action)) {
        flags |= OS_MF_POPUP;
        item = static_cast<uint32_t>(record->menu->actions().indexOf(action));
    }
    if (action->isChecked()) flags |= OS_MF_CHECKED;
    send_to_owner(WM_MENUSELECT, (static_cast<os_wparam>(flags & 0xFFFF) << 16) | (item & 0xFFFF),
                  reinterpret_cast<os_lparam>(record));
}

// Qt flips a checkable action before emitting triggered, so setting it back to !checked undoes
// that flip. A submenu item produces no command.
void on_triggered(QAction* action, bool checked)
{
    // The program keeps the ticks: a checkable item does not tick itself when chosen.
    if (action->isCheckable()) action->setChecked(!checked);
    if (QMenu::menuInAction(action)) return;
    // Recorded before posting, because os_menu_choose reads it as soon as the synthetic click
    // returns. The WM_COMMAND itself is queued and carries only the low 16 bits of the id.
    last_triggered = action;
    if (os_is_window(menu_owner)) os_post_message(menu_owner, WM_COMMAND, id_of(action) & 0xFFFF, 0);
}

// The action and both connections are owned by RECORD's QMenu and go away with it. The hover
// handler checks record_of again because the record can be destroyed first.
QAction* make_action(os_menu_record* record, const QString& text, uint32_t id)
{
    auto* action = new QAction(text, record->menu);
    action->setData(QVariant::fromValue(id));
    QObject::connect(action, &QAction::hovered, record->menu, [record, action]() {
        if (record_of(record)) on_hover(record, action);
    });
    QObject::connect(action, &QAction::triggered, record->menu,
                     [action](bool checked) { on_triggered(action, checked); });
    return action;
}

// Fails with OS_ERROR_NO_DISPLAY when the application cannot start. Separators do not collapse, so
// each appended one stays visible even next to another. On hide, the owner gets WM_MENUSELECT with
// 0xFFFF in the high word and 0 as lparam.
os_hmenu make_menu()
{
    if (!os_app_start(0, nullptr)) {
        os_set_last_error(OS_ERROR_NO_DISPLAY);
        return nullptr;
    }
    auto* record = new os_menu_record{new QMenu()};
    record->menu->setProperty(record_property, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
    record->menu->setSeparatorsCollapsible(false);
    record->menu->setStyle(os_menu_style());
    QObject::connect(record->menu, &QMenu::aboutToShow, record->menu, [record]() {
        if (record_of(record)) on_show(record);
    });
    QObject::connect(record->menu, &QMenu::aboutToHide, record->menu,
                     []() { send_to_owner(WM_MENUSELECT, static_cast<os_wparam>(0xFFFF) << 16, 0); });
    live.insert(record);
    return record;
}

// The item at ITEM of MENU; by command the submenus are searched too.
QAction* find_item(QMenu* menu, uint32_t item, bool by_position, int depth = 0)
{
    const QList<QAction*> actions = menu->actions();
    // By position, the index is bounds-checked, so an index past the end gives null.
    if (by_position) return item < static_cast<uint32_t>(actions.size()) ? actions[static_cast<int>(item)] : nullptr;
    for (QAction* action : actions)
        if (!action->isSeparator() && !QMenu::menuInAction(action) && id_of(action) == item) return action;
    // Deeper submenus are not searched, which bounds the recursion even when a menu ends up
    // holding itself. A starting depth of 17 restricts the search to MENU's own items.
    if (depth > 16) return nullptr;
    for (QAction* action : actions)
        if (QMenu* sub = QMenu::menuInAction(action))
            if (QAction* found = find_item(sub, item, false, depth + 1)) return found;
    return nullptr;
}

void set_checked(QAction* action, bool checked)
{
    // An item that cannot be ticked shows no box at all.
    action->setCheckable(checked);
    action->setChecked(checked);
}

QMenuBar* bar_of(os_window* record) { return qobject_cast<QMenuBar*>(record ? record->menu_bar.data() : nullptr); }

// Tells the window of a change in its client size.
void relayout(os_window* record)
{
    // Example: attaching a bar shrinks the client height, so WM_SIZE (SIZE_RESTORED, new width and
    // height) is sent. When the size is unchanged, nothing is sent.
    QSize before = record->client ? record->client->size() : QSize();
    os_window_layout(record);
    os_window_sync_backing(record);
    QSize after = record->client ? record->client->size() : QSize();
    if (after != before) os_send_message(record->handle, WM_SIZE, SIZE_RESTORED, os_make_lparam(after.width(), after.height()));
}

// Whoever touches a window's menu bar makes that window the one its menus report to.
class BarWatch : public QObject {
public:
    BarWatch(QObject* parent, os_hwnd window) : QObject(parent), window_(window) {}

protected:
    // Only watches: returning false lets the bar handle every event as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Enter:
            if (os_is_window(window_)) menu_owner = window_;
            break;
        default: break;
        }
        return false;
    }

private:
    os_hwnd window_;
};

}  // namespace

os_hmenu os_create_menu() { return make_menu(); }

os_hmenu os_create_popup_menu() { return make_menu(); }

bool os_is_menu(os_hmenu menu) { return record_of(menu) != nullptr; }

// Order matters. Held submenus are destroyed first, then every other menu drops its items' links
// to this one. The record then leaves live and the property is cleared, so later lookups fail. The
// QMenu is deleted later, since this may run inside one of its own signals.
bool os_destroy_menu(os_hmenu menu)
{
    os_menu_record* record = record_of(menu);
    if (!record) return fail(EBADF);
    QMenu* qmenu = record->menu;
    // Submenus go with it.
    for (QAction* action : qmenu->actions())
        if (os_menu_record* sub = record_of_qmenu(QMenu::menuInAction(action))) os_destroy_menu(sub);
    // Items elsewhere that held it keep no submenu.
    for (os_menu_record* other : live) {
        if (other == record || !other->menu) continue;
        int position = 0;
        while (QAction* holder = holder_in(other->menu, qmenu, &position)) holder->setMenu(static_cast<QMenu*>(nullptr));
    }
    live.erase(record);
    qmenu->setProperty(record_property, QVariant());
    qmenu->hide();
    qmenu->deleteLater();
    // Actions are created with the menu as parent, so one that came from this menu must not
    // outlive it here.
    if (last_triggered && last_triggered->parent() == qmenu) last_triggered = nullptr;
    delete record;
    return true;
}

// With OS_MF_POPUP, ID_OR_SUBMENU is an os_hmenu; the item gets id 0 and shows that menu. The same
// QMenu may be held by several items.
bool os_append_menu(os_hmenu menu, uint32_t flags, uintptr_t id_or_submenu, const char* text)
{
    os_menu_record* record = record_of(menu);
    if (!record) return fail(EBADF);
    if (flags & OS_MF_SEPARATOR) {
        QAction* separator = make_action(record, QString(), 0);
        separator->setSeparator(true);
        record->menu->addAction(separator);
        return true;
    }
    os_menu_record* sub = nullptr;
    if (flags & OS_MF_POPUP) {
        sub = record_of(reinterpret_cast<os_hmenu>(id_or_submenu));
        if (!sub) return fail(EBADF);
    }
    QAction* action = make_action(record, QString::fromUtf8(text ? text : ""),
                                  sub ? 0 : static_cast<uint32_t>(id_or_submenu));
    if (sub) action->setMenu(sub->menu.data());
    action->setEnabled(!(flags & (OS_MF_GRAYED | OS_MF_DISABLED)));
    if (flags & OS_MF_CHECKED) set_checked(action, true);
    record->menu->addAction(action);
    return true;
}

// Counts every action, including separators and submenu items. Returns -1 with EBADF for a handle
// that is not a live menu.
int os_get_menu_item_count(os_hmenu menu)
{
    os_menu_record* record = record_of(menu);
    if (!record) {
        fail(EBADF);
        return -1;
    }
    return static_cast<int>(record->menu->actions().size());
}

// ENOENT when the position is out of range or that item holds no live submenu. EBADF when MENU
// itself is not live.
os_hmenu os_get_sub_menu(os_hmenu menu, int position)
{
    os_menu_record* record = record_of(menu);
    QAction* action = record && position >= 0 ? find_item(record->menu, static_cast<uint32_t>(position), true) : nullptr;
    os_menu_record* sub = action ? record_of_qmenu(QMenu::menuInAction(action)) : nullptr;
    if (!sub) fail(record ? ENOENT : EBADF);
    return sub;
}

// A search by command also descends into submenus. A submenu item reports id 0 and its submenu
// record.
bool os_get_menu_item_info(os_hmenu menu, uint32_t item, bool by_position, os_menu_item_info* out_info)
{
    os_menu_record* record = record_of(menu);
    if (!record) return fail(EBADF);
    QAction* action = find_item(record->menu, item, by_position);
    if (!action) return fail(ENOENT);
    out_info->state = (action->isEnabled() ? 0 : OS_MF_GRAYED | OS_MF_DISABLED) | (action->isChecked() ? uint32_t{OS_MF_CHECKED} : 0u);
    out_info->id = id_of(action);
    out_info->submenu = record_of_qmenu(QMenu::menuInAction(action));
    out_info->type = action->isSeparator() ? OS_MF_SEPARATOR : OS_MF_STRING;
    return true;
}

// The submenu is applied first, so a bad submenu fails before anything changes. A null submenu
// removes the link. Clearing OS_MF_CHECKED also makes the item uncheckable.
bool os_set_menu_item_info(os_hmenu menu, uint32_t item, bool by_position, const os_menu_item_info* info)
{
    os_menu_record* record = record_of(menu);
    if (!record) return fail(EBADF);
    QAction* action = find_item(record->menu, item, by_position);
    if (!action) return fail(ENOENT);
    if (info->mask & OS_MIIM_SUBMENU) {
        os_menu_record* sub = info->submenu ? record_of(info->submenu) : nullptr;
        if (info->submenu && !sub) return fail(EBADF);
        action->setMenu(sub ? sub->menu.data() : static_cast<QMenu*>(nullptr));
    }
    if (info->mask & OS_MIIM_STATE) {
        action->setEnabled(!(info->state & (OS_MF_GRAYED | OS_MF_DISABLED)));
        set_checked(action, (info->state & OS_MF_CHECKED) != 0);
    }
    if (info->mask & OS_MIIM_ID) action->setData(QVariant::fromValue(info->id));
    return true;
}

// popup returns at once without waiting. The choice later arrives at OWNER as a posted WM_COMMAND.
bool os_track_popup_menu(os_hmenu menu, int32_t x, int32_t y, os_hwnd owner)
{
    os_menu_record* record = record_of(menu);
    if (!record || !os_is_window(owner)) return fail(EBADF);
    menu_owner = owner;
    record->menu->popup(QPoint(x, y));
    return true;
}

// Only a framed top-level window can hold a menu; a null MENU just removes the bar. The bar takes
// the QAction objects of the menu's items, so changes to those items show in both. The old bar is
// deleted later, then the layout is redone.
bool os_set_menu(os_hwnd window, os_hmenu menu)
{
    os_window* owner = os_window_record(window);
    os_menu_record* record = menu ? record_of(menu) : nullptr;
    if (!owner || !owner->frame || owner->parent || (menu && !record)) return fail(EBADF);
    if (QMenuBar* old = bar_of(owner)) {
        old->hide();
        old->deleteLater();
        owner->menu_bar = nullptr;
    }
    if (record) {
        // Not native, so the bar stays inside the frame, where the window layout places it above
        // the client area.
        auto* bar = new QMenuBar(owner->frame);
        bar->setNativeMenuBar(false);
        bar->setProperty(record_property, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
        bar->installEventFilter(new BarWatch(bar, window));
        for (QAction* action : record->menu->actions()) bar->addAction(action);
        owner->menu_bar = bar;
        bar->show();
    }
    relayout(owner);
    return true;
}

os_hmenu os_get_menu(os_hwnd window)
{
    QMenuBar* bar = bar_of(os_window_record(window));
    if (!bar) return nullptr;
    return record_of(reinterpret_cast<os_menu_record*>(bar->property(record_property).value<quintptr>()));
}

// Looks at the character after the first '&' and compares case-insensitively. Example: 'f' matches
// "&File" if that item is enabled; setActiveAction then opens its menu.
bool os_menu_bar_mnemonic(os_hwnd window, uint32_t character)
{
    QMenuBar* bar = bar_of(os_window_record(window));
    if (!bar || character == 0) return false;
    QChar wanted = QChar(static_cast<char16_t>(character)).toLower();
    for (QAction* action : bar->actions()) {
        const QString text = action->text();
        qsizetype at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size() || text[at + 1].toLower() != wanted || !action->isEnabled()) continue;
        menu_owner = window;
        bar->setActiveAction(action);
        return true;
    }
    return false;
}

bool os_menu_open(os_hwnd owner, os_hmenu menu)
{
    os_menu_record* record = record_of(menu);
    if (!record || !os_is_window(owner)) return fail(EBADF);
    menu_owner = owner;
    os_point at{0, 0};
    os_get_cursor_pos(&at);
    record->menu->popup(QPoint(at.x, at.y));
    // popup can fail to show the menu, so visibility is the result.
    return record->menu->isVisible();
}

// Synthesises a move, press and release at the centre of the item. Qt triggers the action
// synchronously during the release, which sets last_triggered. Only MENU's own items are searched,
// and the menu must already be showing.
bool os_menu_choose(os_hmenu menu, uint32_t id)
{
    os_menu_record* record = record_of(menu);
    if (!record || !record->menu->isVisible()) return fail(EBADF);
    QAction* action = find_item(record->menu, id, false, 17);
    if (!action) return fail(ENOENT);
    QMenu* qmenu = record->menu;
    QPoint local = qmenu->actionGeometry(action).center();
    QPoint global = qmenu->mapToGlobal(local);
    last_triggered = nullptr;
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qmenu, &move);
    QCoreApplication::sendEvent(qmenu, &press);
    QCoreApplication::sendEvent(qmenu, &release);
    return last_triggered == action;
}

void os_menu_close_all()
{
    // The guard bounds the loop even if closing a popup does not remove it from the active-popup
    // list. Live menus still visible afterwards are hidden directly.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
    for (os_menu_record* record : live)
        if (record->menu && record->menu->isVisible()) record->menu->hide();
}

bool os_menu_is_open(os_hmenu menu)
{
    os_menu_record* record = record_of(menu);
    return record && record->menu->isVisible();
}

bool os_menu_screen_rect(os_hmenu menu, os_rect* out_rect)
{
    os_menu_record* record = record_of(menu);
    if (!record || !record->menu->isVisible()) return fail(EBADF);
    // Converted to left, top, right, bottom with right and bottom exclusive. Example: a 100x50
    // menu at (10,20) gives {10, 20, 110, 70}.
    const QRect shown = record->menu->frameGeometry();
    *out_rect = os_rect{shown.left(), shown.top(), shown.left() + shown.width(), shown.top() + shown.height()};
    return true;
}
