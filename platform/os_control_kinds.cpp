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

#include "platform/os_window_qt.h"

namespace {

void notify_parent(os_hwnd control, uint32_t code)
{
    os_hwnd parent = os_get_parent(control);
    if (!parent) return;
    uintptr_t wparam = (static_cast<uintptr_t>(code & 0xFFFF) << 16) | (os_get_window_id(control) & 0xFFFF);
    os_post_message(parent, WM_COMMAND, wparam, reinterpret_cast<os_lparam>(control));
}

QString text_of(const os_create_struct* create) { return QString::fromUtf8(create->title ? create->title : ""); }

// Copies TEXT into the WM_GETTEXT buffer; returns the length copied.
os_lresult copy_text(const QString& text, os_wparam size, os_lparam buffer)
{
    if (size == 0 || !buffer) return 0;
    QByteArray bytes = text.toUtf8();
    size_t length = std::min(static_cast<size_t>(bytes.size()), static_cast<size_t>(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), bytes.constData(), length);
    reinterpret_cast<char*>(buffer)[length] = '\0';
    return static_cast<os_lresult>(length);
}

QString text_from(os_lparam lparam) { return QString::fromUtf8(lparam ? reinterpret_cast<const char*>(lparam) : ""); }

// --- BUTTON ---------------------------------------------------------------------------------------

QWidget* make_button(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    QString text = text_of(create);
    switch (create->style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(text, parent);
        box->setTristate((create->style & BS_TYPEMASK) == BS_3STATE || (create->style & BS_TYPEMASK) == BS_AUTO3STATE);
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
    case BS_GROUPBOX: return new QGroupBox(text, parent);
    default: {
        auto* button = new QPushButton(text, parent);
        button->setDefault((create->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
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
        if (button) button->setText(text_from(lparam));
        if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text_from(lparam));
        return os_def_window_proc(window, message, wparam, lparam);
    case BM_SETCHECK:
        if (box && box->isTristate())
            box->setCheckState(wparam == BST_CHECKED ? Qt::Checked
                                                     : wparam == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
        else if (button && button->isCheckable())
            button->setChecked(wparam == BST_CHECKED);
        return 0;
    case BM_GETCHECK:
        if (box && box->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
        return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

// --- EDIT -----------------------------------------------------------------------------------------

QWidget* make_edit(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    if (create->style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(text_of(create), parent);
        edit->setReadOnly(create->style & ES_READONLY);
        QObject::connect(edit, &QPlainTextEdit::textChanged, [window] {
            notify_parent(window, EN_UPDATE);
            notify_parent(window, EN_CHANGE);
        });
        return edit;
    }
    auto* edit = new QLineEdit(text_of(create), parent);
    edit->setReadOnly(create->style & ES_READONLY);
    if (create->style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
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
        return 1;
    case WM_GETTEXT: return copy_text(line ? line->text() : plain ? plain->toPlainText() : QString(), wparam, lparam);
    case WM_GETTEXTLENGTH:
        return (line ? line->text() : plain ? plain->toPlainText() : QString()).toUtf8().size();
    case EM_SETSEL: {
        if (!line) return 0;
        int length = static_cast<int>(line->text().size());
        int start = static_cast<int>(static_cast<intptr_t>(wparam));
        int end = static_cast<int>(lparam);
        if (start < 0) {
            line->deselect();  // -1 takes the selection away
            return 0;
        }
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        line->setSelection(start, end - start);
        return 0;
    }
    case EM_GETSEL: {
        int start = line && line->hasSelectedText() ? line->selectionStart() : line ? line->cursorPosition() : 0;
        int end = line && line->hasSelectedText() ? line->selectionEnd() : start;
        if (wparam) *reinterpret_cast<uint32_t*>(wparam) = static_cast<uint32_t>(start);
        if (lparam) *reinterpret_cast<uint32_t*>(lparam) = static_cast<uint32_t>(end);
        return os_make_lparam(start, end);
    }
    case WM_SETFOCUS: notify_parent(window, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notify_parent(window, EN_KILLFOCUS); return 0;
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

// --- STATIC ---------------------------------------------------------------------------------------

QWidget* make_static(os_hwnd, const os_create_struct* create, QWidget* parent)
{
    auto* label = new QLabel(text_of(create), parent);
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
            label->setText(text_from(lparam));
    }
    return os_def_window_proc(window, message, wparam, lparam);
}

}  // namespace

extern const os_control_kind os_control_button{"BUTTON", make_button, button_proc};
extern const os_control_kind os_control_edit{"EDIT", make_edit, edit_proc};
extern const os_control_kind os_control_static{"STATIC", make_static, static_proc};
