// Loading files into new and existing documents, and frames on demand.
#include "app/formats/load.h"

#include <cstring>
#include <utility>

#include "app/core/choices.h"
#include "app/core/document.h"
#include "app/core/longproc.h"
#include "app/core/startup_hooks.h"
#include "app/formats/codec.h"
#include "app/formats/filetypes.h"
#include "app/formats/frames.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/memfile.h"
#include "toolkit/files/paths.h"

namespace {

const LoadHooks* hooks = nullptr;

// The one load under way (loads do not nest) and the document it makes.
struct LoadState {
    Document* doc;         // the document the readers write into
    Document* made;        // the new document of the last load_new_document
    const FileFormat* format;
    bool put_off;          // the read waits for the finish step
    char path[DOC_NAME_SIZE];
    int32_t type;
    View* target;
} state;

// Reads the file into DOC with FORMAT inside a long process (busy pointer when FORCED).
tk_err read_into(Document* doc, const FileFormat* format, const char* path, int32_t type, View* target, bool forced)
{
    state.doc = doc;
    lp_begin(forced, 100);
    tk_err err = format->load(path, type, target, forced ? 1 : 0);
    lp_end();
    state.doc = nullptr;
    return err;
}

// A failed read leaves no document behind; the read's error is the one returned.
tk_err drop_made(tk_err err)
{
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    doc_destroy(&state.made);
    return err;
}

tk_err apply_palette(const char* path, int32_t type, View* target)
{
    if (type == FILE_TYPE_PALETTE && target && hooks && hooks->apply_palette) return hooks->apply_palette(path, target);
    return nullptr;
}

// Why PATH, of a TYPE that no format reads, cannot be opened as a document.
tk_err unreadable(const char* path, int32_t type)
{
    const char* leaf = tk_leaf_name(path);
    if (type == FILE_TYPE_PALETTE) return tk_make_error_text(0, "{ENOREADP}", leaf);
    char name[64];
    type_name_of(type, name, sizeof name);
    if (type == TK_TYPE_DATA || !name[0]) return tk_make_error_text(0, "{ENOREADX}", leaf);
    return tk_make_error_text(0, "{ENOREAD}", leaf, name);
}

Document* document_of(View* view)
{
    const DocViewHooks* view_hooks = doc_view_hooks();
    if (view && view_hooks && view_hooks->document_of) return view_hooks->document_of(view);
    return current_document;
}

}  // namespace

Document* load_document() { return state.doc; }

Document* load_new_result() { return state.made; }

void load_set_hooks(const LoadHooks* load_hooks) { hooks = load_hooks; }

tk_err load_new_document(const char* path, int32_t type, View* target, int32_t forced)
{
    state.made = nullptr;
    state.format = find_format(type);
    state.put_off = false;
    if (!state.format) return type == FILE_TYPE_PALETTE && target ? apply_palette(path, type, target) : unreadable(path, type);
    Document* doc = nullptr;
    TK_TRY(doc_create(&doc, choices.default_width, choices.default_height));
    tk_strncpy_quiet(doc->name, path, sizeof doc->name);
    tk_strncpy_quiet(doc->path, path, sizeof doc->path);
    doc->file_type = type;
    state.made = doc;
    tk_strncpy_quiet(state.path, path, sizeof state.path);
    state.type = type;
    state.target = target;
    state.put_off = !forced && !tk_memsrc_active() && lp_style() == LP_MULTITASK;
    if (state.put_off) return nullptr;
    tk_err err = read_into(doc, state.format, path, type, target, true);
    return err ? drop_made(err) : nullptr;
}

tk_err load_new_finish(View* target)
{
    Document* doc = state.made;
    if (!doc || !state.format) return nullptr;
    if (state.put_off) {
        state.put_off = false;
        tk_err err = read_into(doc, state.format, state.path, state.type, target, false);
        if (err) return drop_made(err);
    }
    if (state.format->load_done) state.format->load_done(target);
    if (hooks && hooks->open_view) return hooks->open_view(doc);
    return nullptr;
}

tk_err open_document_file(const char* path)
{
    uint32_t kind = TK_OBJECT_NONE;
    TK_TRY(tk_object_kind(path, &kind));
    if (kind == TK_OBJECT_DIRECTORY) return tk_make_error_text(0, "{ENOREADD}", tk_leaf_name(path));
    if (kind != TK_OBJECT_FILE) return tk_make_error_f(FMT_ERR_FILE_NOT_FOUND, path);
    return startup_open_file(path);
}

tk_err startup_open_file(const char* path)
{
    TK_TRY(load_new_document(path, type_from_name(path), nullptr, 0));
    return load_new_finish(nullptr);
}

tk_err load_into_document(const char* name, int32_t type, View* view, int32_t forced)
{
    const FileFormat* format = find_format(type);
    if (!format) {
        tk_err err = apply_palette(name, type, view);
        tk_report_error(err);
        return err;
    }
    Document* doc = document_of(view);
    tk_err err = nullptr;
    if (!doc) {
        err = doc_create(&doc, choices.default_width, choices.default_height);
        if (err) {
            tk_report_error(err);
            return err;
        }
    }
    // The document keeps its frames aside until the new ones are read in full: a read that fails
    // leaves it as it was.
    Document kept = *doc;
    doc->frames = nullptr;
    doc->frame_extras = nullptr;
    doc->extra_size = 0;
    doc->frame_count = 0;
    tk_strncpy_quiet(doc->name, name, sizeof doc->name);
    tk_strncpy_quiet(doc->path, name, sizeof doc->path);
    doc->file_type = type;
    err = read_into(doc, format, name, type, view, true);
    if (forced) {
        // Without its type the document can no longer find the reader of frames not yet decoded,
        // so they are all decoded now.
        for (int32_t i = 0; !err && i < doc->frame_count; ++i) err = frame_load(doc, view, i);
        if (!err) doc->file_type = -1;
    }
    if (err) {
        doc_free_frames(doc);
        std::memcpy(doc->name, kept.name, sizeof doc->name);
        std::memcpy(doc->path, kept.path, sizeof doc->path);
        doc->file_type = kept.file_type;
        doc->frames = kept.frames;
        doc->frame_extras = kept.frame_extras;
        doc->extra_size = kept.extra_size;
        doc->frame_count = kept.frame_count;
        tk_report_error(err);
        return err;
    }
    // The old frames go now, through the document's own routine.
    std::swap(doc->frames, kept.frames);
    std::swap(doc->frame_extras, kept.frame_extras);
    std::swap(doc->extra_size, kept.extra_size);
    std::swap(doc->frame_count, kept.frame_count);
    doc_free_frames(doc);
    std::swap(doc->frames, kept.frames);
    std::swap(doc->frame_extras, kept.frame_extras);
    std::swap(doc->extra_size, kept.extra_size);
    std::swap(doc->frame_count, kept.frame_count);
    if (format->load_done) format->load_done(view);
    if (hooks && hooks->refresh_views) err = hooks->refresh_views(doc);
    tk_report_error(err);
    return err;
}

tk_err load_frame_of(Document* doc, int32_t index)
{
    const FileFormat* format = find_format(doc->file_type);
    if (!format || !format->load_frame) return nullptr;
    return fmt_frame_error(doc, index, format->load_frame(doc, index));
}

tk_err load_file_event(const char* path, int32_t file_type, intptr_t, intptr_t)
{
    return load_new_document(path, file_type, nullptr, 0);
}

tk_err load_file_done_event(intptr_t) { return load_new_finish(nullptr); }
