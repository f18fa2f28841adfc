// Files dropped on windows: a window that accepts them gets WM_DROPFILES with a drop handle in its
// wparam; the handle gives the paths and the point, and is freed when the receiver is done.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_message.h"

struct os_drop_record;
using os_hdrop = os_drop_record*;

// Lets WINDOW take files dragged from the desktop (or stops it).
void os_drag_accept_files(os_hwnd window, bool accept);
// The number of paths in the drop.
int os_drag_count(os_hdrop drop);
// Copies path INDEX into OUT (SIZE bytes); returns its length, or -1 when there is no such path
// or it does not fit. With OUT null only the length is returned.
int os_drag_query_file(os_hdrop drop, int index, char* out, size_t size);
// Where the files were dropped, in client pixels of the window.
bool os_drag_query_point(os_hdrop drop, os_point* out_point);
// Frees the drop.
void os_drag_finish(os_hdrop drop);

// Makes a drop of PATHS (COUNT of them) at the client point and posts WM_DROPFILES to WINDOW, as a
// drop from the desktop does (tests). False when the window is not live.
bool os_drop_simulate(os_hwnd window, const char* const* paths, int count, os_point point);

// Drags a file out of WINDOW to another program (a file manager, another window) while the left
// button is held. PROVIDE writes the file when a target first asks for it and gives its path
// (false: the target gets nothing); copying is the only action offered. Returns whether a target
// took the file; false at once when the button is no longer held.
using os_drag_provide_fn = bool (*)(void* context, char* out_path, size_t size);
bool os_drag_file_out(os_hwnd window, os_drag_provide_fn provide, void* context);
// Tests: with a hook no drag runs; the file is asked for at once and its URL list ("file://...",
// ended by CR LF) handed to the hook, whose result is the drag's.
using os_drag_out_hook = bool (*)(os_hwnd window, const char* uri_list);
os_drag_out_hook os_set_drag_out_hook(os_drag_out_hook hook);
