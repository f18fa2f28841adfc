// Undo and redo: trimming and linking the chain of frame states, and moving a frame along it.
#include "app/core/undo.h"

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "toolkit/base/report.h"
#include "toolkit/events/broadcast.h"

int32_t undo_steps() { return choices.undo_steps > 0 ? choices.undo_steps : 0; }

namespace {

// Destroys every state on one side of STATE (towards newer ones or older ones), the farthest
// first, and clears STATE's link on that side.
void free_side(FrameState* state, bool newer)
{
    if (!state) return;
    auto away = [newer](FrameState* s) { return newer ? s->next : s->previous; };
    auto toward = [newer](FrameState* s) { return newer ? s->previous : s->next; };
    FrameState* farthest = away(state);
    if (!farthest) return;
    while (away(farthest)) farthest = away(farthest);
    while (farthest != state) {
        FrameState* nearer = toward(farthest);
        state_destroy(&farthest);
        farthest = nearer;
    }
    if (newer) state->next = nullptr;
    else state->previous = nullptr;
}

}  // namespace

// Newest first, back to the one after STATE.
void undo_free_newer(FrameState* state) { free_side(state, true); }

// Oldest first, forward to the one before STATE.
void undo_free_older(FrameState* state) { free_side(state, false); }

void undo_free_history(FrameState** state)
{
    if (!*state) return;
    undo_free_newer(*state);
    undo_free_older(*state);
    state_destroy(state);
}

void undo_prepare(FrameState* current)
{
    if (!current) return;
    undo_free_newer(current);
    // Keep at most UndoSteps - 1 older states: the state that becomes the boundary keeps its own
    // older neighbours only when the limit allows them.
    int32_t keep = undo_steps() - 1;
    FrameState* boundary = current;
    for (int32_t i = 0; i < keep && boundary->previous; i++) boundary = boundary->previous;
    undo_free_older(boundary);
}

void undo_link(FrameState* old_state, FrameState* new_state)
{
    old_state->next = new_state;
    new_state->previous = old_state;
    new_state->next = nullptr;
}

bool undo_step(Document* doc, int32_t index, View* view, bool forward)
{
    if (!doc || index < 0 || index >= doc->frame_count) return false;
    Frame* frame = &doc->frames[index];
    if (!frame->state) return false;
    FrameState* target = forward ? frame->state->next : frame->state->previous;
    if (!target) return false;
    const DocViewHooks* hooks = doc_view_hooks();
    if (hooks && hooks->drop_displays) hooks->drop_displays(doc, index);
    frame->state = target;
    tk_err err = nullptr;
    if (hooks && hooks->rebuild_displays) err = hooks->rebuild_displays(doc, index);
    tk_err broadcast_err = tk_broadcast(APPMSG_FRAME_CHANGED, view, 0);
    tk_report_error(err ? err : broadcast_err);
    return true;
}

namespace {

Frame* current_frame()
{
    Document* doc = current_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    int32_t index = doc_view_frame(current_view);
    if (index < 0 || index >= doc->frame_count) return nullptr;
    return &doc->frames[index];
}

int32_t current_index()
{
    Frame* frame = current_frame();
    return frame ? static_cast<int32_t>(frame - current_document->frames) : -1;
}

}  // namespace

void undo_undo() { undo_step(current_document, current_index(), current_view, false); }

void undo_redo() { undo_step(current_document, current_index(), current_view, true); }

bool undo_can_undo()
{
    Frame* frame = current_frame();
    return frame && frame->state && frame->state->previous;
}

bool undo_can_redo()
{
    Frame* frame = current_frame();
    return frame && frame->state && frame->state->next;
}
