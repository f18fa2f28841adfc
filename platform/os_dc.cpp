// Device contexts: a QPainter on the window's backing image, clipped to what may be drawn.
#include "platform/os_dc.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "platform/os_app.h"
#include "platform/os_dc_qt.h"
#include "platform/os_window_qt.h"

// window is null for contexts made on an image or device, so finishing them shows nothing on
// screen.
struct os_dc_record {
    os_hwnd window;
    QPainter painter;
    QRegion clip;      // in client pixels; what os_end_paint or os_release_dc shows
    QImage scratch;    // a context on a window without a backing image draws here
};

namespace {

// Colours are 0x00BBGGRR, with red in the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue
// 0xFF.
QColor to_qcolor(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// When the window has no backing image yet, drawing goes to a 1x1 scratch image, so the painter
// stays valid but nothing drawn is kept.
os_dc make_dc(os_window* record, const QRegion& clip)
{
    auto* dc = new os_dc_record{record->handle, {}, clip, {}};
    QImage* target = &record->backing;
    if (record->backing.isNull()) {
        dc->scratch = QImage(1, 1, QImage::Format_RGB32);
        target = &dc->scratch;
    }
    dc->painter.begin(target);
    dc->painter.setClipRegion(clip);
    return dc;
}

// The painter is ended before the backing is shown so all drawing is complete. The window is
// looked up again because it may have been destroyed meanwhile, and the clip shown includes any
// narrowing by os_intersect_clip_rect.
void finish_dc(os_dc dc)
{
    dc->painter.end();
    if (os_window* record = os_window_record(dc->window)) os_window_show_backing(record, dc->clip);
    delete dc;
}

}  // namespace

QPainter* os_dc_painter(os_dc dc) { return dc ? &dc->painter : nullptr; }

os_dc os_dc_on_image(QImage* image)
{
    if (!image || image->isNull()) return nullptr;
    auto* dc = new os_dc_record{nullptr, {}, QRegion(image->rect()), {}};
    dc->painter.begin(image);
    dc->painter.setClipRegion(dc->clip);
    return dc;
}

os_dc os_dc_on_device(QPaintDevice* device, const QRect& clip)
{
    if (!device) return nullptr;
    auto* dc = new os_dc_record{nullptr, {}, QRegion(clip), {}};
    // A device that refuses to begin painting frees the record and yields null.
    if (!dc->painter.begin(device)) {
        delete dc;
        return nullptr;
    }
    dc->painter.setClipRegion(dc->clip);
    return dc;
}

void os_dc_image_end(os_dc dc)
{
    if (dc) finish_dc(dc);
}

os_dc os_begin_paint(os_hwnd window, os_paint* out_paint)
{
    os_window* record = os_window_record(window);
    if (!record) return nullptr;
    // The backing is synced first so the context's image matches the window's current size.
    os_window_sync_backing(record);
    QRegion region = record->update;
    bool erase = record->erase_pending;
    // The update region is cleared before WM_ERASEBKGND is sent, which validates it. Invalidations
    // made while painting collect for the next paint.
    record->update = QRegion();
    record->erase_pending = false;
    os_dc dc = make_dc(record, region);
    QRect box = region.boundingRect();
    *out_paint = os_paint{dc, false, os_rect{box.left(), box.top(), box.right() + 1, box.bottom() + 1}};
    if (region.isEmpty()) out_paint->paint = os_rect{0, 0, 0, 0};
    // The context travels in wparam. erase stays true when the handler returns 0, meaning it did
    // not erase.
    if (erase) out_paint->erase = os_send_message(window, WM_ERASEBKGND, reinterpret_cast<os_wparam>(dc), 0) == 0;
    return dc;
}

void os_end_paint(os_hwnd window, const os_paint* paint)
{
    (void)window;
    // The window argument is unused; the context records its own window.
    if (paint && paint->dc) finish_dc(paint->dc);
}

os_dc os_get_dc(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record) return nullptr;
    os_window_sync_backing(record);
    QRegion whole(QRect(QPoint(0, 0), record->backing.size()));
    return make_dc(record, whole);
}

bool os_release_dc(os_hwnd window, os_dc dc)
{
    (void)window;
    if (!dc) return false;
    finish_dc(dc);
    return true;
}

os_hwnd os_dc_window(os_dc dc) { return dc ? dc->window : nullptr; }

bool os_get_clip_box(os_dc dc, os_rect* out_rect)
{
    if (!dc || dc->clip.isEmpty()) {
        *out_rect = os_rect{0, 0, 0, 0};
        return false;
    }
    QRect box = dc->clip.boundingRect();
    *out_rect = os_rect{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return true;
}

void os_intersect_clip_rect(os_dc dc, const os_rect* rect)
{
    if (!dc) return;
    // The exclusive right and bottom become the inclusive corner QRect expects: {0, 0, 10, 10}
    // becomes points (0, 0) to (9, 9).
    dc->clip &= QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    dc->painter.setClipRegion(dc->clip);
}

void os_fill_rect(os_dc dc, const os_rect* rect, uint32_t colour)
{
    // An empty or inverted rectangle draws nothing.
    if (!dc || rect->right <= rect->left || rect->bottom <= rect->top) return;
    dc->painter.fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                         to_qcolor(colour));
}

void os_set_pixel(os_dc dc, int32_t x, int32_t y, uint32_t colour)
{
    if (!dc) return;
    dc->painter.fillRect(QRect(x, y, 1, 1), to_qcolor(colour));
}

uint32_t os_get_pixel(os_dc dc, int32_t x, int32_t y)
{
    // 0xFFFFFFFF means no pixel could be read. No 0x00BBGGRR colour can equal it because its top
    // byte is nonzero.
    if (!dc) return 0xFFFFFFFF;
    const QPaintDevice* device = dc->painter.device();
    // Only contexts drawing on a QImage can be read back; other paint devices return the same
    // marker.
    const auto* image = dynamic_cast<const QImage*>(device);
    if (!image || !image->valid(x, y)) return 0xFFFFFFFF;
    QRgb rgb = image->pixel(x, y);
    // Alpha is dropped, and the channels are repacked as 0x00BBGGRR.
    return static_cast<uint32_t>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

uint32_t os_get_sys_color(int index)
{
    // Before the application starts, a default-constructed palette is used.
    QPalette palette = os_app_started() ? QGuiApplication::palette() : QPalette();
    QColor colour;
    switch (index) {
    case OS_COLOR_WINDOW: colour = palette.color(QPalette::Base); break;
    case OS_COLOR_WINDOWTEXT:
    case OS_COLOR_MENUTEXT: colour = palette.color(QPalette::Text); break;
    case OS_COLOR_HIGHLIGHT: colour = palette.color(QPalette::Highlight); break;
    case OS_COLOR_HIGHLIGHTTEXT: colour = palette.color(QPalette::HighlightedText); break;
    case OS_COLOR_BTNSHADOW: colour = palette.color(QPalette::Dark); break;
    case OS_COLOR_GRAYTEXT: colour = palette.color(QPalette::Disabled, QPalette::Text); break;
    case OS_COLOR_BTNTEXT: colour = palette.color(QPalette::ButtonText); break;
    case OS_COLOR_BTNHIGHLIGHT: colour = palette.color(QPalette::Light); break;
    // The desktop background is a fixed colour, not taken from the palette.
    case OS_COLOR_BACKGROUND: colour = QColor(0x3A, 0x6E, 0xA5); break;
    case OS_COLOR_SCROLLBAR:
    case OS_COLOR_MENU:
    case OS_COLOR_BTNFACE:
    // Indexes not listed, including unknown ones, get the button colour.
    default: colour = palette.color(QPalette::Button); break;
    }
    return static_cast<uint32_t>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}
