// The scanner import layer: the menu commands File > Select Source and File > Acquire, and the
// callbacks through which the acquisition layer (app/acquire/twain.h) builds each scanned image.
//
// An image is assembled privately and only a complete one reaches the document: the first image
// of a session replaces the issuing view's current frame as one undoable edit (or becomes the
// document's first frame), and every further image of the session becomes a frame of its own.
// A cancelled, failed or malformed transfer leaves the document exactly as it was.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

struct View;
struct Document;

// The module initialiser: the application identity, the acquisition layer and the handlers that
// end a session when the program quits, its document goes or its view closes.
tk_err scan_init();
// Undoes scan_init (tests).
void scan_shutdown();

// File > Select Source (for the current view).
tk_err scan_select_source();
// File > Acquire (for the current view): the source's own window; its images arrive later.
tk_err scan_acquire();
// The same with the source's window shown (SHOW_UI 1) or not (0: the source starts at once).
tk_err scan_acquire_ui(int32_t show_ui);

// The frame name and information text of a scanned image of WIDTH x HEIGHT at BITS_PER_PIXEL.
void scan_frame_text(int32_t width, int32_t height, int32_t bits_per_pixel, char* out_name, size_t name_size,
                     char* out_info, size_t info_size);
