// Open and save dialogs on Qt's own (non-native) file dialog, so they look and behave the same on
// every desktop.
#include "platform/os_file_dialog.h"

#include <QApplication>
#include <QByteArray>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_error.h"
#include "platform/os_window_qt.h"

namespace {

os_file_dialog_hook current_hook = nullptr;

// The type list line of a filter as the dialog wants it: "Text (patterns)", the patterns separated
// by spaces.
QString filter_line(const os_file_filter& filter)
{
    QString patterns = QString::fromUtf8(filter.patterns ? filter.patterns : "*").replace(';', ' ').trimmed();
    QString text = QString::fromUtf8(filter.text ? filter.text : "");
    // A text that already names its patterns ("Sprite (*.spr)") keeps its own; the dialog reads
    // the patterns from the last parentheses, so ours go there.
    return text + " (" + patterns + ")";
}

uint32_t input_of(Qt::KeyboardModifiers modifiers)
{
    uint32_t input = 0;
    if (modifiers & Qt::ShiftModifier) input |= OS_INPUT_SHIFT;
    if (modifiers & Qt::ControlModifier) input |= OS_INPUT_CONTROL;
    if (modifiers & Qt::AltModifier) input |= OS_INPUT_ALT;
    if (modifiers & Qt::MetaModifier) input |= OS_INPUT_WIN;
    return input;
}

// The dialog notes which modifier keys were held when the choice was confirmed, and in a save
// dialog asks its own question before an existing file is replaced.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    uint32_t confirmed_with = 0;
    const os_file_dialog* request = nullptr;

protected:
    void accept() override
    {
        confirmed_with = input_of(QGuiApplication::queryKeyboardModifiers() | QGuiApplication::keyboardModifiers());
        if (!replace_confirmed()) return;
        QFileDialog::accept();
    }

private:
    bool replace_confirmed()
    {
        if (!request || !request->save) return true;
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty()) return true;
        const QFileInfo info(chosen.first());
        if (!info.exists() || info.isDir()) return true;
        const QByteArray path = chosen.first().toUtf8();
        const char* own = request->replace_question ? request->replace_question(path.constData(), request->ref) : nullptr;
        const QString question = own ? QString::fromUtf8(own)
                                     : QString("%1 already exists.\nDo you want to replace it?").arg(info.fileName());
        return QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
};

// The name in the dialog's name field.
QLineEdit* name_field(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit"); }

}  // namespace

os_file_dialog_hook os_set_file_dialog_hook(os_file_dialog_hook hook)
{
    os_file_dialog_hook previous = current_hook;
    current_hook = hook;
    return previous;
}

int os_file_dialog_run(os_file_dialog* request)
{
    if (current_hook) return current_hook(request);
    if (!os_app_start(0, nullptr)) {
        os_set_last_error(OS_ERROR_NO_DISPLAY);
        return OS_FILE_FAILED;
    }
    QWidget* parent = nullptr;
    if (os_window* owner = os_window_record(request->owner)) parent = owner->frame;
    FileDialog dialog(parent);
    dialog.request = request;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The replace question is the dialog's own (above).
    if (request->save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (request->title && *request->title) dialog.setWindowTitle(QString::fromUtf8(request->title));
    dialog.setAcceptMode(request->save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request->save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);

    QStringList lines;
    for (int i = 0; i < request->filter_count; ++i) lines << filter_line(request->filters[i]);
    if (!lines.isEmpty()) {
        dialog.setNameFilters(lines);
        const int chosen = request->filter_index >= 0 && request->filter_index < lines.size() ? request->filter_index : 0;
        dialog.selectNameFilter(lines[chosen]);
    }
    if (request->start_path && *request->start_path) {
        const QString start = QString::fromUtf8(request->start_path);
        const QFileInfo info(start);
        if (info.isDir()) {
            dialog.setDirectory(start);
        } else {
            if (info.dir().exists()) dialog.setDirectory(info.dir().absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (request->save && request->filter_changed) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &lines, request](const QString& line) {
            const int index = static_cast<int>(lines.indexOf(line));
            QLineEdit* field = name_field(&dialog);
            if (index < 0 || !field) return;
            std::vector<char> name(4096, '\0');
            const QByteArray now = field->text().toUtf8();
            std::strncpy(name.data(), now.constData(), name.size() - 1);
            request->filter_changed(index, name.data(), name.size(), request->ref);
            field->setText(QString::fromUtf8(name.data()));
        });
    }
    if (request->save && request->name_typed) {
        if (QLineEdit* field = name_field(&dialog)) {
            QObject::connect(field, &QLineEdit::textEdited, &dialog, [&dialog, &lines, field, request](const QString& text) {
                const QByteArray name = text.toUtf8();
                const int index = request->name_typed(name.constData(), request->ref);
                if (index < 0 || index >= lines.size() || dialog.selectedNameFilter() == lines[index]) return;
                // Choosing a filter may rewrite the name's extension: the name stays as typed.
                const int cursor = field->cursorPosition();
                dialog.selectNameFilter(lines[index]);
                field->setText(text);
                field->setCursorPosition(cursor);
            });
        }
    }

    // Room for the name, size, type and date columns side by side.
    dialog.resize(dialog.size().expandedTo(QSize(780, 500)));
    if (auto* details = dialog.findChild<QTreeView*>("treeView")) {
        const int widths[] = {300, 80, 130, 150};
        for (int column = 0; column < 4; ++column) details->setColumnWidth(column, widths[column]);
    }
    if (dialog.exec() != QDialog::Accepted) return OS_FILE_CANCELLED;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return OS_FILE_CANCELLED;
    const QByteArray path = chosen.first().toUtf8();
    if (!request->path || static_cast<size_t>(path.size()) >= request->path_size) {
        os_set_last_error(ENAMETOOLONG);
        return OS_FILE_FAILED;
    }
    std::memcpy(request->path, path.constData(), static_cast<size_t>(path.size()) + 1);
    request->filter_index = static_cast<int>(lines.indexOf(dialog.selectedNameFilter()));
    request->modifiers = dialog.confirmed_with;
    return OS_FILE_CHOSEN;
}
