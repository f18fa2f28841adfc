// Undo and redo: each frame's history is a chain of frame states. Consecutive states share their
// unchanged bands, so a step costs only the bands an edit wrote; undo and redo only move the
// frame's current-state pointer along the chain.
#pragma once
#include <cstdint>

#include "app/core/document.h"
#include "app/image/image.h"

// The UndoSteps choice: how many edits can be undone; 0 keeps no history at all.
int32_t undo_steps();

// Before recording an edit of CURRENT: destroys every newer state (newest first) and trims the
// older ones so that at most UndoSteps - 1 remain (oldest first); with UndoSteps 0 or 1 every
// older state goes. Null is accepted.
void undo_prepare(FrameState* current);
// Appends NEW_STATE after OLD_STATE: old.next = new, new.previous = old, new.next = null.
void undo_link(FrameState* old_state, FrameState* new_state);
// Destroy every state newer (older) than STATE; STATE's link on that side becomes null.
void undo_free_newer(FrameState* state);
void undo_free_older(FrameState* state);
// Destroys STATE with its whole history, both sides; *STATE is cleared. Null is accepted.
void undo_free_history(FrameState** state);

// Edit > Undo and Edit > Redo for the current view's frame: when there is an older (newer) state,
// the views showing the frame drop their displays, that state becomes current, the displays are
// rebuilt and APPMSG_FRAME_CHANGED is broadcast with the current view. At the ends of the chain,
// nothing happens. Errors (from rebuilding or the broadcast) are reported here.
void undo_undo();
void undo_redo();
// The same for frame INDEX of DOC, with VIEW as the broadcast's argument. Returns whether the
// state moved.
bool undo_step(Document* doc, int32_t index, View* view, bool forward);
// Whether the current document has frames and the current view's frame has an older (newer)
// state: the Undo and Redo menu items are greyed otherwise.
bool undo_can_undo();
bool undo_can_redo();
