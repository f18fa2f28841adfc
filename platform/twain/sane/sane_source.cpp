// The scanner source: every device the scanner library finds, behind the protocol. Its window is
// the shared scanner panel with Scan and Cancel; pages are scanned in the background and handed
// over as memory transfers, a feeder's pages one after another in the same session.
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <deque>

#include "platform/sane/ui/scan_panel.h"
#include "platform/twain/source/ds_core.h"
#include "platform/twain/source/ds_window.h"

namespace {

struct SaneSource {
    DsCore* core = nullptr;
    DsWindow* window = nullptr;
    ScanPanel* panel = nullptr;
    QPushButton* scan_button = nullptr;
    std::deque<DsPage> pages;      // scanned, not yet handed over
    bool scanning = false;         // a batch is under way
    bool scan_at_once = false;     // enabled without a window: scan as soon as the device is open
    ScanOutcome outcome;           // of the last batch
    QEventLoop* waiting = nullptr; // more_pages waiting for the next page
} source;

DsPage to_protocol(ScanPage&& page)
{
    DsPage out;
    out.width = page.width;
    out.height = page.height;
    out.x_dpi = page.x_dpi > 0 ? page.x_dpi : 72;
    out.y_dpi = page.y_dpi > 0 ? page.y_dpi : out.x_dpi;
    out.bytes_per_row = page.bytes_per_row;
    switch (page.kind) {
    case ScanPageKind::BlackWhite:
        out.pixel_type = TWPT_BW;
        out.bits_per_pixel = 1;
        out.flavor = TWPF_VANILLA;  // 1 is black
        break;
    case ScanPageKind::Grey:
        out.pixel_type = TWPT_GRAY;
        out.bits_per_pixel = 8;
        break;
    case ScanPageKind::Colour:
        out.pixel_type = TWPT_RGB;
        out.bits_per_pixel = 24;
        out.samples = 3;
        break;
    }
    out.data = std::move(page.data);
    return out;
}

void wake()
{
    if (source.waiting) source.waiting->quit();
}

void scan()
{
    if (!source.panel || !source.panel->ready() || ds_core_transferring(source.core)) return;
    source.pages.clear();
    source.scanning = true;
    source.outcome = ScanOutcome{};
    source.panel->scan(
        true,
        [](ScanPage&& page) {
            // The first page of a batch is announced; the others wait for the application.
            if (!ds_core_transferring(source.core) && source.pages.empty())
                ds_core_page_ready(source.core, to_protocol(std::move(page)));
            else
                source.pages.push_back(to_protocol(std::move(page)));
            wake();
        },
        [](const ScanOutcome& outcome) {
            source.scanning = false;
            source.outcome = outcome;
            wake();
        });
}

void cancel()
{
    if (source.panel && source.scanning) {
        source.panel->cancel();
        return;
    }
    ds_core_request_close(source.core);
}

void update_buttons()
{
    if (!source.panel) return;
    if (source.scan_button) source.scan_button->setEnabled(source.panel->ready() && !ds_core_transferring(source.core));
    if (source.scan_at_once && source.panel->ready()) {
        source.scan_at_once = false;
        scan();
    }
}

bool enable(void*, bool show_ui)
{
    source.window = new DsWindow;
    source.window->setObjectName("qx-sane-source");
    source.window->setWindowTitle("Scanners (SANE)");
    source.window->on_cancel = cancel;
    auto* layout = new QVBoxLayout(source.window);
    source.panel = new ScanPanel("qx-sane", source.window);
    layout->addWidget(source.panel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    source.scan_button = new QPushButton("Scan", source.window);
    source.scan_button->setObjectName("qx-sane.scan");
    source.scan_button->setDefault(true);
    auto* cancel_button = new QPushButton("Cancel", source.window);
    cancel_button->setObjectName("qx-sane.cancel");
    buttons->addWidget(source.scan_button);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);
    QObject::connect(source.scan_button, &QPushButton::clicked, source.window, [] { scan(); });
    QObject::connect(cancel_button, &QPushButton::clicked, source.window, [] { cancel(); });
    source.panel->on_state_changed = update_buttons;
    source.scan_at_once = !show_ui;
    source.window->resize(720, 520);
    if (show_ui) {
        source.window->show();
        source.window->raise();
        source.window->activateWindow();
    }
    update_buttons();
    return true;
}

void disable(void*)
{
    if (source.panel) source.panel->cancel();
    source.pages.clear();
    source.scanning = false;
    source.scan_at_once = false;
    wake();
    if (source.window) {
        source.window->hide();
        source.window->deleteLater();
    }
    source.window = nullptr;
    source.panel = nullptr;
    source.scan_button = nullptr;
}

// After each page of a batch: the next one, once the device has made it.
bool more_pages(void*)
{
    while (source.pages.empty() && source.scanning) {
        QEventLoop loop;
        source.waiting = &loop;
        loop.exec();
        source.waiting = nullptr;
    }
    if (!source.pages.empty()) {
        ds_core_next_page(source.core, std::move(source.pages.front()));
        source.pages.pop_front();
        return true;
    }
    // A batch that broke off after some pages says why before the session ends.
    if (source.outcome.pages > 0 && !source.outcome.cancelled && !source.outcome.message.empty() && source.window)
        QMessageBox::warning(source.window, "Scanners (SANE)", QString::fromStdString(source.outcome.message));
    update_buttons();
    return false;
}

// The area in inches from the top left, from the device's area in millimetres.
void get_area(void*, double* left, double* top, double* right, double* bottom)
{
    *left = *top = *right = *bottom = 0;
    if (!source.panel) return;
    auto at = [](const char* name) {
        const ScanOption* option = source.panel->session().option(name);
        return option && option->unit == 3 ? std::strtod(option->value.c_str(), nullptr) / 25.4 : 0.0;
    };
    *left = at("tl-x");
    *top = at("tl-y");
    *right = at("br-x");
    *bottom = at("br-y");
}

void set_area(void*, double left, double top, double right, double bottom)
{
    if (!source.panel || !source.panel->session().is_open()) return;
    ScanSession& session = source.panel->session();
    const char* names[] = {"tl-x", "tl-y", "br-x", "br-y"};
    double values[] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i) session.set(names[i], std::to_string(values[i] * 25.4), [] {});
}

const DsDriver driver = {
    "Quorix", "SANE", "Scanners (SANE)", nullptr, nullptr, nullptr, enable, disable, more_pages, set_area, get_area,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                    TW_UINT16 msg, TW_MEMREF data)
{
    return ds_core_entry(ds_core_for(&source.core, &driver), origin, dg, dat, msg, data);
}
