// The commands of a view: its keys, its menu, files in and out, and moving between frames.
#pragma once
#include <cstdint>

#include "app/views/view.h"
#include "toolkit/events/blocks.h"
#include "toolkit/events/handlers.h"

// --- keys (view_keys.cpp) ----------------------------------------------------------------------------

// The view's shortcut keys; keys it does not use scroll the window.
tk_err view_key_handler(os_hwnd window, void* ref, int32_t gadget, int32_t* key_code);
// The reduced table that tool dialogs pass their unused keys to: Ctrl+R, Ctrl+T, Ctrl+Y, Ctrl+Z and
// Ctrl+Shift+I for the current view. Claims what it uses.
tk_err view_tool_keys(int32_t* key_code);

// --- frames (view_frames.cpp) ---------------------------------------------------------------------

// Moves VIEW to frame TARGET of its document: nothing when the document has fewer than two frames
// or TARGET is out of range; otherwise the display is dropped, the frame left is unloaded unless
// another view shows it (or it could not be loaded again), the new frame loaded, and the view
// rebuilt and redrawn. A frame that fails to load is reported and shows nothing.
tk_err view_goto_frame(View* view, int32_t target);
// Lets frame INDEX of VIEW's document go out of memory when no other view shows it and its
// document can load it again.
void view_frame_unload(View* view, int32_t index);

// --- documents and files (view_files.cpp) -----------------------------------------------------------

// File > New: a new document with its view.
tk_err doc_new_with_view();
// File > Open: the open dialog; the chosen file opens as a new document (a palette file is applied
// to the current view's frame). Cancelling does nothing.
tk_err view_open_dialog();
// The question asked before the last view of a modified document goes: *OUT_ANSWER is 1 Save,
// 0 Discard, -1 Cancel.
tk_err view_ask_modified(os_hwnd owner, int32_t* out_answer);
// File drops on a view window: a file whose type has a format (or a palette file) is accepted when
// dropped on the window itself; it replaces the view's document.
tk_err view_drop_query(const char* path, int32_t file_type, const tk_pointer* pointer, void* ref, bool* accept);
tk_err view_drop_load(const char* path, int32_t file_type, void* ref, intptr_t zero);
tk_err view_drop_done(void* ref);
// Replaces the frames of VIEW's document with the file PATH of FILE_TYPE, as a drop does: the file
// is read, then the document's views on other frames than VIEW's are closed, the rest go to frame
// 0, and the document takes what was read. A file that cannot be read changes nothing; its error
// is returned.
tk_err view_replace_document(View* view, const char* path, int32_t file_type);

// A Shift-drag on VIEW carries its current frame out as a file (view_dragout.cpp): written, when
// the program the drag ends on asks for it, in the document's format (Sprite when it has none that
// writes) under the document's name. Nothing when the document has no frames.
tk_err view_drag_out(View* view);

// --- saving (view_save.cpp) ------------------------------------------------------------------------

// The save dialog for VIEW's current frame (F3, File > Save Frame As, Save in the close question).
// Nothing when the document has no frames.
tk_err view_save_dialog(View* view);
