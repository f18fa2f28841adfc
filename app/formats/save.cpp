// Saving a frame through a format's writer, and every frame of a document into a directory.
#include "app/formats/save.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/document.h"
#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "platform/os_file.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/files/files.h"
#include "toolkit/files/memfile.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/sys_file.h"
#include "toolkit/startup.h"

namespace {

// The frame being saved.
struct SaveSource {
    Document* doc;
    int32_t frame;
    const char* target;  // the path the user named
} source;

// Runs FORMAT's writer on the frame with SOURCE set for its length.
tk_err run_writer(Document* doc, int32_t frame, const FileFormat* format, const char* path, int32_t type, bool forced,
                  const char* target)
{
    source = {doc, frame, target};
    lp_begin(forced, 100);
    tk_err err = tk_no_throw([&] { return format->save(path, type); });
    lp_end();
    source = {};
    return err;
}

// A frame name as a file name: nothing in it may climb out of the directory or name another one.
void file_name_of(const char* frame_name, char* out, size_t capacity)
{
    tk_strncpy_quiet(out, frame_name, capacity);
    for (char* at = out; *at; ++at)
        if (*at == '/' || *at == '\\' || static_cast<unsigned char>(*at) < 32) *at = '_';
    if (out[0] == '.' || out[0] == '\0') {
        // "", "." and ".." and hidden names are given a visible start.
        char copy[256];
        tk_strncpy_quiet(copy, out, sizeof copy);
        std::snprintf(out, capacity, "_%s", copy);
    }
}

// Puts TARGET in place of every mention of TEMPORARY in the text of the kept error ERR, so that a
// failure to create or write the temporary file is told of the file the user named.
void name_target(tk_error_block* err, const char* temporary, const char* target)
{
    const size_t temporary_length = std::strlen(temporary);
    if (!temporary_length) return;
    std::string text = err->text;
    for (size_t at = text.find(temporary); at != std::string::npos; at = text.find(temporary, at + std::strlen(target)))
        text.replace(at, temporary_length, target);
    tk_strncpy_quiet(err->text, text.c_str(), sizeof err->text);
}

// The document is about to write over the file it reads frames from: every frame is read now and
// the document reads no more from that file, so all of them stay in memory while it is open. A
// frame that cannot be read stops the save.
tk_err keep_frames_in_memory(Document* doc)
{
    for (int32_t i = 0; i < doc->frame_count; ++i) TK_TRY(frame_load(doc, current_view, i));
    doc->file_type = -1;
    return nullptr;
}

// Whether the frames of DOC can be read from its file again once they leave memory.
bool frames_reload(const Document* doc)
{
    const FileFormat* format = find_format(doc->file_type);
    return format && format->load_frame;
}

}  // namespace

bool save_replaces_source(const Document* doc, const char* path)
{
    return doc && doc->frame_count > 1 && os_file_same(path, doc->path);
}

tk_err save_frame_state(FrameState** out_state, Frame** out_frame)
{
    Document* doc = source.doc;
    if (!doc || source.frame < 0 || source.frame >= doc->frame_count) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    TK_TRY(frame_load(doc, current_view, source.frame));
    Frame* frame = &doc->frames[source.frame];
    if (!frame->state || !frame->state->image) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    *out_state = frame->state;
    if (out_frame) *out_frame = frame;
    return nullptr;
}

const char* save_target_path() { return source.target; }

tk_err save_frame(Document* doc, int32_t frame, const FileFormat* format, const char* path, int32_t type,
                  bool update_document)
{
    if (!format->save) return nullptr;
    if (tk_memsink_serves(path)) return run_writer(doc, frame, format, path, type, true, path);
    const bool replaces_source = save_replaces_source(doc, path);
    if (replaces_source) TK_TRY(keep_frames_in_memory(doc));
    char temporary[1024];
    TK_TRY(tk_snprintf(sizeof temporary, nullptr, temporary, "%s.%d.qxtmp", path, tk_process_id()));
    tk_err err = run_writer(doc, frame, format, temporary, type, false, path);
    if (!err) err = tk_sys_move_file(temporary, path);
    if (err) {
        // Deleting the temporary file makes errors of its own (none when there is nothing to
        // delete): the writer's is kept, and told with the name the user gave.
        static tk_error_block kept;
        err = tk_error_keep(&kept, nullptr, err);
        tk_delete(temporary);
        name_target(&kept, temporary, path);
        return err;
    }
    if (update_document) {
        tk_strncpy_quiet(doc->name, path, sizeof doc->name);
        // The file now holds this frame alone: the others are kept only in the document.
        if (replaces_source) {
            doc->modified = 1;
            doc_retitle(doc);
        } else {
            doc_mark_saved(doc);
        }
    }
    return nullptr;
}

tk_err save_frames(Document* doc, const FileFormat* format, const char* directory, int32_t type)
{
    TK_TRY(tk_dir_ensure(directory));
    const char* extension = format_extension(format, 0);
    bool failed = false;
    for (int32_t i = 0; i < doc->frame_count; ++i) {
        bool was_loaded = doc->frames[i].state != nullptr;
        char leaf[FRAME_NAME_SIZE + 8];
        file_name_of(doc->frames[i].name, leaf, sizeof leaf);
        char path[1024];
        tk_err err = extension ? tk_snprintf(sizeof path, nullptr, path, "%s/%s.%s", directory, leaf, extension)
                               : tk_snprintf(sizeof path, nullptr, path, "%s/%s", directory, leaf);
        if (!err) err = save_frame(doc, i, format, path, type, false);
        // Frames decoded only to be saved are let go again, as a view moving on would.
        if (!was_loaded && frames_reload(doc)) frame_unload(doc, nullptr, i);
        if (err) {
            tk_report_error(err);
            failed = true;
        }
    }
    return failed ? tk_make_error(TK_ERR_REPORTED) : nullptr;
}
