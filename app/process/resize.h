// Resizing: the settings of Edit > Resize and of the callers that size their own output (EPS
// previews, snaps), the scale factors they give, and resampling frames and images to a new size
// with the Nearest, Linear, Cubic or Lanczos filter.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/core/document.h"
#include "app/image/image.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// What the Resize dialog edits: eleven integers in this order. From the menu command, lengths are
// in millipoints (1/72000 inch) or, with percent set, percentages; in settings mode they are plain
// numbers filled in by the caller: pixels (or percent) and dpi.
struct ResizeSettings {
    int32_t by_resolution;  // 0: by size (the Size radio); 1: to a new resolution
    int32_t percent;        // the new width and height are percentages
    int32_t old_width;      // the image's width
    int32_t new_width;
    int32_t old_height;
    int32_t new_height;
    int32_t old_x_res;      // dpi
    int32_t old_y_res;
    int32_t new_x_res;
    int32_t new_y_res;
    int32_t lock_aspect;    // the width's scale serves both axes
};
static_assert(sizeof(ResizeSettings) == 11 * sizeof(int32_t));

// The resampling filters, in the order of the Filter choice (FILTER_NEAREST ... in choices.h).
enum : int32_t {
    RESIZE_FILTER_CONFIGURED = -1,  // whatever the Filter choice says
};

// Scale factors are 16.16 fixed point: 65536 keeps an axis as it is.
constexpr int32_t RESIZE_UNIT = 65536;

// The settings in a few words: "%d x %d dpi" by resolution, else "%d x %d %" with percent, else
// "%d x %d pix", into TEXT (CAPACITY bytes).
void describe_resize(const ResizeSettings* settings, char* text, size_t capacity);

// The scale factors the settings ask for, into *OUT_SX and *OUT_SY:
//  - by resolution: new_x_res * 65536 / old_x_res (and y);
//  - with percent: new_width * 65536 / 100 (and height);
//  - else: new_width * 65536 / old_width (and height);
//  - with lock_aspect: the x factor serves both axes (the y factor when x has none);
//  - an axis given as 0 (left unset) keeps its size: 65536.
// Each division rounds to the nearest. Refused with an error naming the fault, before anything is
// made: a new value below 0, a resolution or old size of 0 or below where it is divided by, a
// factor that rounds to 0 from a value above 0, and a factor beyond 32 bits.
tk_err resize_scales(const ResizeSettings* settings, int32_t* out_sx, int32_t* out_sy);

// The size an axis of LENGTH pixels takes at SCALE: LENGTH * SCALE / 65536, rounded to the
// nearest. Error (and *OUT_LENGTH untouched) when that is below one pixel or more than an image
// can hold.
tk_err resize_length(int32_t length, int32_t scale, int32_t* out_length);

// The bytes an image of WIDTH x HEIGHT (OLD_WIDTH and OLD_HEIGHT lengths in millipoints at X_RES
// and Y_RES dpi, scaled by SX and SY) at DEPTH bits per pixel takes, as the dialog's memory figures
// show it. 0 when a resolution is 0 or below.
int64_t resize_memory_figure(int32_t old_width, int32_t old_height, int32_t x_res, int32_t y_res, int32_t sx,
                             int32_t sy, int32_t depth);

// Resamples STATE's image and mask by SX and SY (16.16) with FILTER (FILTER_NEAREST ...
// FILTER_LANCZOS, or RESIZE_FILTER_CONFIGURED) into a new unlinked state *OUT_STATE: first the rows
// (the width changes), then the columns (the height changes); an axis whose factor is exactly 65536
// is not touched, and with both the result shares every band of STATE. The result keeps the depth,
// palette table, resolution, placement and colour profile of STATE's image; palette and 16-bit
// images are filtered as colours and stored back at their depth, masks as levels of opacity. Each
// pass splits its rows between two threads. STATE is only read; on failure (out of memory in
// either pass included) nothing is made and *OUT_STATE is null. The new size is checked before
// anything is allocated.
tk_err resize_frame(const FrameState* state, int32_t sx, int32_t sy, int32_t filter, FrameState** out_state);
// The same for an image without a mask.
tk_err resize_image(Image* image, int32_t sx, int32_t sy, int32_t filter, Image** out_image);

// Resizes frame INDEX of DOC (loaded) as one undoable edit with FILTER, VIEW being the view that
// shows it (may be null): the scales from SETTINGS (in the menu command's units), and with
// by_resolution the new resolutions for the result. A failure leaves the frame exactly as it was.
// Edit > Resize's OK and qxconvert's --do resize both end here.
tk_err resize_apply(Document* doc, int32_t index, View* view, const ResizeSettings* settings, int32_t filter);

// The settings of the last OK of Edit > Resize (the Resize section of the configuration).
ResizeSettings* resize_remembered();

// --- the "Resize" dialog (template Resize) --------------------------------------------------------

// Edit > Resize...: opens the dialog for the current frame of the current document from the
// remembered settings (closing it first when it is open). Lengths are shown and typed in the
// view's units. OK resizes the frame and closes the dialog; Apply (Ctrl with OK) resizes and keeps
// it open on the new size.
tk_err open_resize_dialog(View* view, os_hwnd owner);

// Called with the settings chosen in settings mode.
using resize_chosen_fn = tk_err (*)(const ResizeSettings* settings);
// Settings mode, for modules that size their own output (the EPS writer's preview, the snapper):
// the caller fills a ResizeSettings with plain numbers (new_width and new_height in pixels, or
// percentages with percent set; new_x_res and new_y_res in dpi; old_* as far as it knows them,
// 0 otherwise) and gets it back through ON_CHOSEN when the user confirms; the "old" figures and
// the memory figures show "-", and nothing is resized. The caller stores the record (its own
// Resize, ResizeBy, Width, Height, XRes, YRes and Aspect keys), and later computes the factors with
// resize_scales (filling old_* from its image) and calls resize_frame or resize_image. OWNER (may
// be null) owns the dialog.
tk_err choose_resize(const ResizeSettings* settings, resize_chosen_fn on_chosen, os_hwnd owner);

// The open dialog's window, or null; closing it when it is open.
os_hwnd resize_dialog_window();
void resize_dialog_close();

// Start-up: the Resize section of the configuration and the resize command for menus and --do.
tk_err resize_init();
