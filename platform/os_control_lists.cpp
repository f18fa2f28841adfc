// The list controls: "COMBOBOX" (a drop-down list, with an edit field unless CBS_DROPDOWNLIST;
// owner-drawn items with CBS_OWNERDRAWFIXED) and "LISTBOX". Item texts, selections and item data
// are read and written through their messages; what the user does reaches the parent as posted
// WM_COMMAND notifications (CBN_..., and LBN_... with LBS_NOTIFY).
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/os_control_util.h"
#include "platform/os_dc_qt.h"
#include "platform/os_ownerdraw.h"

namespace {

// Item data set by CB_SETITEMDATA and LB_SETITEMDATA is kept under this role, apart from the
// display text; every new item gets 0 here, so reading the data of an item that was never set
// returns 0.
constexpr int data_role = Qt::UserRole + 1;

// The style is read on every call, so a style change after creation applies at the next paint or
// size query.
bool owner_drawn(os_hwnd window) { return (os_get_window_style(window) & CBS_OWNERDRAWFIXED) != 0; }

// Asks the parent to draw item INDEX of the combo box into RECT of PAINTER.
void draw_item(os_hwnd window, QComboBox* combo, int index, uint32_t state, QPainter* painter, const QRect& rect)
{
    // The parent draws into an offscreen image whose origin is the item's top-left corner, so it
    // gets the rectangle (0, 0, width, height), and the image is then copied to RECT. With no
    // parent or an empty rectangle nothing is painted. An index of -1 (an empty field) sends empty
    // text and item data 0.
    os_hwnd parent = os_get_parent(window);
    if (!parent || rect.isEmpty()) return;
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    os_dc dc = os_dc_on_image(&image);
    // item.text points into this byte array, so the array must outlive the send below.
    QByteArray text = index >= 0 ? combo->itemText(index).toUtf8() : QByteArray();
    os_draw_item item{ODT_COMBOBOX,
                      static_cast<uint32_t>(os_get_window_id(window)),
                      index,
                      0,
                      state,
                      window,
                      dc,
                      os_rect{0, 0, rect.width(), rect.height()},
                      index >= 0 ? static_cast<intptr_t>(combo->itemData(index, data_role).toLongLong()) : 0,
                      text.constData()};
    // The message is sent, not posted, because item and dc live in this frame and the image is
    // read straight after; wparam repeats the control id.
    os_send_message(parent, WM_DRAWITEM, static_cast<os_wparam>(item.control_id), reinterpret_cast<os_lparam>(&item));
    // The dc is ended before the image is copied, so the parent's drawing is finished when the
    // image is read.
    os_dc_image_end(dc);
    painter->drawImage(rect.topLeft(), image);
}

// The parent receives the delegate's natural height in item_height and may overwrite it. A result
// of 0 or less, or no parent, keeps the natural height: with natural 18, a reply of 24 gives 24
// and a reply of 0 gives 18.
int measured_height(os_hwnd window, int index, int natural)
{
    os_hwnd parent = os_get_parent(window);
    os_measure_item item{ODT_COMBOBOX, static_cast<uint32_t>(os_get_window_id(window)), index, 0, natural, 0};
    if (parent) os_send_message(parent, WM_MEASUREITEM, item.control_id, reinterpret_cast<os_lparam>(&item));
    return item.item_height > 0 ? item.item_height : natural;
}

// Installed on every combo box; it defers to the stock delegate whenever the style lacks
// CBS_OWNERDRAWFIXED.
class OwnerDelegate : public QStyledItemDelegate {
public:
    OwnerDelegate(os_hwnd window, QComboBox* combo) : QStyledItemDelegate(combo), window_(window), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!owner_drawn(window_)) return QStyledItemDelegate::paint(painter, option, index);
        // Only selection and focus are passed on, as ODS_SELECTED and ODS_FOCUS.
        uint32_t state = (option.state & QStyle::State_Selected) ? uint32_t{ODS_SELECTED} : 0u;
        if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        draw_item(window_, combo_, index.row(), state, painter, option.rect);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Every size query sends WM_MEASUREITEM for that row, so the parent may be asked for the
        // same row many times.
        if (owner_drawn(window_)) size.setHeight(measured_height(window_, index.row(), size.height()));
        return size;
    }

private:
    os_hwnd window_;
    QComboBox* combo_;
};

class Combo : public QComboBox {
public:
    Combo(os_hwnd window, QWidget* parent) : QComboBox(parent), window_(window) {}

    void showPopup() override
    {
        // CBN_DROPDOWN is posted before the popup opens and CBN_CLOSEUP after it has closed; the
        // program's CB_SHOWDROPDOWN also goes through these overrides, so it produces both
        // notifications as well.
        os_control_notify(window_, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        os_control_notify(window_, CBN_CLOSEUP);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Editable combos show their text in the line edit, so only a non-editable owner-drawn
        // combo takes the path below.
        if (!owner_drawn(window_) || isEditable()) return QComboBox::paintEvent(event);
        // The frame and arrow as usual, the field drawn by the parent.
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The text and icon are cleared so that the style draws no text under the parent's
        // drawing.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The field always carries ODS_COMBOBOXEDIT; with keyboard focus it is also marked both
        // focused and selected.
        uint32_t state = ODS_COMBOBOXEDIT | (hasFocus() ? uint32_t{ODS_FOCUS | ODS_SELECTED} : 0u);
        draw_item(window_, this, currentIndex(), state, &painter, field);
    }

private:
    os_hwnd window_;
};

// A null result (no live control, or a widget that is not a combo box) sends every message to the
// default procedure.
QComboBox* combo_of(os_hwnd window) { return qobject_cast<QComboBox*>(os_control_widget(window)); }

QWidget* make_combo(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    auto* combo = new Combo(window, parent);
    // The low two style bits choose the kind: CBS_DROPDOWN and CBS_SIMPLE get a line edit, and any
    // other value, such as CBS_DROPDOWNLIST, gets none.
    uint32_t kind = create->style & 0x3;
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Pressing Enter in the edit does not add the typed text as an item, so the list changes only
    // through messages.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setItemDelegate(new OwnerDelegate(window, combo));
    combo->setMaxVisibleItems(12);
    // The user's choice, never the program's own changes.
    QObject::connect(combo, &QComboBox::activated, combo, [window](int) {
        // SELENDOK is posted before SELCHANGE, and both are posted for each activation, including
        // a re-choice of the current item.
        os_control_notify(window, CBN_SELENDOK);
        os_control_notify(window, CBN_SELCHANGE);
    });
    // Only editable combos have a line edit. It starts with the creation text and gets the
    // control's input filter so that its keys and clicks go through the control's procedure.
    if (QLineEdit* edit = combo->lineEdit()) {
        edit->setText(os_control_create_text(create));
        os_control_attach_inner(window, edit);
        // textEdited fires only for typing, so text set by WM_SETTEXT or restored by CB_ADDSTRING
        // posts no CBN_EDITUPDATE or CBN_EDITCHANGE.
        QObject::connect(edit, &QLineEdit::textEdited, combo, [window](const QString&) {
            os_control_notify(window, CBN_EDITUPDATE);
            os_control_notify(window, CBN_EDITCHANGE);
        });
    }
    return combo;
}

// The index an item goes in: at INDEX (-1: the end, or its sorted place with CBS_SORT).
int insert_place(QComboBox* combo, int index, const QString& text, bool sorted)
{
    // An explicit index is clamped to the count: index 9 in a list of 3 items gives 3, the end.
    if (index >= 0) return std::min(index, combo->count());
    if (!sorted) return combo->count();
    int place = 0;
    while (place < combo->count() && QString::compare(combo->itemText(place), text, Qt::CaseInsensitive) <= 0) ++place;
    return place;
}

// With a selection, its start and end are returned; without one, both equal the cursor position
// (cursor at 4 gives 4 and 4); without an edit, both are 0. Each value is also written to the
// uint32 that wparam or lparam points at, when that pointer is non-null.
os_lresult edit_selection(QLineEdit* edit, os_wparam wparam, os_lparam lparam)
{
    int start = edit && edit->hasSelectedText() ? edit->selectionStart() : edit ? edit->cursorPosition() : 0;
    int end = edit && edit->hasSelectedText() ? edit->selectionEnd() : start;
    if (wparam) *reinterpret_cast<uint32_t*>(wparam) = static_cast<uint32_t>(start);
    if (lparam) *reinterpret_cast<uint32_t*>(lparam) = static_cast<uint32_t>(end);
    return os_make_lparam(start, end);
}

os_lresult combo_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    QComboBox* combo = combo_of(window);
    if (!combo) return os_def_window_proc(window, message, wparam, lparam);
    // count is taken before any change, so CB_ADDSTRING's count == 0 test means the list was empty
    // before the insert. wparam is read as signed, so -1 stays -1 and is never valid.
    const int count = combo->count();
    const int index = static_cast<int>(static_cast<intptr_t>(wparam));
    const bool valid = index >= 0 && index < count;
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        QString text = os_control_text_from(lparam);
        // Only CB_ADDSTRING sorts. CB_INSERTSTRING with -1 appends, because insert_place is then
        // called with sorted false.
        int place = insert_place(combo, message == CB_ADDSTRING ? -1 : index, text,
                                 message == CB_ADDSTRING && (os_get_window_style(window) & CBS_SORT));
        // The typed text is saved first because inserting into an empty combo makes the first item
        // current, which would replace the edit's text.
        QLineEdit* edit = combo->lineEdit();
        QString typed = edit ? edit->text() : QString();
        combo->blockSignals(true);
        combo->insertItem(place, text);
        combo->setItemData(place, QVariant::fromValue(qlonglong(0)), data_role);
        // A new list shows no selection until the program chooses one; a typed text stays.
        if (count == 0) combo->setCurrentIndex(-1);
        if (edit && count == 0) edit->setText(typed);
        combo->blockSignals(false);
        // The result is the new item's index.
        return place;
    }
    case CB_DELETESTRING:
        if (!valid) return CB_ERR;
        combo->removeItem(index);
        // The result is the number of items left.
        return combo->count();
    case CB_RESETCONTENT: combo->clear(); return 0;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return combo->currentIndex();
    case CB_SETCURSEL:
        combo->blockSignals(true);
        // Any index out of range, -1 included, leaves no item chosen, and the message returns
        // CB_ERR. update() repaints an owner-drawn field.
        combo->setCurrentIndex(valid ? index : -1);
        combo->blockSignals(false);
        combo->update();
        return valid ? index : CB_ERR;
    // The length is in UTF-8 bytes, not characters: "é" counts 2.
    case CB_GETLBTEXTLEN: return valid ? combo->itemText(index).toUtf8().size() : CB_ERR;
    case CB_GETLBTEXT: {
        // The buffer must hold CB_GETLBTEXTLEN + 1 bytes.
        if (!valid || !lparam) return CB_ERR;
        QByteArray text = combo->itemText(index).toUtf8();
        // The size passed is exactly the byte length plus 1, so the whole text and its terminator
        // are copied.
        return os_control_copy_text(combo->itemText(index), static_cast<os_wparam>(text.size() + 1), lparam);
    }
    case CB_FINDSTRINGEXACT: {
        QString text = os_control_text_from(lparam);
        for (int i = 0; i < count; ++i) {
            // The search begins just after item INDEX and wraps around. With 4 items and index 2
            // it checks 3, 0, 1, 2; any index below 0 starts at 0, and an index past the end still
            // visits each item once. An empty list skips the loop, so there is no modulo by zero.
            int at = (std::max(index, -1) + 1 + i) % count;
            if (QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) == 0) return at;
        }
        return CB_ERR;
    }
    // The data makes a round trip through qlonglong.
    case CB_GETITEMDATA: return valid ? static_cast<os_lresult>(combo->itemData(index, data_role).toLongLong()) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid) return CB_ERR;
        combo->setItemData(index, QVariant::fromValue(qlonglong(lparam)), data_role);
        return 0;
    case CB_GETEDITSEL: return edit_selection(combo->lineEdit(), wparam, lparam);
    case CB_SETEDITSEL:
        if (QLineEdit* edit = combo->lineEdit()) {
            // The start is the signed low word and the end the signed high word. A negative start
            // removes the selection; a negative end, or one past the text, means the end of the
            // text. For "hello" with start 2 and end -1, characters 2 to 5 are selected.
            int start = os_signed_low(lparam);
            int end = os_signed_high(lparam);
            int length = static_cast<int>(edit->text().size());
            if (start < 0) {
                edit->deselect();
                return 1;
            }
            if (end < 0 || end > length) end = length;
            start = std::min(start, length);
            edit->setSelection(start, end - start);
            return 1;
        }
        // A combo without an edit has no edit selection to set.
        return CB_ERR;
    case CB_LIMITTEXT:
        // A zero limit means the default of 32767 characters.
        if (QLineEdit* edit = combo->lineEdit()) edit->setMaxLength(wparam ? static_cast<int>(wparam) : 32767);
        return 1;
    case CB_SHOWDROPDOWN:
        if (wparam) combo->showPopup();
        else combo->hidePopup();
        return 1;
    // The combo counts as dropped down while its popup view is visible.
    case CB_GETDROPPEDSTATE: return combo->view() && combo->view()->isVisible() ? 1 : 0;
    // Both messages are accepted with no effect; row heights come from the delegate, and through
    // it from WM_MEASUREITEM.
    case CB_SETEXTENDEDUI: return 0;
    case CB_SETITEMHEIGHT: return 0;
    // The row height goes through the delegate, so an owner-drawn combo reports the parent's
    // measured height; without a view the result is 0.
    case CB_GETITEMHEIGHT: return combo->view() ? combo->view()->sizeHintForRow(0) : 0;
    case WM_SETTEXT:
        // An editable combo takes the text as typed. Otherwise the matching item, found by Qt's
        // case-insensitive fixed-string match, becomes current; when nothing matches, the current
        // item stays and the result is CB_ERR.
        if (QLineEdit* edit = combo->lineEdit()) {
            edit->setText(os_control_text_from(lparam));
            return 1;
        } else {
            int found = combo->findText(os_control_text_from(lparam), Qt::MatchFixedString);
            if (found < 0) return CB_ERR;
            combo->blockSignals(true);
            combo->setCurrentIndex(found);
            combo->blockSignals(false);
            return 1;
        }
    // For an editable combo this is the text in its edit.
    case WM_GETTEXT: return os_control_copy_text(combo->currentText(), wparam, lparam);
    case WM_GETTEXTLENGTH: return combo->currentText().toUtf8().size();
    // Focus changes only post notifications.
    case WM_SETFOCUS: os_control_notify(window, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: os_control_notify(window, CBN_KILLFOCUS); return 0;
    // Only an editable combo reports DLGC_HASSETSEL.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (combo->isEditable() ? uint32_t{DLGC_HASSETSEL} : 0u);
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

// --- LISTBOX --------------------------------------------------------------------------------------

QListWidget* list_of(os_hwnd window) { return qobject_cast<QListWidget*>(os_control_widget(window)); }

// Each list allows one selected row at a time. The filter goes on the viewport because the list's
// mouse events arrive there.
QWidget* make_list(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    os_control_attach_inner(window, list->viewport());
    // A list without LBS_NOTIFY posts no notifications at all.
    if (create->style & LBS_NOTIFY) {
        // Clicks and keys change the row; the program's own changes are made with signals blocked.
        QObject::connect(list, &QListWidget::currentRowChanged, list,
                         [window](int) { os_control_notify(window, LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                         [window](QListWidgetItem*) { os_control_notify(window, LBN_DBLCLK); });
    }
    return list;
}

os_lresult list_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    QListWidget* list = list_of(window);
    if (!list) return os_def_window_proc(window, message, wparam, lparam);
    const int count = list->count();
    const int index = static_cast<int>(static_cast<intptr_t>(wparam));
    const bool valid = index >= 0 && index < count;
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        QString text = os_control_text_from(lparam);
        // LB_INSERTSTRING with an index clamps it to the count; LB_ADDSTRING, or -1, appends. With
        // LBS_SORT only LB_ADDSTRING is sorted, after any case-insensitively equal items, as in
        // insert_place.
        int place = message == LB_INSERTSTRING && index >= 0 ? std::min(index, count) : count;
        if (message == LB_ADDSTRING && (os_get_window_style(window) & LBS_SORT)) {
            place = 0;
            while (place < count && QString::compare(list->item(place)->text(), text, Qt::CaseInsensitive) <= 0)
                ++place;
        }
        // Signals are blocked so that a row change caused by the insert posts no LBN_SELCHANGE.
        list->blockSignals(true);
        auto* item = new QListWidgetItem(text);
        // Every new item starts with item data 0.
        item->setData(data_role, QVariant::fromValue(qlonglong(0)));
        list->insertItem(place, item);
        list->blockSignals(false);
        return place;
    }
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        list->blockSignals(true);
        // takeItem hands the item back, and delete frees it. The result is the number of rows
        // left.
        delete list->takeItem(index);
        list->blockSignals(false);
        return list->count();
    case LB_RESETCONTENT:
        list->blockSignals(true);
        list->clear();
        list->blockSignals(false);
        return 0;
    case LB_GETCOUNT: return count;
    case LB_GETCURSEL: return list->currentRow();
    case LB_SETCURSEL:
        list->blockSignals(true);
        // An index out of range, -1 included, clears both the current row and the selection and
        // returns LB_ERR.
        list->setCurrentRow(valid ? index : -1);
        if (!valid) list->clearSelection();
        list->blockSignals(false);
        return valid ? index : LB_ERR;
    case LB_SETTOPINDEX:
        if (!valid) return LB_ERR;
        // The row is scrolled to the top of the view.
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    // The length is in UTF-8 bytes.
    case LB_GETTEXTLEN: return valid ? list->item(index)->text().toUtf8().size() : LB_ERR;
    case LB_GETTEXT: {
        // The buffer must hold LB_GETTEXTLEN + 1 bytes.
        if (!valid || !lparam) return LB_ERR;
        QString text = list->item(index)->text();
        // The size is the exact byte length plus 1, so the whole text and its terminator are
        // copied.
        return os_control_copy_text(text, static_cast<os_wparam>(text.toUtf8().size() + 1), lparam);
    }
    case LB_GETITEMDATA: return valid ? static_cast<os_lresult>(list->item(index)->data(data_role).toLongLong()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        list->item(index)->setData(data_role, QVariant::fromValue(qlonglong(lparam)));
        return 0;
    // Unlike an editable combo, a list never reports DLGC_HASSETSEL.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

}  // namespace

// The class names are matched against the requested class without regard to case when a control is
// created.
extern const os_control_kind os_control_combobox{"COMBOBOX", make_combo, combo_proc};
extern const os_control_kind os_control_listbox{"LISTBOX", make_list, list_proc};
