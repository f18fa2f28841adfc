// Recording an edit: the one protocol every operation that changes a frame follows, so that the
// edit can be undone and a failure part-way leaves the frame exactly as it was.
//
// The edit always builds its result in a working state: a copy of the current state that shares
// every band (only the bands the edit writes get duplicated), or, for an edit that changes the
// geometry or depth, a fresh state of the new size. The working state replaces the current state
// only when the edit succeeded. With UndoSteps above 0 the old state becomes the newest undo step;
// with UndoSteps 0 it is destroyed, so no history is kept.
#pragma once
#include <cstdint>

#include "app/core/document.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"

// The shape of a working state made afresh.
struct EditGeometry {
    int32_t width;
    int32_t height;
    int32_t bits_per_pixel;
    int32_t mask_bits_per_pixel;  // 0 for no mask
};

// Performs the edit: builds the result in WORK, reading SOURCE (the frame's current state, which
// must never be written: its bands may be shared with WORK). Rows of WORK are written through
// image_row_write so that only touched bands are copied. Calls lp_step (or lp_progress) as it goes.
using edit_fn = tk_err (*)(void* context, FrameState* source, FrameState* work);

// Records an edit of frame INDEX of DOC, which VIEW shows (the argument of the change broadcast;
// may be null):
//  1. nothing when the document has no frames or the frame is not loaded;
//  2. a long process sized by the image's height; the displays of the frame are dropped;
//  3. the working state: with GEOMETRY null a copy of the current state sharing all its bands,
//     otherwise a new state of that size, depth and mask depth, with the current image's
//     resolution, colour space and (for the same depth) palette;
//  4. FN builds the result;
//  5. on failure the working state is destroyed and the frame's state and history are as before;
//     on success the history is trimmed (undo_prepare), the working state becomes current and the
//     old one the newest undo step, or is destroyed with UndoSteps 0; the frame is marked edited
//     (it stays in memory from then on);
//  6. the displays are rebuilt, the long process ends and, after a success, APPMSG_FRAME_CHANGED
//     is broadcast with VIEW (which marks the document modified).
// Returns FN's error, or the first error of the steps around it.
tk_err edit_frame(Document* doc, int32_t index, View* view, const EditGeometry* geometry, edit_fn fn,
                  void* context);
// edit_frame on the current view's frame of the current document.
tk_err edit_current(const EditGeometry* geometry, edit_fn fn, void* context);
