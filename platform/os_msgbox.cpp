// Message boxes on Qt, or on stderr when there is no display.
#include "platform/os_msgbox.h"

#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <vector>

#include "platform/os_app.h"

namespace {
// Replaces every box while set; null shows real boxes.
os_message_box_hook current_hook = nullptr;
// The boxes on screen now, innermost last.
std::vector<QMessageBox*> open_boxes;

// Only bits 0xF0 pick the icon: OS_MB_YESNO | OS_MB_ICONQUESTION is 0x24, which masks to 0x20 and
// gives Question. Any other value, 0 included, gives no icon.
QMessageBox::Icon icon_for(unsigned flags)
{
    switch (flags & 0xF0) {
    case OS_MB_ICONHAND: return QMessageBox::Critical;
    case OS_MB_ICONQUESTION: return QMessageBox::Question;
    case OS_MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case OS_MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}
}  // namespace

os_message_box_hook os_set_message_box_hook(os_message_box_hook hook)
{
    os_message_box_hook previous = current_hook;
    current_hook = hook;
    return previous;
}

int os_message_box(const char* title, const char* text, unsigned flags)
{
    // The hook is asked even when a display exists, and its answer is returned unchanged.
    if (current_hook) return current_hook(title, text, flags);
    // The low four bits choose the buttons: 0x24 gives 4, Yes and No.
    unsigned buttons = flags & 0xF;
    if (!os_app_start(0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
        // Only a plain OK box answers OK here; Yes/No and other questions answer Cancel.
        return buttons == OS_MB_OK ? OS_IDOK : OS_IDCANCEL;
    }
    QMessageBox box(icon_for(flags), QString::fromUtf8(title ? title : ""), QString::fromUtf8(text ? text : ""));
    switch (buttons) {
    case OS_MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case OS_MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case OS_MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // The box is listed while exec runs so os_message_boxes_dismiss can reach it. It is removed
    // before return because it lives on this stack frame.
    open_boxes.push_back(&box);
    const int answer = box.exec();
    open_boxes.pop_back();
    switch (answer) {
    case QMessageBox::Ok: return OS_IDOK;
    case QMessageBox::Yes: return OS_IDYES;
    case QMessageBox::No: return OS_IDNO;
    case QMessageBox::Cancel: return OS_IDCANCEL;
    // Any other answer maps to OK for a plain OK box and to Cancel otherwise.
    default: return buttons == OS_MB_OK ? OS_IDOK : OS_IDCANCEL;
    }
}

void os_message_boxes_dismiss()
{
    for (QMessageBox* box : open_boxes) box->reject();
}
