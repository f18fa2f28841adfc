// Window geometry, visibility, enabling, the pointer position, the update region and the screen.
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cerrno>

#include "platform/os_app.h"
#include "platform/os_error.h"
#include "platform/os_internal.h"
#include "platform/os_scrollbar_qt.h"
#include "platform/os_window.h"
#include "platform/os_window_qt.h"

namespace {

// Records CODE as the last error and returns false, so each failing path reads as a single `return
// fail(...)`.
bool fail(int code)
{
    os_set_last_error(code);
    return false;
}

// The client area in its own coordinates, so its origin is always (0, 0). Without a client widget
// it is an empty QRect, and any invalidation intersected with it becomes empty.
QRect client_rect(const os_window* record)
{
    return record->client ? QRect(QPoint(0, 0), record->client->size()) : QRect();
}

// os_rect's right and bottom are exclusive while QRect's right() and bottom() are inclusive, so
// one is taken off: {0, 0, 10, 5} becomes the QRect from (0, 0) to (9, 4), which is 10 x 5 pixels.
QRect to_qrect(const os_rect& rect) { return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)); }

// The reverse of to_qrect: the inclusive corner gets one added back. A 10 x 5 QRect at (0, 0)
// gives {0, 0, 10, 5}, and an empty QRect() (right and bottom -1) gives {0, 0, 0, 0}.
os_rect to_os_rect(const QRect& rect) { return os_rect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}; }

}  // namespace

// Child windows of WINDOW are placed in its client widget, not its frame. Returns null for an
// unknown handle.
QWidget* os_window_child_parent(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record ? record->client.data() : nullptr;
}

// A top-level frame reports its frameGeometry, which includes the decoration the window system
// adds. A child frame has no decoration, so its rectangle is its size placed at its top-left
// corner mapped to the screen. Either way the result is in screen pixels with an exclusive right
// and bottom.
bool os_get_window_rect(os_hwnd window, os_rect* out_rect)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame) return fail(EBADF);
    QWidget* frame = record->frame;
    QRect rect = frame->isWindow() ? frame->frameGeometry()
                                   : QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    *out_rect = to_os_rect(rect);
    return true;
}

// The origin is always (0, 0). A record without a client yields {0, 0, 0, 0} rather than failing;
// only an unknown handle gives EBADF.
bool os_get_client_rect(os_hwnd window, os_rect* out_rect)
{
    os_window* record = os_window_record(window);
    if (!record) return fail(EBADF);
    *out_rect = to_os_rect(client_rect(record));
    return true;
}

// Maps through the client widget, so the offset of the frame's decoration and layout is included.
// POINT is rewritten in place and is left untouched on failure.
bool os_client_to_screen(os_hwnd window, os_point* point)
{
    os_window* record = os_window_record(window);
    if (!record || !record->client) return fail(EBADF);
    QPoint global = record->client->mapToGlobal(QPoint(point->x, point->y));
    *point = os_point{global.x(), global.y()};
    return true;
}

// The inverse of os_client_to_screen, also through the client widget. The result may be negative
// or lie past the client size when the point is outside the window.
bool os_screen_to_client(os_hwnd window, os_point* point)
{
    os_window* record = os_window_record(window);
    if (!record || !record->client) return fail(EBADF);
    QPoint local = record->client->mapFromGlobal(QPoint(point->x, point->y));
    *point = os_point{local.x(), local.y()};
    return true;
}

// Applies move, resize, stacking and show/hide in that order, each skipped according to its SWP_
// flag. The old position and size are kept so that a hidden window can be told what changed.
bool os_set_window_pos(os_hwnd window, os_hwnd insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t flags)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame) return fail(EBADF);
    QWidget* frame = record->frame;
    QPoint old_position = frame->pos();
    QSize old_size = frame->size();
    if (!(flags & SWP_NOMOVE)) frame->move(x, y);
    if (!(flags & SWP_NOSIZE)) {
        // The size asked for is the outer one; a top-level window's decoration is not ours to size.
        QSize extra = frame->isWindow() ? frame->frameGeometry().size() - frame->geometry().size() : QSize(0, 0);
        // For a top-level window asked for 400 x 300, whose decoration adds 10 x 30, the widget is
        // resized to 390 x 270. A request smaller than the decoration is clamped to 0.
        frame->resize(std::max(width - extra.width(), 0), std::max(height - extra.height(), 0));
    }
    if (!frame->isVisible()) {
        // Qt tells a hidden widget of its new geometry only when it is shown; the window hears now.
        if (frame->size() != old_size && !record->control) {
            os_window_layout(record);
            os_window_sync_backing(record);
            QSize client = record->client ? record->client->size() : frame->size();
            os_send_message(window, WM_SIZE, SIZE_RESTORED, os_make_lparam(client.width(), client.height()));
        }
        // The procedure may destroy the window while handling WM_SIZE, so the handle is checked
        // again before WM_MOVE. The function then returns before touching a frame that is gone.
        if (os_is_window(window) && frame->pos() != old_position)
            os_send_message(window, WM_MOVE, 0, os_make_lparam(frame->pos().x(), frame->pos().y()));
        if (!os_is_window(window)) return true;
    }
    // insert_after is either one of the OS_HWND_ placement values or a real handle. A real handle
    // is honoured only when both frames share a parent widget; otherwise the stacking request is
    // silently ignored.
    if (!(flags & SWP_NOZORDER)) {
        intptr_t place = reinterpret_cast<intptr_t>(insert_after);
        if (place == OS_HWND_TOP) {
            frame->raise();
        } else if (place == OS_HWND_BOTTOM) {
            frame->lower();
        } else if (place == OS_HWND_TOPMOST || place == OS_HWND_NOTOPMOST) {
            bool visible = frame->isVisible();
            frame->setWindowFlag(Qt::WindowStaysOnTopHint, place == OS_HWND_TOPMOST);
            if (visible) frame->show();  // changing flags hides a window
        } else if (os_window* above = os_window_record(insert_after)) {
            if (above->frame && above->frame->parentWidget() == frame->parentWidget()) frame->stackUnder(above->frame);
        }
    }
    // Hiding is applied before showing, so flags carrying both end with the window shown. Both go
    // through os_show_window, so WM_SHOWWINDOW is sent as usual.
    if (flags & SWP_HIDEWINDOW) os_show_window(window, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) os_show_window(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return true;
}

// Returns whether the window was visible before the call, not whether the command worked.
// WM_SHOWWINDOW is sent before the change, and only when visibility actually flips; SW_MINIMIZE
// counts as keeping the current visibility.
bool os_show_window(os_hwnd window, int command)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame) return fail(EBADF);
    QWidget* frame = record->frame;
    bool was_visible = !frame->isHidden();
    bool show = command != SW_HIDE && command != SW_MINIMIZE;
    if (command == SW_MINIMIZE) show = was_visible;
    if (show != was_visible) os_send_message(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    // The procedure may destroy the window during WM_SHOWWINDOW; in that case the frame is not
    // touched again.
    if (!os_is_window(window)) return was_visible;
    // These commands show without taking activation. The attribute is set for them and cleared for
    // every other command, so an earlier quiet show does not carry over.
    bool quiet = command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || command == SW_SHOWMINIMIZED;
    frame->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    switch (command) {
    case SW_HIDE: frame->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: frame->showMinimized(); break;
    case SW_SHOWMAXIMIZED: frame->showMaximized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: frame->showNormal(); break;
    default: frame->show(); break;
    }
    // Only top-level windows are raised and activated, and only on a visible, activating command;
    // child frames keep their stacking.
    if (show && frame->isWindow() && !quiet) {
        frame->raise();
        frame->activateWindow();
    }
    return was_visible;
}

bool os_is_window_visible(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record && record->frame && record->frame->isVisible();
}

bool os_is_iconic(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record && record->frame && record->frame->isMinimized();
}

bool os_is_zoomed(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record && record->frame && record->frame->isMaximized();
}

// Top-level frames and frames without a parent give null.
os_hwnd os_get_window_above(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame || !record->frame->parentWidget() || record->frame->isWindow()) return nullptr;
    // Qt keeps siblings bottom to top; the first sibling window after this one is above it.
    const QObjectList& siblings = record->frame->parentWidget()->children();
    bool after = false;
    // children() holds every QObject, not only windows. Objects that are not widgets, and widgets
    // for which os_window_of_widget gives null, are skipped.
    for (QObject* object : siblings) {
        if (object == record->frame) {
            after = true;
            continue;
        }
        if (!after) continue;
        auto* widget = qobject_cast<QWidget*>(object);
        if (os_hwnd above = widget ? os_window_of_widget(widget) : nullptr) return above;
    }
    return nullptr;
}

// Returns whether the window was disabled before the call. WM_ENABLE is sent after setEnabled, so
// the procedure already sees the new state.
bool os_enable_window(os_hwnd window, bool enable)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame) return fail(EBADF);
    bool was_disabled = !record->frame->isEnabled();
    // Already in the requested state: nothing changes and no WM_ENABLE is sent.
    if (was_disabled == !enable) return was_disabled;
    record->frame->setEnabled(enable);
    os_send_message(window, WM_ENABLE, enable ? 1 : 0, 0);
    return was_disabled;
}

bool os_is_window_enabled(os_hwnd window)
{
    os_window* record = os_window_record(window);
    return record && record->frame && record->frame->isEnabled();
}

bool os_get_cursor_pos(os_point* out_point)
{
    // The application is not started here, unlike in os_set_cursor_pos. Without it the point is
    // (0, 0) and the result is false.
    if (!os_app_started()) {
        *out_point = os_point{0, 0};
        return false;
    }
    QPoint pos = QCursor::pos();
    *out_point = os_point{pos.x(), pos.y()};
    return true;
}

bool os_set_cursor_pos(int32_t x, int32_t y)
{
    if (!os_app_start(0, nullptr)) return fail(OS_ERROR_NO_DISPLAY);
    QCursor::setPos(x, y);
    return true;
}

os_hwnd os_window_from_point(os_point screen_point)
{
    // Null when the application is not running, or when no widget, or none known to
    // os_window_of_widget, is under the point.
    if (!os_app_started()) return nullptr;
    QWidget* widget = QApplication::widgetAt(QPoint(screen_point.x, screen_point.y));
    return widget ? os_window_of_widget(widget) : nullptr;
}

bool os_invalidate_rect(os_hwnd window, const os_rect* rect, bool erase)
{
    os_window* record = os_window_record(window);
    if (!record) return fail(EBADF);
    // Controls paint themselves through Qt: RECT and ERASE are ignored and the whole client is
    // repainted.
    if (record->control) {
        if (record->client) record->client->update();
        return true;
    }
    // Other windows collect the area in record->update for a later WM_PAINT. It is clipped to the
    // client first, so a rect lying wholly outside adds nothing.
    QRect area = client_rect(record);
    if (rect) area &= to_qrect(*rect);
    if (area.isEmpty()) return true;
    record->update += area;
    // Erasing is sticky: once asked for, it stays pending until the update region is emptied.
    record->erase_pending = record->erase_pending || erase;
    return true;
}

bool os_validate_rect(os_hwnd window, const os_rect* rect)
{
    os_window* record = os_window_record(window);
    if (!record) return fail(EBADF);
    if (rect)
        record->update -= to_qrect(*rect);
    else
        record->update = QRegion();
    // With a null RECT everything is validated. The erase request is dropped only once no area at
    // all remains.
    if (record->update.isEmpty()) record->erase_pending = false;
    return true;
}

// Reports the bounding box of the whole region. For example, pending areas {0, 0, 10, 10} and {20,
// 20, 30, 30} give {0, 0, 30, 30}. OUT_RECT may be null just to test whether anything is pending.
bool os_get_update_rect(os_hwnd window, os_rect* out_rect)
{
    os_window* record = os_window_record(window);
    if (!record || record->update.isEmpty()) {
        if (out_rect) *out_rect = os_rect{0, 0, 0, 0};
        return false;
    }
    if (out_rect) *out_rect = to_os_rect(record->update.boundingRect());
    return true;
}

bool os_update_window(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record) return fail(EBADF);
    // WM_PAINT is sent synchronously, and only when something is pending and the window is
    // visible. Otherwise nothing happens and true is still returned.
    if (!record->update.isEmpty() && os_is_window_visible(window)) os_send_message(window, WM_PAINT, 0, 0);
    return true;
}

bool os_window_pixel(os_hwnd window, int32_t x, int32_t y, uint32_t* out_rgb)
{
    os_window* record = os_window_record(window);
    if (record && record->control && record->client) {
        // A control draws itself: what it shows is read from a picture of it.
        QImage shown = record->client->grab().toImage();
        if (!shown.valid(x, y)) return false;
        *out_rgb = shown.pixel(x, y) & 0xFFFFFF;
        return true;
    }
    // Other windows are read from their backing image. An unknown window, or a point outside the
    // image, gives false and leaves OUT_RGB unchanged.
    if (!record || !record->backing.valid(x, y)) return false;
    *out_rgb = record->backing.pixel(x, y) & 0xFFFFFF;
    return true;
}

// Nothing is done for controls, for windows without a client, or when the size is unchanged. So a
// repeated call with no resize keeps both the picture and the update region.
void os_window_sync_backing(os_window* record)
{
    if (!record->client || record->control) return;
    QSize size = record->client->size();
    if (record->backing.size() == size) return;
    // expandedTo clamps any negative dimension to 0 before the image is made. The fresh backing
    // starts all white.
    QImage fresh(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    fresh.fill(Qt::white);
    record->backing = fresh;
    // The whole area is shown anew: the procedure redraws everything after a resize.
    record->update = QRegion(QRect(QPoint(0, 0), size));
    record->erase_pending = true;
}

void os_window_show_backing(os_window* record, const QRegion& region)
{
    // Only schedules a Qt repaint of REGION of the client widget; nothing is drawn during this
    // call.
    if (record->client) record->client->update(region);
}

bool os_get_screen_metrics(os_screen_metrics* out_metrics)
{
    if (!os_app_start(0, nullptr)) return fail(OS_ERROR_NO_DISPLAY);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return fail(OS_ERROR_NO_DISPLAY);
    QRect geometry = screen->geometry();
    out_metrics->width_px = geometry.width();
    out_metrics->height_px = geometry.height();
    // Uses the primary screen only. Logical DPI is rounded to the nearest integer, so 96.4 gives
    // 96 and 143.9 gives 144.
    out_metrics->dpi_x = static_cast<int32_t>(screen->logicalDotsPerInchX() + 0.5);
    out_metrics->dpi_y = static_cast<int32_t>(screen->logicalDotsPerInchY() + 0.5);
    out_metrics->bits_per_pixel = screen->depth();
    return true;
}
