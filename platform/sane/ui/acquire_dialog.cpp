// The image acquisition dialog: pick a scanner, set it up, preview, scan one page to a file and
// say which format it has. The program's acquisition service calls it through
// qxscan_image_dialog.
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>
#include <optional>

#include "platform/sane/core/scan_discovery.h"
#include "platform/sane/core/scan_settings.h"
#include "platform/sane/ui/scan_file.h"
#include "platform/sane/ui/scan_panel.h"

namespace {

// Results, as the acquisition service reports them.
constexpr int32_t result_ok = 0;
constexpr int32_t result_cancelled = 1;
constexpr int32_t result_no_device = static_cast<int32_t>(0x80210015u);

// The published identifiers of the two formats written (in their byte form).
constexpr uint8_t png_format[16] = {0xB9, 0x6B, 0x3C, 0xAF, 0x07, 0x28, 0x11, 0xD3,
                                    0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E};
constexpr uint8_t tiff_format[16] = {0xB9, 0x6B, 0x3C, 0xB1, 0x07, 0x28, 0x11, 0xD3,
                                     0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E};

// Closing by the title bar is Cancel: a scan under way is cancelled first.
class AcquireWindow : public QDialog {
public:
    using QDialog::QDialog;
    std::function<bool()> may_close;

    void reject() override
    {
        if (!may_close || may_close()) QDialog::reject();
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t qxscan_image_dialog(void* parent, const char* path,
                                                                             uint8_t* format)
{
    AcquireWindow dialog(static_cast<QWidget*>(parent));
    dialog.setObjectName("qx-acquire");
    dialog.setWindowTitle("Scan an Image");
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* panel = new ScanPanel("qx-acquire", &dialog);
    layout->addWidget(panel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel("Save as:", &dialog));
    auto* file_format = new QComboBox(&dialog);
    file_format->setObjectName("qx-acquire.format");
    file_format->addItems({"PNG", "TIFF"});
    if (scan_settings_value("Acquire format") == "TIFF") file_format->setCurrentIndex(1);
    buttons->addWidget(file_format);
    buttons->addStretch();
    auto* scan = new QPushButton("Scan", &dialog);
    scan->setObjectName("qx-acquire.scan");
    scan->setDefault(true);
    auto* cancel = new QPushButton("Cancel", &dialog);
    cancel->setObjectName("qx-acquire.cancel");
    buttons->addWidget(scan);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    dialog.resize(720, 520);

    std::optional<ScanPage> result;
    panel->on_state_changed = [&] { scan->setEnabled(panel->ready()); };
    panel->on_state_changed();
    dialog.may_close = [&] {
        if (!panel->ready() && panel->session().scanning()) {
            panel->cancel();
            return false;
        }
        return true;
    };
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.reject(); });
    QObject::connect(scan, &QPushButton::clicked, &dialog, [&] {
        result.reset();
        panel->scan(
            false, [&](ScanPage&& page) { result = std::move(page); },
            [&](const ScanOutcome& outcome) {
                if (!result || outcome.status != 0) return;
                ScanFileFormat chosen = file_format->currentIndex() == 1 ? ScanFileFormat::Tiff : ScanFileFormat::Png;
                std::string error;
                if (!scan_write_file(*result, path, chosen, &error)) {
                    panel->set_status(QString::fromStdString(error), true);
                    return;
                }
                scan_settings_set_value("Acquire format", chosen == ScanFileFormat::Tiff ? "TIFF" : "PNG");
                std::memcpy(format, chosen == ScanFileFormat::Tiff ? tiff_format : png_format, 16);
                dialog.accept();
            });
    });
    if (dialog.exec() == QDialog::Accepted) return result_ok;
    // Cancelling a dialog that found nothing to scan with says so.
    if (!scan_discovery_running() && scan_discovery_devices().empty()) return result_no_device;
    return result_cancelled;
}
