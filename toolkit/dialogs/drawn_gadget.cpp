// Gadgets the program draws itself: their painting and the held left button handed to its
// functions through the gadget subclass relay.
#include "toolkit/dialogs/drawn_gadget.h"

#include "platform/os_window.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/windows/subclass.h"

namespace {

// One relay for every drawn gadget: the subclass entry's reference is the drawing's record, and
// the record's own reference travels beside it.
struct Drawn {
    // The four keys (drawing, ref, window, gadget) identify one registration; an all-zero record
    // is free. held is set from the left button's press until its release or the loss of capture.
    const tk_gadget_drawing* drawing;
    void* ref;
    os_hwnd window;
    int32_t gadget;
    bool held;
};
// A fixed table of 32 records; tk_gadget_drawn fails once every record is in use.
constexpr int most_drawn = 32;
Drawn drawn[most_drawn];

// Needs all four keys to match. Called with null and zero keys, it returns the first free record.
Drawn* find(os_hwnd window, int32_t gadget, const tk_gadget_drawing* drawing, void* ref)
{
    for (Drawn& each : drawn)
        if (each.drawing == drawing && each.ref == ref && each.window == window && each.gadget == gadget) return &each;
    return nullptr;
}

// If BeginPaint gives no DC, nothing is painted and EndPaint is not called. The paint function
// gets the client size, with the origin at the client's top left.
void paint(Drawn* record, os_hwnd control)
{
    os_paint painting;
    os_dc dc = os_begin_paint(control, &painting);
    if (!dc) return;
    os_rect client;
    os_get_client_rect(control, &client);
    record->drawing->paint(record->ref, record->window, record->gadget, dc, client.right - client.left,
                           client.bottom - client.top);
    os_end_paint(control, &painting);
}

// The subclass relay hands each gadget message here, with REF being the Drawn record that was
// registered. Paint messages are claimed only when the drawing has a paint function. Pointer
// messages are never claimed, so the gadget still handles them after the pointer function has run.
tk_err relay(void* ref, os_hwnd control, uint32_t message, os_wparam wparam, os_lparam lparam, bool* claimed,
             os_lresult* result)
{
    auto* record = static_cast<Drawn*>(ref);
    const tk_gadget_drawing* drawing = record->drawing;
    switch (message) {
    // Claiming the erase with a nonzero result tells the system that the background is done, so
    // the gadget's own erase does not run before our paint.
    case WM_ERASEBKGND:
        if (!drawing->paint) return nullptr;
        *claimed = true;
        *result = 1;
        return nullptr;
    case WM_PAINT:
        if (!drawing->paint) return nullptr;
        paint(record, control);
        *claimed = true;
        *result = 0;
        return nullptr;
    case WM_LBUTTONDOWN:
    // A double click counts as a press, so the second click of a double click also reaches the
    // pointer function with PRESSED true.
    case WM_LBUTTONDBLCLK: record->held = true; break;
    case WM_MOUSEMOVE:
        // A move is passed on only during a hold and only while the left button is still down.
        if (!record->held || !(wparam & MK_LBUTTON)) return nullptr;
        break;
    case WM_LBUTTONUP:
    // Losing the capture ends the hold, so moves after another window has taken the capture are
    // not passed on.
    case WM_CAPTURECHANGED: record->held = false; return nullptr;
    default: return nullptr;
    }
    // The gadget goes on to handle the press and moves as before (capture, reports); ours comes
    // first so that a report sees the value the pointer set.
    if (!drawing->pointer) return nullptr;
    // The low and high words are read as signed values, so a drag that leaves the gadget's left or
    // top edge gives negative coordinates.
    return drawing->pointer(record->ref, record->window, record->gadget, os_signed_low(lparam), os_signed_high(lparam),
                            message != WM_MOUSEMOVE, (wparam & MK_SHIFT) != 0);
}

}  // namespace

// Registering the same four keys a second time does nothing. The record is filled before
// subclassing because the relay receives its address; if subclassing fails, the record is zeroed
// again so that it is free.
tk_err tk_gadget_drawn(os_hwnd window, int32_t gadget, const tk_gadget_drawing* drawing, void* ref)
{
    if (find(window, gadget, drawing, ref)) return nullptr;
    Drawn* free_record = find(nullptr, 0, nullptr, nullptr);
    if (!free_record) return tk_make_error_text(0, "{EME}");
    *free_record = {drawing, ref, window, gadget, false};
    tk_err err = tk_subclass_gadget(window, gadget, free_record, relay);
    if (err) {
        *free_record = {};
        return err;
    }
    tk_gadget_redraw(window, gadget);
    return nullptr;
}

// An unknown registration returns no error. The record is freed even when unsubclassing fails, and
// that error is returned.
tk_err tk_gadget_drawn_end(os_hwnd window, int32_t gadget, const tk_gadget_drawing* drawing, void* ref)
{
    Drawn* record = find(window, gadget, drawing, ref);
    if (!record) return nullptr;
    tk_err err = tk_unsubclass_gadget(window, gadget, record, relay);
    *record = {};
    return err;
}

void tk_gadget_redraw(os_hwnd window, int32_t gadget)
{
    // A null window or a missing id does nothing. Passing true asks for the background to be
    // erased, so the relay sees WM_ERASEBKGND before WM_PAINT.
    os_hwnd control = window ? os_get_dlg_item(window, gadget) : nullptr;
    if (control) os_invalidate_rect(control, nullptr, true);
}

tk_err tk_show_gadget(os_hwnd window, int32_t gadget, bool show)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    os_show_window(control, show ? SW_SHOW : SW_HIDE);
    return nullptr;
}

bool tk_gadget_size(os_hwnd window, int32_t gadget, int32_t* out_width, int32_t* out_height)
{
    // With no such gadget the outputs are left untouched.
    os_hwnd control = window ? os_get_dlg_item(window, gadget) : nullptr;
    os_rect client;
    if (!control || !os_get_client_rect(control, &client)) return false;
    *out_width = client.right - client.left;
    *out_height = client.bottom - client.top;
    return true;
}
