// Assembling a scanned image strip by strip (chunky or planar rows, 1-bit rows bit-reversed), and
// handing the complete image to the document as one edit.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/acquire/scan_internal.h"
#include "app/core/appmsg.h"
#include "app/core/edit.h"
#include "app/image/palette.h"
#include "app/views/view.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/broadcast.h"

namespace {

// Rows of an image of unknown length are gathered in memory up to this many bytes.
constexpr size_t grown_limit = size_t{1} << 31;

uint8_t reversed(uint8_t byte)
{
    byte = static_cast<uint8_t>((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
    byte = static_cast<uint8_t>((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
    return static_cast<uint8_t>((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

bool depth_allowed(int32_t bits, bool planar)
{
    if (planar) return bits == 24;
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 24;
}

// Copies one chunky source row into an image row of ROW_BYTES pixel bytes (the smaller of the two
// lengths); 1-bit rows have each byte bit-reversed, and bits beyond the width are cleared.
void put_chunky(uint8_t* out, const uint8_t* in, uint32_t bytes_per_row)
{
    size_t count = static_cast<size_t>(std::min<int64_t>(bytes_per_row, scan.row_bytes));
    if (scan.bits_per_pixel == 1) {
        for (size_t i = 0; i < count; ++i) out[i] = reversed(in[i]);
        int32_t spare = static_cast<int32_t>(scan.row_bytes * 8 - scan.width);
        if (count == static_cast<size_t>(scan.row_bytes) && spare > 0)
            out[count - 1] &= static_cast<uint8_t>(0xFF >> spare);
    } else {
        std::memcpy(out, in, count);
    }
}

tk_err make_state(int32_t height, FrameState** out_state)
{
    TK_TRY(state_create(scan.width, height, scan.bits_per_pixel, out_state));
    Image* image = (*out_state)->image;
    image->x_res = scan.x_dpi;
    image->y_res = scan.y_dpi;
    image->transform[4] = scan.left;
    image->transform[5] = scan.top;
    if (scan.bits_per_pixel <= 8) {
        palette_set_default(image);
        if (scan.palette_count > 0) {
            int32_t count = std::min(scan.palette_count, 1 << scan.bits_per_pixel);
            std::memcpy(image->palette, scan.palette, sizeof(uint32_t) * static_cast<size_t>(count));
            image->palette_size = 1 << scan.bits_per_pixel;
        }
    }
    return nullptr;
}

tk_err put_rows(const uint8_t* buffer, uint32_t bytes_per_row, uint32_t rows)
{
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* in = buffer + static_cast<size_t>(r) * bytes_per_row;
        if (scan.height < 1) {
            // The length is not known: the rows are gathered until the last strip.
            if (scan.grown.size() + static_cast<size_t>(scan.row_bytes) > grown_limit)
                return tk_make_error(TK_ERR_NO_MEMORY);
            size_t at = scan.grown.size();
            try {
                scan.grown.resize(at + static_cast<size_t>(scan.row_bytes));
            } catch (const std::bad_alloc&) {
                return tk_make_error(TK_ERR_NO_MEMORY);
            }
            put_chunky(scan.grown.data() + at, in, bytes_per_row);
            ++scan.row;
            continue;
        }
        if (scan.planar) {
            if (scan.row >= scan.height) {
                scan.plane++;
                scan.row = 0;
            }
            if (scan.plane >= 3) return tk_make_error(ACQ_ERR_PLANES);
        } else if (scan.row >= scan.height) {
            return tk_make_error(ACQ_ERR_TOO_MANY_ROWS);
        }
        uint8_t* out = nullptr;
        TK_TRY(image_row_write(scan.work->image, scan.row, &out));
        if (scan.planar) {
            uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(scan.width), bytes_per_row);
            for (uint32_t x = 0; x < count; ++x) out[3 * x + static_cast<uint32_t>(scan.plane)] = in[x];
        } else {
            put_chunky(out, in, bytes_per_row);
        }
        ++scan.row;
    }
    return nullptr;
}

// The complete image, with every row sent: made into a state when its length was not known.
tk_err complete_state(FrameState** out_state)
{
    if (scan.height < 1) {
        int32_t height = scan.row;
        if (height < 1) return tk_make_error(ACQ_ERR_SHORT);
        TK_TRY(make_state(height, out_state));
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* out = nullptr;
            TK_TRY(image_row_write((*out_state)->image, y, &out));
            std::memcpy(out, scan.grown.data() + static_cast<size_t>(y) * static_cast<size_t>(scan.row_bytes),
                        static_cast<size_t>(scan.row_bytes));
        }
        std::vector<uint8_t>().swap(scan.grown);
        return nullptr;
    }
    bool all_rows = scan.planar ? scan.plane == 2 && scan.row == scan.height : scan.row == scan.height;
    if (!all_rows) return tk_make_error(ACQ_ERR_SHORT);
    *out_state = scan.work;
    scan.work = nullptr;
    return nullptr;
}

// edit_frame's working state is replaced wholesale by the scanned one.
tk_err take_scanned(void* context, FrameState*, FrameState* work)
{
    auto* scanned = static_cast<FrameState*>(context);
    std::swap(work->image, scanned->image);
    std::swap(work->mask, scanned->mask);
    return nullptr;
}

void describe(Frame* frame, const Image* image)
{
    scan_frame_text(image->width, image->height, image->bits_per_pixel, frame->name, sizeof frame->name, nullptr, 0);
    char info[256];
    scan_frame_text(image->width, image->height, image->bits_per_pixel, nullptr, 0, info, sizeof info);
    frame_set_info(frame, info);
    frame->bits_per_pixel = image->bits_per_pixel;
    frame->mask_bits_per_pixel = 0;
    frame->width = image->width;
    frame->height = image->height;
    frame->x_res = image->x_res;
    frame->y_res = image->y_res;
}

// The views of DOC that show frame INDEX take in the new picture: extent, scale and display.
tk_err refresh_views(Document* doc, int32_t index)
{
    tk_err first = nullptr;
    for (View* view = doc->views; view; view = view->next) {
        if (view->frame != index) continue;
        tk_err err = view_zoom_changed(view);
        if (!err) err = view_redraw(view);
        if (!first) first = err;
    }
    return first;
}

// A frame that goes out of memory could be read again from the document's file only if it came
// from there: before a scanned frame joins the file's frames, every frame is decoded, and the
// document no longer reads frames from its file.
tk_err keep_frames_in_memory(Document* doc)
{
    if (doc->file_type == -1) return nullptr;
    for (int32_t i = 0; i < doc->frame_count; ++i) TK_TRY(frame_load(doc, scan.view, i));
    doc->file_type = -1;
    return nullptr;
}

// Appends a frame holding STATE (which it takes over: on failure STATE is destroyed).
tk_err add_frame(Document* doc, FrameState* state, int32_t* out_index)
{
    int32_t index = 0;
    tk_err err = keep_frames_in_memory(doc);
    if (!err) err = doc_add_frame(doc, &index, 0);
    if (err) {
        state_destroy(&state);
        return err;
    }
    doc->frames[index].state = state;
    describe(&doc->frames[index], state->image);
    *out_index = index;
    return nullptr;
}

// The first image of the session takes the view's current frame (an undoable edit), or becomes
// the document's first frame; later images become frames of their own.
tk_err commit(FrameState* state)
{
    Document* doc = scan.doc;
    View* view = scan.view;
    if (!doc) {
        state_destroy(&state);
        return nullptr;
    }
    if (scan.images_done > 0 || doc->frame_count == 0) {
        int32_t added = 0;
        TK_TRY(add_frame(doc, state, &added));
        scan.images_done++;
        if (doc->frame_count == 1 && view) {
            view->frame = added;
            TK_TRY(refresh_views(doc, added));
        }
        return tk_broadcast(APPMSG_FRAME_CHANGED, view, 0);
    }
    int32_t index = view ? doc_view_frame(view) : 0;
    tk_err err = frame_load(doc, view, index);
    if (err) {
        state_destroy(&state);
        return err;
    }
    Frame* frame = &doc->frames[index];
    if (!frame->state) {
        frame->state = state;
        describe(frame, state->image);
        scan.images_done++;
        TK_TRY(refresh_views(doc, index));
        return tk_broadcast(APPMSG_FRAME_CHANGED, view, 0);
    }
    // The old picture becomes the undo step; the views showing the frame are rebuilt and the
    // change is broadcast by the edit.
    EditGeometry geometry{state->image->width, state->image->height, state->image->bits_per_pixel, 0};
    err = edit_frame(doc, index, view, &geometry, take_scanned, state);
    state_destroy(&state);
    TK_TRY(err);
    describe(frame, frame->state->image);
    scan.images_done++;
    return refresh_views(doc, index);
}

}  // namespace

void scan_frame_text(int32_t width, int32_t height, int32_t bits_per_pixel, char* out_name, size_t name_size,
                     char* out_info, size_t info_size)
{
    if (out_name && name_size) {
        tk_strncpy_quiet(out_name, tk_msg_lookup("SCANNAME"), name_size);
    }
    if (out_info && info_size) {
        char size_line[128];
        std::snprintf(size_line, sizeof size_line, tk_msg_lookup("SCANSIZE"), width, height, bits_per_pixel);
        std::snprintf(out_info, info_size, "%s\n%s", tk_msg_lookup("SCANINFO"), size_line);
    }
}

void scan_drop_image()
{
    state_destroy(&scan.work);
    std::vector<uint8_t>().swap(scan.grown);
    scan.receiving = false;
}

tk_err scan_begin_image(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t x_dpi, int32_t y_dpi,
                        int32_t planar)
{
    scan_drop_image();
    if (width < 1) return tk_make_error(ACQ_ERR_NO_SIZE);
    if (!depth_allowed(bits_per_pixel, planar != 0)) return tk_make_error_f(ACQ_ERR_DEPTH, bits_per_pixel);
    if (planar && height < 1) return tk_make_error(ACQ_ERR_PLANAR_LENGTH);
    int32_t pixel_bits = planar ? 8 : bits_per_pixel;
    int64_t row_bytes = (static_cast<int64_t>(width) * pixel_bits + 7) / 8;
    if (planar) row_bytes = static_cast<int64_t>(width) * 3;
    if (row_bytes > INT32_MAX / 2) return tk_make_error(TK_ERR_NO_MEMORY);
    scan.width = width;
    scan.height = height < 1 ? 0 : height;
    scan.bits_per_pixel = bits_per_pixel;
    scan.planar = planar != 0;
    scan.x_dpi = x_dpi;
    scan.y_dpi = y_dpi;
    scan.left = scan.request.frame_left;
    scan.top = scan.request.frame_top;
    scan.row = 0;
    scan.plane = 0;
    scan.row_bytes = row_bytes;
    scan.palette_count = 0;
    if (scan.height > 0) TK_TRY(make_state(scan.height, &scan.work));
    scan.receiving = true;
    return nullptr;
}

tk_err scan_palette(const uint32_t* words, int32_t count)
{
    if (count < 0 || count > 256) return tk_make_error_f(ACQ_ERR_PALETTE, count);
    std::memcpy(scan.palette, words, sizeof(uint32_t) * static_cast<size_t>(count));
    scan.palette_count = count;
    if (scan.work && scan.bits_per_pixel <= 8) {
        Image* image = scan.work->image;
        int32_t used = std::min(count, 1 << scan.bits_per_pixel);
        std::memcpy(image->palette, words, sizeof(uint32_t) * static_cast<size_t>(used));
        image->palette_size = 1 << scan.bits_per_pixel;
    }
    return nullptr;
}

tk_err scan_transfer_event(uint32_t, int32_t kind, uint32_t bytes_per_row, uint32_t rows)
{
    if (kind == TWAIN_CANCELLED || kind == TWAIN_FAILED) {
        scan_drop_image();
        return nullptr;
    }
    // Strips of an image that was never begun go nowhere.
    if (!scan.receiving) return nullptr;
    tk_err err = rows ? put_rows(scan.request.buffer, bytes_per_row, rows) : nullptr;
    if (!err && kind == TWAIN_LAST_STRIP) {
        FrameState* state = nullptr;
        err = complete_state(&state);
        scan.receiving = false;
        if (!err) err = commit(state);
        scan_drop_image();
    }
    if (err) scan_drop_image();
    return err;
}
