// The views of the documents: linking them into their document, finding them, and the hooks
// through which documents and loading reach them.
#include "app/formats/load.h"
#include "app/process/palette_import.h"
#include "app/views/frame_info.h"
#include "app/views/view.h"
#include "app/views/view_internal.h"
#include "platform/os_window.h"
#include "toolkit/base/strfmt.h"

namespace {

Document* document_of(View* view) { return view->document; }

int32_t frame_of(View* view) { return view->frame; }

// Adds one for each of DOC's views showing frame INDEX, since the comparison yields 0 or 1; with
// views on frames 0, 2 and 0, index 0 gives 2.
int32_t count_showing(Document* doc, int32_t index)
{
    int32_t count = 0;
    for (View* view = doc->views; view; view = view->next) count += view->frame == index;
    return count;
}

void set_titles(Document* doc, const char* title)
{
    for (View* view = doc->views; view; view = view->next) {
        tk_strncpy_quiet(view->title, title, sizeof view->title);
        if (view->window) os_set_window_text(view->window, view->title);
    }
}

tk_err open_first_view(Document* doc) { return view_open(doc, nullptr); }

// After a load replaced the document's frames: every view shows frame 0 afresh.
tk_err refresh_views(Document* doc)
{
    // tk_error_keep holds on to the first failure in this static block while the loop goes on, so
    // every view is still reset after one of them fails.
    static tk_error_block kept;
    tk_err first_error = nullptr;
    for (View* view = doc->views; view; view = view->next) {
        // Frame 0 is taken before the display is rebuilt, because the old index may lie past the
        // frames the load left.
        view->frame = 0;
        tk_err err = view_zoom_changed(view);
        if (!err) err = view_redraw(view);
        first_error = tk_error_keep(&kept, first_error, err);
    }
    doc_retitle(doc);
    return first_error;
}

// Positional initialisation: the order must follow the fields of DocViewHooks.
const DocViewHooks doc_hooks = {
    document_of, frame_of, count_showing, set_titles, view_drop_frame, view_refresh_frame,
    frame_info_close, frame_info_refresh,
};

// A palette file opened or dropped on a view: its colours go into the frame the view shows.
tk_err apply_palette(const char* path, View* view) { return palette_apply_file(view->document, view->frame, view, path); }

const LoadHooks load_hooks = {open_first_view, refresh_views, apply_palette};

}  // namespace

void view_install_hooks()
{
    doc_set_view_hooks(&doc_hooks);
    load_set_hooks(&load_hooks);
}

// The count kept in view_count rises here and falls only in view_unlink; view_count_all and the
// close sequence read it.
void view_link(Document* doc, View* view)
{
    view->document = doc;
    view->previous = nullptr;
    view->next = doc->views;
    if (doc->views) doc->views->previous = view;
    doc->views = view;
    doc->view_count++;
}

void view_unlink(View* view)
{
    Document* doc = view->document;
    if (view->previous)
        view->previous->next = view->next;
    else if (doc->views == view)
        doc->views = view->next;
    if (view->next) view->next->previous = view->previous;
    view->next = view->previous = nullptr;
    doc->view_count--;
}

void view_for_each(void (*fn)(View* view, void* ref), void* ref)
{
    // Each next pointer is read before FN runs, so FN may free the view, and closing a document's
    // last view, which destroys the document, does not break the walk.
    Document* next_doc = nullptr;
    for (Document* doc = doc_first(); doc; doc = next_doc) {
        next_doc = doc->next;
        View* next_view = nullptr;
        for (View* view = doc->views; view; view = next_view) {
            next_view = view->next;
            fn(view, ref);
        }
    }
}

View* view_of_window(os_hwnd window)
{
    // A null window matches nothing, so a view whose window is not yet made is never found through
    // it.
    if (!window) return nullptr;
    for (Document* doc = doc_first(); doc; doc = doc->next)
        for (View* view = doc->views; view; view = view->next)
            if (view->window == window) return view;
    return nullptr;
}

int32_t view_count_all()
{
    int32_t count = 0;
    // Sums the per-document counts rather than walking each view list.
    for (Document* doc = doc_first(); doc; doc = doc->next) count += doc->view_count;
    return count;
}

void view_make_current(View* view)
{
    current_view = view;
    // A null VIEW clears both current pointers together.
    current_document = view ? view->document : nullptr;
}

FrameState* view_frame_state(const View* view)
{
    const Document* doc = view->document;
    // No frame state without a document or with an index out of range; frame 3 of 3 frames gives
    // null.
    if (!doc || view->frame < 0 || view->frame >= doc->frame_count) return nullptr;
    return doc->frames[view->frame].state;
}
