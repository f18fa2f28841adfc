// Saving: a frame of a document through a format's writer, safely replacing the target, and every
// frame of a document into a directory.
#pragma once
#include <cstdint>

#include "app/formats/format.h"
#include "toolkit/base/error.h"

struct Frame;

// The frame a writer is to write, made ready (decoded when it was not in memory): its state and
// record. Writers call this from their save operation. Error 5 outside a save.
tk_err save_frame_state(FrameState** out_state, Frame** out_frame);

// The path the save in progress was asked to write (the writer itself may be given a temporary
// name beside it), for writers that name the file inside it; null outside a save.
const char* save_target_path();

// Whether writing one frame of DOC to PATH would replace the file DOC reads its frames from while
// DOC has other frames, which that file would then no longer hold.
bool save_replaces_source(const Document* doc, const char* path);

// Writes frame FRAME of DOC to PATH with FORMAT's writer (as TYPE). A file target is written under
// a temporary name beside PATH (unique to this process) and renamed over it only when the writer
// succeeded; on failure the temporary file is removed, PATH is left as it was, and the error names
// PATH. With the memory sink set the writer fills the sink directly. With UPDATE_DOCUMENT a
// successful save to a file makes PATH the document's name and clears its modified flag; the
// document's type and the file its frames load from stay. When PATH is the file the document reads
// its other frames from (save_replaces_source), every frame is read first and the document keeps
// them all in memory from then on (its type becomes -1); such a save leaves the document modified.
// A frame that cannot be read then stops the save with its error.
tk_err save_frame(Document* doc, int32_t frame, const FileFormat* format, const char* path, int32_t type,
                  bool update_document);

// Saves every frame of DOC into DIRECTORY (created when missing) as "<frame name>.<first
// extension>" (or without extension when the format has none). Characters of a frame name that
// could lead out of the directory are replaced by "_". An error on one frame is reported and the
// loop goes on; the result is then error 23 (already reported), else null.
tk_err save_frames(Document* doc, const FileFormat* format, const char* directory, int32_t type);
