// Scroll bars as Qt widgets beside the client area, and scrolling the backing image.
#include "platform/os_scrollbar.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os_app.h"
#include "platform/os_error.h"
#include "platform/os_scrollbar_qt.h"
#include "platform/os_window_qt.h"

namespace {

// The state of both bars of one window, kept as a child of its frame so that it lives exactly as
// long as the frame does.
class Bars : public QObject {
public:
    // The object name is the key bars_of searches for, and the frame as parent deletes this object
    // together with the frame.
    explicit Bars(QWidget* frame) : QObject(frame) { setObjectName("os_scroll_bars"); }
    // Indexed by SB_HORZ (0) and SB_VERT (1). Each stays null until os_window_layout first finds
    // that bar's style bit set; after that it is hidden rather than deleted.
    QScrollBar* bar[2] = {nullptr, nullptr};
    // The program's range, page and position, kept here even while no widget exists. They start
    // all zero.
    os_scroll_info info[2] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
};

// Sets the last error and returns false, so a caller can write return fail(code).
bool fail(int code)
{
    os_set_last_error(code);
    return false;
}

// Any value other than SB_HORZ maps to WS_VSCROLL. bars_for checks the bar number before calling
// this.
uint32_t style_bit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Before the application is started there is no style to ask, so a fixed 16 is used. Afterwards
// the style's extent is used, kept at 1 or more.
int32_t extent()
{
    if (!os_app_started()) return 16;
    return std::max(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), 1);
}

// Returns null for a window without a frame and for a control, since a control has no bars. With
// MAKE false it only looks up an existing object. Only direct children are searched, so another
// window's Bars nested inside this frame is never found.
Bars* bars_of(os_window* record, bool make)
{
    if (!record->frame || record->control) return nullptr;
    auto* bars = record->frame->findChild<Bars*>("os_scroll_bars", Qt::FindDirectChildrenOnly);
    if (!bars && make) bars = new Bars(record->frame);
    return bars;
}

// The bars of a window that has BAR; null with the last error set otherwise.
Bars* bars_for(os_hwnd window, int bar)
{
    // The failures are checked in this order: EBADF for no record, then EINVAL for a bar other
    // than SB_HORZ or SB_VERT, then ENOENT for a style without the bar. If bars_of returns null
    // (no frame, or a control), the error is also ENOENT.
    os_window* record = os_window_record(window);
    int error = !record ? EBADF : (bar != SB_HORZ && bar != SB_VERT) ? EINVAL : !(record->style & style_bit(bar)) ? ENOENT : 0;
    Bars* bars = error ? nullptr : bars_of(record, true);
    if (!bars) fail(error ? error : ENOENT);
    return bars;
}

// The highest position the bar takes for its range and page.
int32_t max_position(const os_scroll_info& info)
{
    // The widget's maximum is the last thumb position, max - (page - 1). For example, min 0, max
    // 99 and page 10 give 90. A page of 0 leaves max unchanged. The result is clamped to min, so
    // min 0, max 5 and page 20 give 0, not -14. The 64-bit arithmetic keeps the subtraction from
    // overflowing.
    int64_t top = static_cast<int64_t>(info.max) - std::max(info.page - 1, 0);
    return static_cast<int32_t>(std::max<int64_t>(top, info.min));
}

void show_info(QScrollBar* widget, const os_scroll_info& info)
{
    if (!widget) return;
    // Signals stay blocked while the program's state is copied into the widget.
    widget->blockSignals(true);
    // info.pos may lie outside the range. QScrollBar clamps the value it shows, so the thumb sits
    // at the nearer end while info.pos keeps the exact number.
    widget->setRange(info.min, max_position(info));
    widget->setPageStep(std::max(info.page, 1));
    // One line is a tenth of a page, at least 1. For example, a page of 25 gives a step of 2.
    widget->setSingleStep(std::max(info.page / 10, 1));
    widget->setValue(info.pos);
    widget->setSliderPosition(info.pos);
    widget->blockSignals(false);
    // The bar is enabled only when the thumb has room to move. Min 0, max 99 and page 100 give a
    // maximum position of 0, so the bar is disabled.
    widget->setEnabled(max_position(info) > info.min);
}

// wparam carries the request code in its low word and the thumb position's low 16 bits in its high
// word. A thumb of 70000 therefore arrives as 4464. lparam is always 0.
void post_request(os_hwnd window, int bar, int code, int32_t thumb)
{
    os_post_message(window, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
                    static_cast<os_wparam>((static_cast<uint32_t>(thumb & 0xFFFF) << 16) | static_cast<uint32_t>(code)),
                    0);
}

// Turns what the user did with the bar into a queued request; the position stays the program's.
void bar_action(os_hwnd window, int bar, QScrollBar* widget, int action)
{
    // The record is looked up again from the handle, so a bar whose window is gone does nothing.
    os_window* record = os_window_record(window);
    Bars* bars = record ? bars_of(record, false) : nullptr;
    if (!bars) return;
    os_scroll_info& info = bars->info[bar];
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    // While the thumb is held down, the move is a track; otherwise it reports a final thumb
    // position.
    case QAbstractSlider::SliderMove: code = widget->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION; break;
    default: return;
    }
    // Thumb requests record where the thumb is in track_pos. Every other request puts the slider
    // back at the program's position, because Qt has already moved it.
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        info.track_pos = widget->sliderPosition();
    else
        widget->setSliderPosition(info.pos);  // the slider moves when the program says so
    // Requests other than thumb requests carry 0 in the high word.
    post_request(window, bar, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? info.track_pos : 0);
}

// Tracking is off and the bar takes no focus, so keys stay with the client. The lambdas capture
// the handle, not the record. With the widget as their context, the connections end when the
// widget is destroyed.
QScrollBar* make_bar(os_window* record, Bars* bars, int bar)
{
    auto* widget = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, record->frame);
    widget->setTracking(false);
    widget->setFocusPolicy(Qt::NoFocus);
    os_hwnd window = record->handle;
    QObject::connect(widget, &QAbstractSlider::actionTriggered, widget,
                     [window, bar, widget](int action) { bar_action(window, bar, widget, action); });
    QObject::connect(widget, &QAbstractSlider::sliderReleased, widget,
                     [window, bar]() { post_request(window, bar, SB_ENDSCROLL, 0); });
    // Shows whatever state was stored before the widget existed.
    show_info(widget, bars->info[bar]);
    widget->show();
    return widget;
}

}  // namespace

void os_window_layout(os_window* record)
{
    // A control is its own frame and client.
    if (!record->frame || !record->client || record->control) return;
    QSize size = record->frame->size();
    // A Bars object is made only when a scroll style bit is set. An existing one is still found,
    // so bars whose bits were cleared can be hidden.
    Bars* bars = bars_of(record, (record->style & (WS_HSCROLL | WS_VSCROLL)) != 0);
    int32_t thickness = extent();
    int32_t right = 0;
    int32_t bottom = 0;
    if (bars) {
        for (int bar : {SB_HORZ, SB_VERT}) {
            bool wanted = (record->style & style_bit(bar)) != 0;
            if (wanted && !bars->bar[bar]) bars->bar[bar] = make_bar(record, bars, bar);
            // A bar whose style bit has been cleared is hidden and kept for reuse.
            if (bars->bar[bar]) bars->bar[bar]->setVisible(wanted);
        }
        if (record->style & WS_VSCROLL) right = thickness;
        if (record->style & WS_HSCROLL) bottom = thickness;
    }
    // A menu bar takes the top of the frame.
    int32_t top = 0;
    if (record->menu_bar && !record->menu_bar->isHidden()) {
        // The menu bar's height is capped at the frame's height.
        top = std::min(record->menu_bar->sizeHint().height(), size.height());
        record->menu_bar->setGeometry(0, 0, size.width(), top);
    }
    // Example: a 300x200 frame with both bars, thickness 16 and a 20-pixel menu gives a 284x164
    // client at (0, 20). The vertical bar goes at (284, 20), 16x164, and the horizontal bar at (0,
    // 184), 284x16. The 16x16 corner stays empty.
    int32_t width = std::max(size.width() - right, 0);
    int32_t height = std::max(size.height() - bottom - top, 0);
    record->client->setGeometry(0, top, width, height);
    // Bars that are not wanted have right or bottom at 0, so they are not placed.
    if (bars && bars->bar[SB_VERT] && right) bars->bar[SB_VERT]->setGeometry(width, top, right, height);
    if (bars && bars->bar[SB_HORZ] && bottom) bars->bar[SB_HORZ]->setGeometry(0, top + height, width, bottom);
}

bool os_get_scroll_info(os_hwnd window, int bar, os_scroll_info* out_info)
{
    Bars* bars = bars_for(window, bar);
    if (!bars) return false;
    *out_info = bars->info[bar];
    return true;
}

// Only the fields named in FIELDS change. The page is clamped to 0 or more, while the position is
// stored unclamped.
bool os_set_scroll_info(os_hwnd window, int bar, const os_scroll_info* info, uint32_t fields)
{
    Bars* bars = bars_for(window, bar);
    if (!bars) return false;
    os_window* record = os_window_record(window);
    os_scroll_info& state = bars->info[bar];
    if (fields & SIF_RANGE) {
        state.min = info->min;
        state.max = info->max;
    }
    if (fields & SIF_PAGE) state.page = std::max(info->page, 0);
    if (fields & SIF_POS) state.pos = info->pos;
    // Every call resets track_pos to the position, even one that only sets the range.
    state.track_pos = state.pos;
    // Creates the widget if layout has not made it yet. show_info then does nothing only if the
    // widget is still missing.
    if (!bars->bar[bar]) os_window_layout(record);
    show_info(bars->bar[bar], state);
    return true;
}

// The position is left alone. Only track_pos and the slider move, and POS is not clamped here.
bool os_scroll_bar_track(os_hwnd window, int bar, int32_t pos, bool release)
{
    Bars* bars = bars_for(window, bar);
    if (!bars) return false;
    bars->info[bar].track_pos = pos;
    if (bars->bar[bar]) bars->bar[bar]->setSliderPosition(pos);
    post_request(window, bar, release ? SB_THUMBPOSITION : SB_THUMBTRACK, pos);
    // On release, SB_ENDSCROLL is queued after SB_THUMBPOSITION.
    if (release) post_request(window, bar, SB_ENDSCROLL, 0);
    return true;
}

bool os_scroll_window(os_hwnd window, int32_t dx, int32_t dy, uint32_t flags)
{
    os_window* record = os_window_record(window);
    if (!record) return fail(EBADF);
    // A control, or a window without a client, succeeds with nothing done.
    if (record->control || !record->client) return true;
    os_window_sync_backing(record);
    QImage& image = record->backing;
    const QRect all(QPoint(0, 0), image.size());
    const int32_t width = image.width();
    const int32_t height = image.height();
    // Pixels move only for a nonzero shift smaller than the image in both directions, with 32-bit
    // pixels. Otherwise only the update region and the invalidation below change.
    if ((dx || dy) && std::abs(dx) < width && std::abs(dy) < height && image.depth() == 32) {
        // Rows move one at a time, in the order that never reads a row already overwritten.
        const int32_t span = width - std::abs(dx);
        const int32_t to_x = std::max(dx, 0);
        const int32_t from_x = std::max(-dx, 0);
        auto move_row = [&](int32_t y) {
            auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y)) + to_x;
            const auto* from = reinterpret_cast<const uint32_t*>(image.constScanLine(y - dy)) + from_x;
            std::memmove(to, from, static_cast<size_t>(span) * 4);
        };
        // Row y takes row y - dy. With dy > 0 the source lies above, so rows are copied from the
        // bottom up. Rows 0 to dy - 1 keep their old pixels, which form the exposed strip.
        if (dy > 0) {
            for (int32_t y = height - 1; y >= dy; --y) move_row(y);
        } else {
            for (int32_t y = 0; y < height + dy; ++y) move_row(y);
        }
    }
    // The pending update region moves with the content and is clipped to the image.
    record->update.translate(dx, dy);
    record->update &= all;
    if (flags & SW_INVALIDATE) {
        // Example: a 100x50 image with dy 10 exposes the strip of rows 0 to 9, the full width.
        QRegion exposed = QRegion(all) - QRegion(all.translated(dx, dy));
        if (!exposed.isEmpty()) {
            record->update += exposed;
            // Erasing is requested only when a strip was actually exposed.
            if (flags & SW_ERASE) record->erase_pending = true;
        }
    }
    // Only windows whose parent is this window move, by their frame positions. The data reaches
    // the capture-less callback through the void* pointer.
    if ((flags & SW_SCROLLCHILDREN) && (dx || dy)) {
        struct Move {
            os_hwnd parent;
            int32_t dx, dy;
        } move{window, dx, dy};
        os_enum_windows(
            [](os_hwnd child, void* ref) {
                auto* each = static_cast<Move*>(ref);
                os_window* child_record = os_window_record(child);
                if (child_record && child_record->parent == each->parent && child_record->frame)
                    child_record->frame->move(child_record->frame->pos() + QPoint(each->dx, each->dy));
                return true;
            },
            &move);
    }
    // The whole client is shown again, not just the exposed strips.
    os_window_show_backing(record, QRegion(all));
    return true;
}

// Both thicknesses come from the single extent the style reports.
int32_t os_scroll_bar_width() { return extent(); }
int32_t os_scroll_bar_height() { return extent(); }
