// Copy and paste: the frame copied is kept as it was at the copy, and each clipboard format is
// written from it by the format's own writer into memory; pasted bytes are read by the format's
// own reader from memory.
#include "app/views/view_clipboard.h"

#include <cstring>

#include "app/core/document.h"
#include "app/core/longproc.h"
#include "app/formats/filetypes.h"
#include "app/formats/format.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/exchange/clipboard.h"
#include "toolkit/exchange/loadfile.h"
#include "toolkit/files/memfile.h"

namespace {

// The name under which clipboard bytes stand in for a file, for reading and writing alike.
const char clipboard_name[] = "Clipboard";

constexpr int32_t type_png = 0xB60;
constexpr int32_t type_bmp = 0x69C;
constexpr int32_t type_dib = 0x100;

// Each clipboard picture format and the file type whose reader and writer handle it, in the order
// they are offered and looked for.
struct PictureFormat {
    uint32_t clipboard;
    int32_t file_type;
    bool offered;
};
const PictureFormat picture_formats[] = {
    {OS_CF_PNG, type_png, true},
    {OS_CF_BMP, type_bmp, true},
    {OS_CF_DIB, type_dib, false},
};

int32_t file_type_of(uint32_t clipboard)
{
    for (const PictureFormat& format : picture_formats)
        if (format.clipboard == clipboard) return format.file_type;
    return -1;
}

// What a copy keeps: a document of its own, outside the document list, holding one frame that
// shares the copied frame's pixels until either is changed.
void release_copy(void* ref)
{
    auto* copy = static_cast<Document*>(ref);
    doc_free_frames(copy);
    tk_heap_free(&copy);
}

tk_err make_copy(const Document* doc, int32_t index, Document** out_copy)
{
    *out_copy = nullptr;
    const Frame& frame = doc->frames[index];
    Document* copy = nullptr;
    TK_TRY(tk_heap_alloc(&copy, sizeof(Document)));
    tk_strncpy_quiet(copy->name, doc->name, sizeof copy->name);
    copy->file_type = -1;
    int32_t added = 0;
    tk_err err = doc_add_frame(copy, &added, 0);
    if (!err) {
        Frame& kept = copy->frames[added];
        std::memcpy(kept.name, frame.name, sizeof kept.name);
        kept.bits_per_pixel = frame.bits_per_pixel;
        kept.mask_bits_per_pixel = frame.mask_bits_per_pixel;
        kept.width = frame.width;
        kept.height = frame.height;
        kept.x_res = frame.x_res;
        kept.y_res = frame.y_res;
        err = state_copy(frame.state, &kept.state);
    }
    if (err) {
        release_copy(copy);
        return err;
    }
    *out_copy = copy;
    return nullptr;
}

// Writes FORMAT of the copy REF with its format's writer into memory, and hands the bytes over.
tk_err render_copy(uint32_t format, void* ref)
{
    // A writer started while a load, save or edit lets the desktop run would share their state.
    if (lp_running()) return tk_make_error(TK_ERR_REPORTED);
    const FileFormat* writer = find_format(file_type_of(format));
    if (!writer || !writer->save) return tk_make_error(TK_ERR_UNKNOWN_FILE_TYPE);
    char* block = nullptr;
    size_t size = 0;
    tk_memsink_set(clipboard_name, &block, &size);
    tk_err err = save_frame(static_cast<Document*>(ref), 0, writer, clipboard_name, writer->file_type, false);
    void* out = nullptr;
    if (!err) err = tk_clipboard_alloc(&out, size);
    if (!err && size) std::memcpy(out, block, size);
    tk_memsink_free();
    return err;
}

// Reads LENGTH clipboard bytes at ADDRESS with the reader of the file type in CONTEXT.
struct Paste {
    View* view;
    int32_t file_type;
};

tk_err paste_picture(const void* address, size_t length, void* context)
{
    const auto* paste = static_cast<const Paste*>(context);
    tk_memsrc_set(clipboard_name, address, length);
    tk_err err = nullptr;
    if (paste->view) {
        // Reports its own error.
        if (load_into_document(clipboard_name, paste->file_type, paste->view, 1)) err = tk_make_error(TK_ERR_REPORTED);
    } else {
        err = load_new_document(clipboard_name, paste->file_type, nullptr, 1);
        if (!err) {
            // Frames come from memory, never again from a file: saving proposes no format.
            load_new_result()->file_type = -1;
            err = load_new_finish(nullptr);
        }
    }
    tk_memsrc_clear();
    return err;
}

// Opens every file of a known type named in the zero-separated LIST, each as a new document.
tk_err open_files(const void* address, size_t length, void*)
{
    const char* list = static_cast<const char*>(address);
    const char* end = list + length;
    for (const char* path = list; path < end && *path; path += std::strlen(path) + 1) {
        if (!find_format(type_from_name(path))) continue;
        bool handled = false;
        // One file that cannot be opened does not stop the others.
        tk_report_error(tk_load_file(path, 0, &handled));
    }
    return nullptr;
}

}  // namespace

tk_err view_copy(View* view)
{
    Document* doc = view->document;
    if (!doc || doc->frame_count == 0) return nullptr;
    TK_TRY(frame_load(doc, view, view->frame));
    if (!doc->frames[view->frame].state) return nullptr;
    uint32_t formats[sizeof picture_formats / sizeof picture_formats[0] + 1] = {};
    size_t count = 0;
    for (const PictureFormat& format : picture_formats) {
        const FileFormat* writer = find_format(format.file_type);
        if (format.offered && writer && writer->save) formats[count++] = format.clipboard;
    }
    Document* copy = nullptr;
    TK_TRY(make_copy(doc, view->frame, &copy));
    tk_err err = tk_clipboard_offer(formats, render_copy, release_copy, 0, copy);
    if (err) release_copy(copy);
    return err;
}

tk_err view_paste(View* view)
{
    for (const PictureFormat& format : picture_formats) {
        if (!find_format(format.file_type) || !tk_clipboard_holds(format.clipboard)) continue;
        Paste paste{view, format.file_type};
        bool found = false;
        tk_err err = tk_clipboard_read(format.clipboard, paste_picture, &paste, &found);
        // The first picture format there decides: a damaged PNG is not read again some other way.
        if (found) return err;
    }
    return tk_clipboard_read(OS_CF_FILES, open_files, nullptr);
}

tk_err view_clipboard_init() { return tk_clipboard_init(0); }
