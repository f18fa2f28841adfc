// Loading files: into a new document (command line, Open, drops and the toolkit's load requests)
// or into an existing one (paste, scanner, snapper), and frames on demand.
#pragma once
#include <cstdint>

#include "app/formats/format.h"
#include "toolkit/base/error.h"

// The palette file type, which no format record describes.
constexpr int32_t FILE_TYPE_PALETTE = 0xFED;

// The document a load is writing into; readers add their frames to it. Null outside a load.
Document* load_document();

// Opens the file PATH as a new document and its first view (the command line). Error 384 ("File
// not found (%s).") when PATH names nothing, a plain-text error for a folder; otherwise the type
// comes from the name.
tk_err open_document_file(const char* path);

// Loads PATH of file TYPE as a new document, in two steps as the toolkit's load requests do: the
// first creates the document and reads the file, unless the read is put off (not FORCED, not from
// memory, and LongProcess is Multitask); the second (load_new_finish) runs a put-off read inside a
// long process, calls the format's load_done and opens a view on the document. A failed read
// destroys the document and returns the error. A palette file (0xFED) with a TARGET view is
// applied to that view's frame; any other type without a format is an error saying that Quorix
// does not read files of that type (and nothing is made).
tk_err load_new_document(const char* path, int32_t type, View* target, int32_t forced);
tk_err load_new_finish(View* target);
// The document the last load_new_document made (until the next), or null.
Document* load_new_result();

// Replaces the frames of VIEW's document with what the reader of TYPE makes of NAME (a path, or
// the memory source when one is set), inside a long process in its busy-pointer form. Errors are
// reported here. A forced load decodes every frame at once and leaves the document's type at -1, so
// that saving proposes no format. Returns what was reported, or null.
tk_err load_into_document(const char* name, int32_t type, View* view, int32_t forced);

// The frame loader installed in the documents: the format of DOC's type decodes frame INDEX.
tk_err load_frame_of(Document* doc, int32_t index);

// The toolkit's load requests for every registered type.
tk_err load_file_event(const char* path, int32_t file_type, intptr_t zero, intptr_t extra);
tk_err load_file_done_event(intptr_t zero);

// What the views and palette modules supply to loading. Each may be null (nothing happens).
struct LoadHooks {
    // Opens the first view on DOC (frame 0) after a load into a new document.
    tk_err (*open_view)(Document* doc);
    // Rebuilds and redraws every view of DOC after its frames were replaced.
    tk_err (*refresh_views)(Document* doc);
    // Applies the palette file PATH to the current frame of VIEW.
    tk_err (*apply_palette)(const char* path, View* view);
};
void load_set_hooks(const LoadHooks* hooks);
