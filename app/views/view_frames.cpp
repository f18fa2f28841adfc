// Moving a view between the frames of its document.
#include "app/formats/format.h"
#include "app/views/view_commands.h"
#include "toolkit/base/report.h"

namespace {

// Whether frames of DOC that go out of memory can be decoded from its file again.
bool frames_reload(const Document* doc)
{
    const FileFormat* format = find_format(doc->file_type);
    return format && format->load_frame;
}

}  // namespace

void view_frame_unload(View* view, int32_t index)
{
    Document* doc = view->document;
    // A frame that could not be read back (a document without a file, or a format that decodes
    // everything at once) keeps its picture for as long as the document is open.
    if (!frames_reload(doc)) return;
    frame_unload(doc, view, index);
}

tk_err view_goto_frame(View* view, int32_t target)
{
    Document* doc = view->document;
    if (doc->frame_count < 2 || target < 0 || target >= doc->frame_count || target == view->frame) return nullptr;
    view_drop_display(view);
    view_frame_unload(view, view->frame);
    view->frame = target;
    // A frame that cannot be decoded is reported; the view then shows nothing for it.
    tk_report_error(frame_load(doc, view, target));
    TK_TRY(view_zoom_changed(view));
    return view_redraw(view);
}
