// Copy and paste in the views: the current frame to the clipboard, and pictures or file lists from
// it.
#pragma once
#include "app/views/view.h"
#include "toolkit/base/error.h"

// Edit > Copy (Ctrl+C): puts a copy of VIEW's current frame on the clipboard as PNG (when that
// format is there) and as a BMP file, each written only when a program asks for it. Later edits do
// not change what was copied. Nothing when the document has no frames. When the clipboard cannot
// be had the error says so and the clipboard keeps what it held.
tk_err view_copy(View* view);
// Edit > Paste (Ctrl+V): a PNG, a BMP file or any other picture the desktop can decode replaces
// the frames of VIEW's document (a new document with its view when VIEW is null); a picture that
// cannot be read is reported and leaves the document as it was. Failing that, a list of local files
// opens each file of a known type as a new document. Nothing else on the clipboard does anything.
tk_err view_paste(View* view);
// Start-up: the clipboard's owner window.
tk_err view_clipboard_init();
