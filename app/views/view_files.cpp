// Documents and files from the views: File > New, File > Open, the question before a modified
// document's last view goes, and files dropped on a view.
#include <strings.h>

#include "app/core/startup_hooks.h"
#include "app/formats/filetypes.h"
#include "app/formats/format.h"
#include "app/formats/load.h"
#include "app/views/file_filters.h"
#include "app/views/view_commands.h"
#include "platform/os_file_dialog.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/confirm.h"

namespace {

// The type of the "All files" line of the base file types.
constexpr int32_t type_all_files = 0x103;

}  // namespace

tk_err doc_new_with_view()
{
    Document* doc = nullptr;
    TK_TRY(doc_new(&doc));
    static tk_error_block kept;
    tk_err err = tk_error_keep(&kept, nullptr, view_open(doc, nullptr));
    if (err) doc_destroy(&doc);
    return err;
}

tk_err startup_new_document() { return doc_new_with_view(); }

tk_err view_open_dialog()
{
    char path[4096] = "";
    if (current_document) tk_strncpy_quiet(path, current_document->name, sizeof path);
    FileFilterText filter;
    file_filter_for_all(type_all_files, &filter);
    const os_file_filter filters[] = {{filter.text, filter.patterns}};
    os_file_dialog dialog{};
    dialog.owner = current_view ? current_view->window : nullptr;
    dialog.start_path = path;
    dialog.filters = filters;
    dialog.filter_count = 1;
    dialog.path = path;
    dialog.path_size = sizeof path;
    const int result = os_file_dialog_run(&dialog);
    if (result == OS_FILE_CANCELLED) return nullptr;
    if (result != OS_FILE_CHOSEN) return tk_os_last_error_always("GetOpenFileName", nullptr);
    View* target = current_view;
    TK_TRY(load_new_document(path, type_from_name(path), target, 0));
    return load_new_finish(target);
}

tk_err view_ask_modified(os_hwnd owner, int32_t* out_answer)
{
    return tk_confirm(owner, CONFIRM_DISCARD_CANCEL_SAVE, out_answer, "{FS08}");
}

tk_err view_drop_query(const char*, int32_t file_type, const tk_pointer* pointer, void* ref, bool* accept)
{
    auto* view = static_cast<View*>(ref);
    const bool on_window = pointer && pointer->window == reinterpret_cast<intptr_t>(view->window);
    *accept = file_type == FILE_TYPE_PALETTE || (on_window && find_format(file_type) != nullptr);
    return nullptr;
}

tk_err view_drop_load(const char* path, int32_t file_type, void* ref, intptr_t)
{
    return view_replace_document(static_cast<View*>(ref), path, file_type);
}

tk_err view_drop_done(void*) { return nullptr; }

tk_err view_replace_document(View* view, const char* path, int32_t file_type)
{
    view_make_current(view);
    if (!find_format(file_type)) {
        // A palette file changes the view's frame; anything else is not for a view.
        return load_into_document(path, file_type, view, 0) ? tk_make_error(TK_ERR_REPORTED) : nullptr;
    }
    Document* doc = view->document;
    View* next = nullptr;
    for (View* other = doc->views; other; other = next) {
        next = other->next;
        if (other != view && other->frame != view->frame) TK_TRY(view_remove(other));
    }
    for (View* each = doc->views; each; each = each->next) {
        view_drop_display(each);
        each->frame = 0;
    }
    doc->modified = 0;
    // The load reports its own error and rebuilds the views when it succeeds; after a failure they
    // show what was read, if anything.
    if (!load_into_document(path, file_type, view, 0)) return nullptr;
    for (View* each = doc->views; each; each = each->next) {
        each->frame = 0;
        if (!view_zoom_changed(each)) view_redraw(each);
    }
    doc_retitle(doc);
    return tk_make_error(TK_ERR_REPORTED);
}
