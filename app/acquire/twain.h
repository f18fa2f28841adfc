// The acquisition layer: the application's side of the image-acquisition protocol. It keeps the
// session state, sends the triplets, decodes return and condition codes into error texts and runs
// the buffered memory transfers, calling back the import layer (app/acquire/scan.h) for the image.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "platform/twain/twain.h"
#include "toolkit/base/error.h"

// Error numbers of the acquisition modules.
enum : int32_t {
    ACQ_ERR_STRIP = 2560,        // a strip outside the buffer or beyond what was written
    ACQ_ERR_TOO_MANY_ROWS = 2561,
    ACQ_ERR_DEPTH = 2562,        // %d bits per pixel
    ACQ_ERR_PALETTE = 2563,      // %d colours
    ACQ_ERR_NO_BUFFER = 2564,    // a preferred buffer size of 0
    ACQ_ERR_NO_SIZE = 2565,      // width below 1
    ACQ_ERR_PLANES = 2566,       // a fourth plane
    ACQ_ERR_SHORT = 2567,        // the image ended before its last row
    ACQ_ERR_PLANAR_LENGTH = 2568,
};

// Request flags.
enum : int32_t {
    TWAIN_REQUEST_MECHANISM = 0x1,  // the mechanism field is valid
    TWAIN_REQUEST_LAYOUT = 0x2,     // send the frame to the source as its layout
    TWAIN_REQUEST_FEEDER = 0x4,     // ask for the document feeder (never set by the program)
};

// Transfer-event kinds.
enum : int32_t {
    TWAIN_STRIP = 0,      // a strip received
    TWAIN_LAST_STRIP = 1, // the last strip; the image is complete
    TWAIN_CANCELLED = 2,  // the transfer was cancelled
    TWAIN_FAILED = 3,     // the transfer failed
};

// What the import layer asks for, filled (after zeroing) before Acquire and read throughout the
// session. Callbacks that return an error stop the image: the acquisition layer records the error
// and ends the session.
struct twain_request {
    int32_t flags;
    int32_t mechanism;      // 0 native, 1 file, 2 memory; the program always uses 2
    const char* file_path;  // the temporary file for file transfers
    int32_t frame_left;     // millipoints
    int32_t frame_right;
    int32_t frame_bottom;
    int32_t frame_top;
    // The session has ended (the strip buffer is no longer needed).
    void (*finished)();
    // A strip is in the buffer (kinds 0 and 1), or the image was cancelled (2) or failed (3).
    tk_err (*transfer_event)(uint32_t bytes, int32_t kind, uint32_t bytes_per_row, uint32_t rows);
    // (Re)allocates the strip buffer with SIZE bytes, setting `buffer`.
    tk_err (*allocate_buffer)(uint32_t size);
    // An image begins; HEIGHT below 1 means its length is not known in advance.
    tk_err (*begin_image)(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t x_dpi, int32_t y_dpi,
                          int32_t planar);
    // The image's palette: COUNT words 0xBBGGRR00.
    tk_err (*palette)(const uint32_t* words, int32_t count);
    // 1: prepare the file of a file transfer; 0: release it.
    tk_err (*file_prepare)(int32_t prepare);
    uint8_t* buffer;         // filled in by allocate_buffer
    uint32_t buffer_length;  // filled in by the acquisition layer
};

// Copies the application identity and the parent (may be null) and registers the pre-dispatch
// filter for all messages. Called once by the import layer's initialiser.
tk_err twain_init(const TW_IDENTITY* identity, os_hwnd parent);
// Undoes twain_init: aborts any session and removes the filter (tests, shutdown).
void twain_shutdown();

// File > Select Source: the manager's dialog; the choice becomes the source that Acquire opens.
// Returns the first error of the command, or null (also for a cancelled dialog).
tk_err twain_select_source(os_hwnd window);
// File > Acquire: opens the manager and the source, asks for memory transfers, sends the layout
// when the request asks, and enables the source (its window shows when SHOW_UI is 1). The
// session then runs inside the message filter. Does nothing while a session or a selection is
// under way. Returns the first error, or null.
tk_err twain_acquire(os_hwnd window, int32_t show_ui, int32_t close_mode, twain_request* request);
// Ends any session: disables and closes the source, closes the manager and calls the request's
// finished callback. Failures are recorded, not returned.
void twain_abort();

// The message filter (registered by twain_init): offers MESSAGE to the enabled source and runs
// the transfers it announces.
tk_err twain_filter(os_msg* message, void* ref, bool* claimed, os_lresult* result, intptr_t* spare);

// Speaks to ENTRY in place of the manager library (null: the library again). For tests and
// fuzzing, which stand in for the manager and its source.
void twain_set_manager_entry(DSMENTRYPROC entry);

// Whether a session (source enabled) is open.
bool twain_session_open();

// --- units and resolution (exposed for tests) ------------------------------------------------------

// The scale of ICAP_UNITS value UNITS: millipoints per unit as DENOMINATOR / NUMERATOR.
void twain_unit_scale(int32_t units, int64_t* out_numerator, int64_t* out_denominator);
// (A * B) / C rounded to the nearest, halves away from zero, in 64 bits; 0 when C is 0.
int64_t twain_mul_div(int64_t a, int64_t b, int64_t c);
// A layout value in the source's units to millipoints.
int64_t twain_fix32_to_millipoints(TW_FIX32 value, int64_t numerator, int64_t denominator);
// A resolution in pixels per the source's unit to dots per inch.
int32_t twain_fix32_to_dpi(TW_FIX32 value, int64_t numerator, int64_t denominator);
// Millipoints to a layout value in the source's units.
TW_FIX32 twain_millipoints_to_fix32(int64_t millipoints, int64_t numerator, int64_t denominator);

// The decoded error text of a failed triplet: the operation, the return code's name and the
// condition code's name ("" for codes that have none).
void twain_decode(const char* operation, TW_UINT16 return_code, TW_UINT16 condition, char* out, size_t size);
// The names of return and condition codes ("" when unknown).
const char* twain_return_name(TW_UINT16 code);
const char* twain_condition_name(TW_UINT16 code);
