// The "About this image" window of a frame (template 278 "ImInfo"): the lines the file's reader
// wrote about the image.
#pragma once
#include "app/core/document.h"
#include "toolkit/base/error.h"

// Whether the window can be shown (its template is there).
bool frame_info_available();
// File > Info: opens the window of the current frame (closing an older one first).
tk_err frame_show_info();
// Closes the frame's window, if any, and forgets it.
void frame_info_close(Frame* frame);
// Shows the frame's lines again in its window, if it has one.
void frame_info_refresh(Frame* frame);
