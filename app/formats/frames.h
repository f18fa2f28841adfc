// Readers' work on the frames of the document being loaded.
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

struct Document;

// Appends a frame named NAME (cut to fit) whose data starts at file offset OFFSET; its index goes
// to *OUT_INDEX. The geometry is the caller's to fill.
tk_err fmt_add_frame(Document* doc, const char* name, int64_t offset, int32_t* out_index);
// Hands STATE (a decoded image and mask, now owned by the frame) and its information text to
// frame INDEX of DOC, and sets the frame's geometry from them. On failure STATE is destroyed.
tk_err fmt_frame_set_state(Document* doc, int32_t index, FrameState* state, const InfoText& info);

// ERR, the error of reading frame INDEX of DOC, told with the frame's number and name (and its
// number kept); null and the already-reported error 23 pass through unchanged.
tk_err fmt_frame_error(const Document* doc, int32_t index, tk_err err);

// Frame INDEX of DOC could not be decoded: it shows INFO (what its header said, when anything) and
// a last line with the text of ERR, so that its information is there without its pixels. Returns
// ERR, kept whatever setting the text makes of the error blocks.
tk_err fmt_frame_failed(Document* doc, int32_t index, const InfoText& info, tk_err err);

// Opens PATH for reading through a stream with a buffer of BUFFER_SIZE bytes, and gives the
// length of the data.
tk_err fmt_open_read(const char* path, int64_t buffer_size, tk_stream* stream, int64_t* out_length);
