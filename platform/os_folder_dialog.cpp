// The folder chooser on Qt's own (non-native) file dialog.
#include "platform/os_folder_dialog.h"

#include <QByteArray>
#include <QFileDialog>
#include <QString>
#include <cerrno>
#include <cstring>

#include "platform/os_app.h"
#include "platform/os_error.h"

namespace {
// Set by os_set_folder_dialog_hook; while it is non-null, every os_choose_folder call goes to it.
os_folder_dialog_hook current_hook = nullptr;
}

os_folder_dialog_hook os_set_folder_dialog_hook(os_folder_dialog_hook hook)
{
    os_folder_dialog_hook previous = current_hook;
    current_hook = hook;
    return previous;
}

// The hook answers before Qt is started, so tests run without a display. START is the folder shown
// and is also selected. The path must fit SIZE bytes with its terminator, so a SIZE of 0 always
// fails, and OUT is written only on OS_FOLDER_CHOSEN.
int os_choose_folder(const char* title, const char* start, char* out, size_t size)
{
    if (current_hook) return current_hook(title, start, out, size);
    if (!os_app_start(0, nullptr)) {
        os_set_last_error(OS_ERROR_NO_DISPLAY);
        return OS_FOLDER_FAILED;
    }
    QFileDialog dialog(nullptr, QString::fromUtf8(title ? title : ""), QString::fromUtf8(start ? start : ""));
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    if (start && *start) dialog.selectFile(QString::fromUtf8(start));
    if (dialog.exec() != QDialog::Accepted) return OS_FOLDER_CANCELLED;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return OS_FOLDER_CANCELLED;
    QByteArray path = chosen.first().toUtf8();
    if (static_cast<size_t>(path.size()) >= size) {
        os_set_last_error(ENAMETOOLONG);
        return OS_FOLDER_FAILED;
    }
    std::memcpy(out, path.constData(), static_cast<size_t>(path.size()) + 1);
    return OS_FOLDER_CHOSEN;
}
