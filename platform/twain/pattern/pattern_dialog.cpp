// The test-pattern source's window: what the next scan makes, a picture of it, Scan and Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/twain/pattern/pattern.h"
#include "platform/twain/source/ds_window.h"

namespace {

// Renders page 0 of the settings as an opaque 32-bit image by unpacking each pixel type the way
// pattern_page packs it. Black and white is one bit per pixel, high bit first, and a set bit means
// black: for x = 10 the code reads byte 1 with mask 0x80 >> 2 = 0x20. Grey copies its byte into
// all three channels, so 0x40 becomes 0x404040. A palette byte indexes page.palette, which holds
// 0x00RRGGBB values.
QImage picture_of(const PatternSettings& settings)
{
    DsPage page = pattern_page(settings, 0);
    QImage image(page.width, page.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            uint32_t rgb = 0;
            const uint8_t* row = page.data.data() + static_cast<size_t>(y) * page.bytes_per_row;
            switch (page.pixel_type) {
            case TWPT_BW: rgb = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 0xFFFFFF; break;
            case TWPT_GRAY: rgb = row[x] * 0x010101u; break;
            case TWPT_PALETTE: rgb = page.palette[row[x]]; break;
            default:
                if (page.planar) {
                    // Planar pages store all red rows, then all green rows, then all blue rows. A
                    // 96 by 64 page has planes of 96 * 64 = 6144 bytes, so green for a pixel sits
                    // 6144 bytes after its red.
                    size_t plane = static_cast<size_t>(page.bytes_per_row) * page.height;
                    rgb = static_cast<uint32_t>(row[x]) << 16 | static_cast<uint32_t>(row[x + plane]) << 8 | row[x + 2 * plane];
                } else {
                    rgb = static_cast<uint32_t>(row[3 * x]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 | row[3 * x + 2];
                }
            }
            // Format_RGB32 expects 0xFFRRGGBB, so the alpha byte is forced to 0xFF.
            image.setPixel(x, y, 0xFF000000u | rgb);
        }
    return image;
}

}  // namespace

// Holds only the window. pattern_dialog_hide hides the window, schedules it for deletion and frees
// this wrapper.
struct PatternDialog {
    DsWindow* window;
};

// Every widget is parented to the window, so they go when it does. SETTINGS is written by refresh
// on every change, so it must outlive the window. SCAN and CANCEL are called from the buttons, and
// CANCEL also from the window's on_cancel.
PatternDialog* pattern_dialog_show(PatternSettings* settings, void (*scan)(), void (*cancel)())
{
    auto* dialog = new PatternDialog{new DsWindow};
    DsWindow* window = dialog->window;
    window->on_cancel = cancel;
    window->setObjectName("qx-pattern");
    window->setWindowTitle("Test Pattern");
    auto* layout = new QHBoxLayout(window);
    auto* form = new QFormLayout;
    auto* type = new QComboBox(window);
    type->setObjectName("qx-pattern.type");
    type->addItems({"Black and white", "Grey", "Colour", "Palette"});
    // Same order as the combo's items, so combo index i means types[i]. A pixel type in none of
    // them leaves the combo where it was, and refresh then writes that choice back.
    const int16_t types[] = {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_PALETTE};
    for (int i = 0; i < 4; ++i)
        if (types[i] == settings->pixel_type) type->setCurrentIndex(i);
    form->addRow("Type:", type);
    // Makes a named spin box with the given range and starting value and adds it to the form as a
    // labelled row.
    auto spin = [window, form](const char* name, const char* label, int low, int high, int value) {
        auto* box = new QSpinBox(window);
        box->setObjectName(name);
        box->setRange(low, high);
        box->setValue(value);
        form->addRow(label, box);
        return box;
    };
    // QSpinBox clamps values to its range. A scripted width of 15000 therefore shows as 10000, and
    // the first refresh writes 10000 back into the settings.
    QSpinBox* width = spin("qx-pattern.width", "Width (pixels):", 1, 10000, settings->width);
    QSpinBox* height = spin("qx-pattern.height", "Height (pixels):", 1, 10000, settings->height);
    QSpinBox* dpi = spin("qx-pattern.dpi", "Resolution (dpi):", 1, 9600, settings->dpi);
    QSpinBox* pages = spin("qx-pattern.pages", "Pages:", 1, 100, settings->pages);
    auto* planar = new QCheckBox("Send colour planes one after another", window);
    planar->setObjectName("qx-pattern.planar");
    planar->setChecked(settings->planar);
    form->addRow("", planar);
    auto* buttons = new QHBoxLayout;
    auto* scan_button = new QPushButton("Scan", window);
    scan_button->setObjectName("qx-pattern.scan");
    scan_button->setDefault(true);
    auto* cancel_button = new QPushButton("Cancel", window);
    cancel_button->setObjectName("qx-pattern.cancel");
    buttons->addStretch();
    buttons->addWidget(scan_button);
    buttons->addWidget(cancel_button);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    left->addLayout(buttons);
    layout->addLayout(left);
    auto* preview = new QLabel(window);
    preview->setObjectName("qx-pattern.preview");
    preview->setFixedSize(160, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(preview);

    // Copies every control into the settings, then redraws the preview. An empty combo (index -1)
    // falls back to index 2, which is RGB. The planar box is greyed out for other types, but its
    // value is still stored. The preview renders at most 480 by 480 pixels. Because the patterns
    // depend only on coordinates, this shows the top-left corner of the page. That corner is then
    // fitted into 150 by 150: 480 by 300 becomes about 150 by 94.
    auto refresh = [=]() {
        settings->pixel_type = types[type->currentIndex() < 0 ? 2 : type->currentIndex()];
        settings->width = width->value();
        settings->height = height->value();
        settings->dpi = dpi->value();
        settings->pages = pages->value();
        settings->planar = planar->isChecked();
        planar->setEnabled(settings->pixel_type == TWPT_RGB);
        PatternSettings small = *settings;
        small.width = std::min(small.width, 480);
        small.height = std::min(small.height, 480);
        preview->setPixmap(QPixmap::fromImage(picture_of(small)).scaled(150, 150, Qt::KeepAspectRatio));
    };
    // Using the window as context drops these connections when the window is destroyed.
    QObject::connect(type, &QComboBox::currentIndexChanged, window, refresh);
    for (QSpinBox* box : {width, height, dpi, pages}) QObject::connect(box, &QSpinBox::valueChanged, window, refresh);
    QObject::connect(planar, &QCheckBox::toggled, window, refresh);
    QObject::connect(scan_button, &QPushButton::clicked, window, [scan]() { scan(); });
    QObject::connect(cancel_button, &QPushButton::clicked, window, [cancel]() { cancel(); });
    // Runs once before showing, so the preview is drawn and the settings already match the clamped
    // controls.
    refresh();
    window->show();
    window->raise();
    window->activateWindow();
    return dialog;
}

// Null is ignored. The window is destroyed once control returns to the event loop, but the wrapper
// is freed at once, so DIALOG must not be used afterwards.
void pattern_dialog_hide(PatternDialog* dialog)
{
    if (!dialog) return;
    dialog->window->hide();
    dialog->window->deleteLater();
    delete dialog;
}
