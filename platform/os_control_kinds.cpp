// The built-in control classes: "BUTTON" (push buttons, check boxes, radio buttons, group boxes),
// "EDIT" and "STATIC". Their notifications reach the parent as posted WM_COMMAND messages.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstring>

#include "platform/os_control_util.h"

namespace {

// Short local names for the shared control helpers used by the three control kinds below.
constexpr auto notify_parent = os_control_notify;
constexpr auto text_of = os_control_create_text;
constexpr auto copy_text = os_control_copy_text;
constexpr auto text_from = os_control_text_from;

// --- BUTTON ---------------------------------------------------------------------------------------

QWidget* make_button(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    QString text = text_of(create);
    // The button type is the style's BS_TYPEMASK bits, and any type not listed becomes a push
    // button.
    switch (create->style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(text, parent);
        // Only the two three-state styles allow the partially checked state.
        box->setTristate((create->style & BS_TYPEMASK) == BS_3STATE || (create->style & BS_TYPEMASK) == BS_AUTO3STATE);
        // The lambda captures the handle and not the widget, so the notification names the control
        // window.
        QObject::connect(box, &QCheckBox::clicked, [window] { notify_parent(window, BN_CLICKED); });
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(text, parent);
        // Radio buttons of the program are grouped by the program, not by their parent widget.
        radio->setAutoExclusive(false);
        QObject::connect(radio, &QRadioButton::clicked, [window] { notify_parent(window, BN_CLICKED); });
        return radio;
    }
    // Group boxes send no notifications.
    case BS_GROUPBOX: return new QGroupBox(text, parent);
    default: {
        auto* button = new QPushButton(text, parent);
        button->setDefault((create->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        // Qt would otherwise make a focused push button the dialog default. Turning autoDefault
        // off keeps only BS_DEFPUSHBUTTON as the default button.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, [window] { notify_parent(window, BN_CLICKED); });
        return button;
    }
    }
}

os_lresult button_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    os_window* record = os_window_record(window);
    QWidget* widget = record ? record->client.data() : nullptr;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    auto* box = qobject_cast<QCheckBox*>(widget);
    switch (message) {
    case WM_SETTEXT:
        // The widget shows the new text, and the message still goes on to the default procedure.
        if (button) button->setText(text_from(lparam));
        if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text_from(lparam));
        return os_def_window_proc(window, message, wparam, lparam);
    case BM_SETCHECK:
        // Tri-state boxes map all three BST_ values. Other checkable buttons are checked only by
        // BST_CHECKED, and push buttons ignore the message.
        if (box && box->isTristate())
            box->setCheckState(wparam == BST_CHECKED ? Qt::Checked
                                                     : wparam == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
        else if (button && button->isCheckable())
            button->setChecked(wparam == BST_CHECKED);
        return 0;
    case BM_GETCHECK:
        if (box && box->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
        // Any widget that is not a checked button, a push button or group box for instance,
        // reports unchecked.
        return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_CLICK:
        // As the user's click: an enabled button toggles (check boxes, radios) and notifies.
        if (button && button->isEnabled()) button->click();
        return 0;
    case WM_GETDLGCODE: {
        // The type comes from the window's current style and not from the widget kind, so check
        // boxes fall through to a plain DLGC_BUTTON.
        uint32_t type = os_get_window_style(window) & BS_TYPEMASK;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        return DLGC_BUTTON;
    }
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

// --- EDIT -----------------------------------------------------------------------------------------

QWidget* make_edit(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    // ES_MULTILINE chooses a plain-text editor, and every other edit style below applies only to
    // the single-line field.
    if (create->style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(text_of(create), parent);
        edit->setReadOnly(create->style & ES_READONLY);
        // Each change sends EN_UPDATE and then EN_CHANGE, including changes made by WM_SETTEXT,
        // since textChanged also fires for text set by code.
        QObject::connect(edit, &QPlainTextEdit::textChanged, [window] {
            notify_parent(window, EN_UPDATE);
            notify_parent(window, EN_CHANGE);
        });
        return edit;
    }
    auto* edit = new QLineEdit(text_of(create), parent);
    edit->setReadOnly(create->style & ES_READONLY);
    if (create->style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    // ES_RIGHT is tested first, so with both bits set the text is right-aligned.
    if (create->style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (create->style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QObject::connect(edit, &QLineEdit::textChanged, [window] {
        notify_parent(window, EN_UPDATE);
        notify_parent(window, EN_CHANGE);
    });
    return edit;
}

os_lresult edit_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    os_window* record = os_window_record(window);
    QWidget* widget = record ? record->client.data() : nullptr;
    auto* line = qobject_cast<QLineEdit*>(widget);
    auto* plain = qobject_cast<QPlainTextEdit*>(widget);
    switch (message) {
    case WM_SETTEXT:
        if (line) line->setText(text_from(lparam));
        if (plain) plain->setPlainText(text_from(lparam));
        // Answered here without the default procedure, since the text lives in the widget.
        return 1;
    case WM_GETTEXT: return copy_text(line ? line->text() : plain ? plain->toPlainText() : QString(), wparam, lparam);
    case WM_GETTEXTLENGTH:
        // The length counts UTF-8 bytes, not characters: "é" counts 2.
        return (line ? line->text() : plain ? plain->toPlainText() : QString()).toUtf8().size();
    case EM_SETSEL: {
        // Only single-line fields take a selection, and multi-line edits ignore it.
        if (!line) return 0;
        int length = static_cast<int>(line->text().size());
        // Going through intptr_t turns an all-ones WPARAM into −1.
        int start = static_cast<int>(static_cast<intptr_t>(wparam));
        int end = static_cast<int>(lparam);
        if (start < 0) {
            line->deselect();  // -1 takes the selection away
            return 0;
        }
        // An end below 0 or past the text means the end of the text. With text of length 5, (2,
        // −1) selects positions 2 to 5, which is 3 characters.
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        line->setSelection(start, end - start);
        return 0;
    }
    case EM_GETSEL: {
        // With no selection, start and end are both the cursor position, and a non-line edit
        // reports 0, 0.
        int start = line && line->hasSelectedText() ? line->selectionStart() : line ? line->cursorPosition() : 0;
        int end = line && line->hasSelectedText() ? line->selectionEnd() : start;
        // Either pointer may be null, and the pair is also returned packed into the result.
        if (wparam) *reinterpret_cast<uint32_t*>(wparam) = static_cast<uint32_t>(start);
        if (lparam) *reinterpret_cast<uint32_t*>(lparam) = static_cast<uint32_t>(end);
        return os_make_lparam(start, end);
    }
    // Focus changes are only reported to the parent, and the default procedure does not see them.
    case WM_SETFOCUS: notify_parent(window, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notify_parent(window, EN_KILLFOCUS); return 0;
    case WM_GETDLGCODE:
        // A multi-line edit asks for all keys, so Enter and Tab stay inside it.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (plain ? uint32_t{DLGC_WANTALLKEYS} : 0u);
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

// --- STATIC ---------------------------------------------------------------------------------------

// The text a static shows: "&" marks the next character as its mnemonic and "&&" is one "&",
// unless the style has SS_NOPREFIX.
QString static_text(const QString& text, uint32_t style)
{
    if (style & SS_NOPREFIX) return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone "&" at the very end is kept as it is. For example, "&Save && Exit" shows as "Save
        // & Exit".
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

QWidget* make_static(os_hwnd, const os_create_struct* create, QWidget* parent)
{
    auto* label = new QLabel(static_text(text_of(create), create->style), parent);
    // Plain text, so the program's strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The low two bits of the style choose the alignment, and any value other than SS_CENTER or
    // SS_RIGHT aligns left.
    uint32_t align = create->style & 0x3;
    label->setAlignment((align == SS_CENTER ? Qt::AlignHCenter : align == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignTop);
    return label;
}

os_lresult static_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    os_window* record = os_window_record(window);
    if (message == WM_SETTEXT) {
        if (auto* label = qobject_cast<QLabel*>(record ? record->client.data() : nullptr))
            label->setText(static_text(text_from(lparam), os_get_window_style(window)));
    }
    if (message == WM_GETDLGCODE) return DLGC_STATIC;
    // Statics send no notifications, and every message reaches the default procedure.
    return os_def_window_proc(window, message, wparam, lparam);
}

}  // namespace

// Each entry links a class name to its widget factory and its window procedure, and extern gives
// these constants linkage outside this file.
extern const os_control_kind os_control_button{"BUTTON", make_button, button_proc};
extern const os_control_kind os_control_edit{"EDIT", make_edit, edit_proc};
extern const os_control_kind os_control_static{"STATIC", make_static, static_proc};
