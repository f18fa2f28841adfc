// The range controls: "SCROLLBAR" (a stand-alone scroll bar whose position belongs to the program,
// as a window's own bars) and "msctls_trackbar32" (a slider that moves as the user drags it). Both
// report to their parent as posted WM_HSCROLL or WM_VSCROLL with a request code (SB_...) in the low
// word of wparam, the thumb position in the high word for thumb requests, and the control in lparam.
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

#include "platform/os_control_util.h"
#include "platform/os_scrollbar.h"

namespace {

// wparam carries the request code in its low word and the low 16 bits of the thumb in its high
// word, so thumb 70000 arrives as 4464 and -1 as 65535; a scroll bar's full position can be read
// back through SBM_GETSCROLLINFO. With no parent, nothing is posted.
void post_request(os_hwnd control, bool vertical, int code, int32_t thumb)
{
    os_hwnd parent = os_get_parent(control);
    if (!parent) return;
    os_post_message(parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                    static_cast<os_wparam>((static_cast<uint32_t>(thumb & 0xFFFF) << 16) | static_cast<uint32_t>(code)),
                    reinterpret_cast<os_lparam>(control));
}

// The request code of a slider action, or -1.
int request_of(int action, bool dragging)
{
    // A move is THUMBTRACK while the thumb is held and THUMBPOSITION otherwise; actions not listed
    // return -1 and are not reported.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return dragging ? SB_THUMBTRACK : SB_THUMBPOSITION;
    default: return -1;
    }
}

// --- SCROLLBAR ------------------------------------------------------------------------------------

// The program's state of a scroll bar control, kept beside its widget.
class BarState : public QObject {
public:
    // The state is a child of the bar, so it is deleted with the bar, and it is found again by
    // this object name.
    explicit BarState(QScrollBar* bar) : QObject(bar) { setObjectName("os_bar_state"); }
    // scrollbar_proc answers from these values, never from the widget; they hold until SBM_SETPOS,
    // SBM_SETRANGE or SBM_SETSCROLLINFO changes them.
    os_scroll_info info{0, 100, 0, 0, 0};
};

BarState* state_of(QScrollBar* bar)
{
    // A null result makes scrollbar_proc pass every message to the default procedure.
    return bar ? bar->findChild<BarState*>("os_bar_state", Qt::FindDirectChildrenOnly) : nullptr;
}

void show_state(QScrollBar* bar, const os_scroll_info& info)
{
    // Qt's maximum is the highest position of the top of the thumb, while the program's max is the
    // last unit covered by a page. With min 0, max 99 and page 10, the top is 90; page 0 gives 99
    // and a page step of 1; max 20 with page 50 is held at the min, 0. The arithmetic uses 64 bits
    // so that a large page cannot overflow.
    int32_t top = std::max<int64_t>(static_cast<int64_t>(info.max) - std::max(info.page - 1, 0), info.min);
    bar->blockSignals(true);
    bar->setRange(info.min, top);
    bar->setPageStep(std::max(info.page, 1));
    // Both are set because tracking is off, so the thumb position can differ from the value.
    bar->setValue(info.pos);
    bar->setSliderPosition(info.pos);
    bar->blockSignals(false);
}

QWidget* make_scrollbar(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    bool vertical = (create->style & SBS_VERT) != 0;
    auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    // With tracking off, dragging moves only the thumb, and the value changes only when the
    // program sets it.
    bar->setTracking(false);
    // Right and Down go towards the end of the range, as on the program's other bars.
    bar->setInvertedControls(false);
    auto* state = new BarState(bar);
    show_state(bar, state->info);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [window, bar, vertical](int action) {
        // At this point Qt has already moved the thumb for the action but has not yet applied it
        // to the value. A step resets the thumb to the program's pos: with pos 30, a PageDown that
        // moved the thumb to 40 is pulled back to 30 and posts SB_PAGEDOWN with thumb 0, and the
        // parent decides the new position. A drag records the thumb in track_pos and posts it.
        BarState* own = state_of(bar);
        int code = request_of(action, bar->isSliderDown());
        if (!own || code < 0) return;
        bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
        if (thumb) own->info.track_pos = bar->sliderPosition();
        else bar->setSliderPosition(own->info.pos);  // it moves when the program says so
        post_request(window, vertical, code, thumb ? own->info.track_pos : 0);
    });
    // Releasing the thumb ends a drag with SB_ENDSCROLL.
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [window, vertical]() { post_request(window, vertical, SB_ENDSCROLL, 0); });
    return bar;
}

os_lresult scrollbar_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    auto* bar = qobject_cast<QScrollBar*>(os_control_widget(window));
    BarState* state = state_of(bar);
    if (!state) return os_def_window_proc(window, message, wparam, lparam);
    os_scroll_info& info = state->info;
    switch (message) {
    case SBM_SETPOS: {
        int32_t previous = info.pos;
        // The position is stored exactly as given, and track_pos follows it; only the widget
        // clamps it to its range. The result is the previous position.
        info.pos = static_cast<int32_t>(static_cast<intptr_t>(wparam));
        info.track_pos = info.pos;
        show_state(bar, info);
        return previous;
    }
    case SBM_GETPOS: return info.pos;
    case SBM_SETRANGE:
        // wparam gives the min and lparam the max; the position is returned unchanged.
        info.min = static_cast<int32_t>(static_cast<intptr_t>(wparam));
        info.max = static_cast<int32_t>(lparam);
        show_state(bar, info);
        return info.pos;
    case SBM_GETRANGE:
        // Each out-pointer is optional.
        if (wparam) *reinterpret_cast<int32_t*>(wparam) = info.min;
        if (lparam) *reinterpret_cast<int32_t*>(lparam) = info.max;
        return 0;
    case SBM_SETSCROLLINFO: {
        // wparam: the fields (SIF_...) to set; lparam: the os_scroll_info they come from.
        const auto* given = reinterpret_cast<const os_scroll_info*>(lparam);
        // With no structure nothing changes, and the current position is returned.
        if (!given) return info.pos;
        if (wparam & SIF_RANGE) {
            info.min = given->min;
            info.max = given->max;
        }
        if (wparam & SIF_PAGE) info.page = given->page;
        // Fields whose SIF_ flags are absent stay as they were; setting the position resets
        // track_pos as well.
        if (wparam & SIF_POS) info.pos = info.track_pos = given->pos;
        show_state(bar, info);
        return info.pos;
    }
    case SBM_GETSCROLLINFO:
        // The whole state is copied, track_pos included, whatever fields the caller asks for.
        if (lparam) *reinterpret_cast<os_scroll_info*>(lparam) = info;
        return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

// --- TRACKBAR -------------------------------------------------------------------------------------

QWidget* make_trackbar(os_hwnd window, const os_create_struct* create, QWidget* parent)
{
    bool vertical = (create->style & TBS_VERT) != 0;
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    // A new slider covers 0 to 100 with a page of 20 until TBM_ messages change them.
    slider->setRange(0, 100);
    slider->setPageStep(20);
    if (create->style & TBS_AUTOTICKS) slider->setTickPosition(vertical ? QSlider::TicksRight : QSlider::TicksBelow);
    // TBS_NOTICKS is checked after TBS_AUTOTICKS, so it wins when both are set.
    if (create->style & TBS_NOTICKS) slider->setTickPosition(QSlider::NoTicks);
    // The value changes after the action is announced; the request is queued, so the parent reads
    // the new position when it handles it.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [window, slider, vertical](int action) {
        // A step is followed at once by SB_ENDSCROLL: PageUp from 50 posts SB_PAGEUP and then
        // SB_ENDSCROLL, and a TBM_GETPOS made while handling them reads 30. Drag moves post only
        // the thumb position; their SB_ENDSCROLL comes on release.
        int code = request_of(action, slider->isSliderDown());
        if (code < 0) return;
        bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
        post_request(window, vertical, code, thumb ? slider->sliderPosition() : 0);
        if (!thumb) post_request(window, vertical, SB_ENDSCROLL, 0);
    });
    // On release the final thumb position is posted, then SB_ENDSCROLL.
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [window, slider, vertical]() {
        post_request(window, vertical, SB_THUMBPOSITION, slider->sliderPosition());
        post_request(window, vertical, SB_ENDSCROLL, 0);
    });
    return slider;
}

os_lresult trackbar_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    auto* slider = qobject_cast<QSlider*>(os_control_widget(window));
    if (!slider) return os_def_window_proc(window, message, wparam, lparam);
    // lparam is taken as a signed 32-bit value for every message that needs one.
    const auto value = static_cast<int32_t>(lparam);
    switch (message) {
    case TBM_GETPOS: return slider->value();
    case TBM_GETRANGEMIN: return slider->minimum();
    case TBM_GETRANGEMAX: return slider->maximum();
    // Signals are blocked so that the program's own change is not reported; Qt clamps the value to
    // the range.
    case TBM_SETPOS:
        slider->blockSignals(true);
        slider->setValue(value);
        slider->blockSignals(false);
        return 0;
    case TBM_SETRANGE:
        // The minimum is the signed low word and the maximum the signed high word: low 10 and high
        // 200 give a range of 10 to 200.
        slider->setRange(os_signed_low(lparam), os_signed_high(lparam));
        return 0;
    case TBM_SETRANGEMIN: slider->setMinimum(value); return 0;
    case TBM_SETRANGEMAX: slider->setMaximum(value); return 0;
    case TBM_SETTICFREQ: slider->setTickInterval(static_cast<int>(wparam)); return 0;
    // The previous page size is returned.
    case TBM_SETPAGESIZE: {
        int previous = slider->pageStep();
        slider->setPageStep(value);
        return previous;
    }
    // The previous line size is returned.
    case TBM_SETLINESIZE: {
        int previous = slider->singleStep();
        slider->setSingleStep(value);
        return previous;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

}  // namespace

// Found by class name, ignoring case, when a control of that class is created.
extern const os_control_kind os_control_scrollbar{"SCROLLBAR", make_scrollbar, scrollbar_proc};
extern const os_control_kind os_control_trackbar{"msctls_trackbar32", make_trackbar, trackbar_proc};
