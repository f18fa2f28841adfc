// The Draw format: its record, walking the objects of a Draw file for sprites, and saving.
#include "app/formats/draw.h"

#include <cstring>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/assoc.h"
#include "app/formats/codec.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "app/formats/sprite.h"
#include "app/formats/sprite_format.h"
#include "toolkit/events/handlers.h"

// Checks a file's "Draw" tag, then walks its top-level objects from the end of the 40-byte file
// header, each object's size taking the walk to the next. Each sprite or transformed sprite object
// becomes a frame whose resolution comes from its pixels spread over the object's bounding box.
// Only the first such sprite is decoded during the load; the rest are left for draw_load_frame,
// which reopens the document's path for each one. Saving writes the current frame through
// sprite_write, and draw_init registers the format and a handler that refills
// draw_association_mask once the choices are loaded.
int32_t draw_association_mask = 0;

namespace {

constexpr int64_t stream_buffer = 65536;
constexpr int64_t file_header_size = 40;
constexpr int64_t object_header_size = 24;  // type, size, bounding box
// The transformation matrix a transformed sprite object holds between its object header and its
// sprite.
constexpr int64_t matrix_size = 24;
constexpr uint32_t object_sprite = 5;
constexpr uint32_t object_transformed_sprite = 13;

struct DrawObject {
    uint32_t type;
    uint32_t size;
    int32_t box[4];  // x0, y0, x1, y1
};

tk_err read_object_header(tk_stream* stream, DrawObject* object)
{
    TK_TRY(tk_stream_read_word(stream, &object->type));
    TK_TRY(tk_stream_read_word(stream, &object->size));
    for (int32_t& edge : object->box) {
        uint32_t word = 0;
        TK_TRY(tk_stream_read_word(stream, &word));
        edge = static_cast<int32_t>(word);
    }
    return nullptr;
}

// Adds a frame for the sprite object OBJECT at POSITION, its resolution from the object's box.
tk_err add_sprite_frame(Document* doc, tk_stream* stream, int64_t position, const DrawObject& object, int32_t* out_index)
{
    // Example: a transformed sprite object at 200 has its sprite at 200 + 24 + 24 = 248, a plain
    // one at 224.
    int64_t sprite_at = position + object_header_size + (object.type == object_transformed_sprite ? matrix_size : 0);
    // The sprite header must end within the object, so a short object cannot send the read into
    // the next one.
    if (sprite_at + SPRITE_HEADER_SIZE > position + object.size) return fmt_corrupt();
    SpriteHeader header;
    TK_TRY(tk_stream_seek(stream, sprite_at));
    TK_TRY(sprite_header_read(stream, &header));
    TK_TRY(sprite_frame_add(doc, sprite_at, header, out_index));
    Frame* frame = &doc->frames[*out_index];
    // The resolution from the sprite header is the fallback for an empty or reversed box or an
    // out-of-range result.
    frame->x_res = draw_box_resolution(frame->width, object.box[0], object.box[2], frame->x_res);
    frame->y_res = draw_box_resolution(frame->height, object.box[1], object.box[3], frame->y_res);
    return nullptr;
}

// Decodes the sprite of frame INDEX; the picture keeps the resolution its box gave the frame.
tk_err decode_frame(Document* doc, int32_t index, tk_stream* stream, int64_t length)
{
    // Read before decoding: these are the box-derived values, which replace the resolution the
    // decoded image carries.
    const int32_t x_res = doc->frames[index].x_res, y_res = doc->frames[index].y_res;
    FrameState* state = nullptr;
    InfoText info{};
    tk_err err = sprite_decode(stream, doc->frames[index].file_offset, length, &state, &info);
    if (err) return fmt_frame_failed(doc, index, info, err);
    if (x_res > 0 && y_res > 0) {
        state->image->x_res = x_res;
        state->image->y_res = y_res;
    }
    return fmt_frame_set_state(doc, index, state, info);
}

tk_err walk_objects(Document* doc, tk_stream* stream, int64_t length)
{
    char magic[4];
    TK_TRY(tk_stream_read_all(stream, magic, sizeof magic));
    if (std::memcmp(magic, "Draw", 4) != 0) return tk_make_error(FMT_ERR_NOT_TYPE);
    TK_TRY(fmt_check_within(0, file_header_size, length));
    tk_err first_error = nullptr;
    int32_t sprites = 0;
    // Every object is at least a header long and whole words, so the walk always moves on and
    // stays in step with the file.
    for (int64_t position = file_header_size; length - position >= 4;) {
        DrawObject object;
        TK_TRY(tk_stream_seek(stream, position));
        TK_TRY(read_object_header(stream, &object));
        // Example: a size of 20 is below the 24-byte header, 30 is not whole words, and a size
        // beyond the bytes left runs past the file; each is corruption.
        if (object.size < object_header_size || object.size % 4 != 0 || object.size > length - position)
            return fmt_corrupt();
        // Only the low byte of the type word picks the kind, and that low byte is what the frame's
        // object keeps.
        const uint32_t type = object.type & 0xFF;
        if (type == object_sprite || type == object_transformed_sprite) {
            object.type = type;
            int32_t index = 0;
            TK_TRY(add_sprite_frame(doc, stream, position, object, &index));
            // Only the first sprite is decoded now; its error is kept rather than returned, so the
            // walk still adds the frames that follow.
            if (sprites++ == 0) first_error = decode_frame(doc, index, stream, length);
        }
        position += object.size;
    }
    if (sprites == 0) return tk_make_error(FMT_ERR_NO_IMAGES);
    // A first sprite that cannot be decoded ends the load only when it is the only one.
    if (first_error && sprites == 1) return fmt_frame_error(doc, 0, first_error);
    return nullptr;
}

tk_err draw_load(const char* path, int32_t, View*, int32_t)
{
    Document* doc = load_document();
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(path, stream_buffer, &stream, &length));
    // The stream is closed whatever the walk returned, with the walk's result handed to the close.
    return tk_stream_close(&stream, walk_objects(doc, &stream, length));
}

tk_err draw_load_frame(Document* doc, int32_t index)
{
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(doc->path, stream_buffer, &stream, &length));
    return tk_stream_close(&stream, decode_frame(doc, index, &stream, length));
}

tk_err draw_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    Frame* frame = nullptr;
    TK_TRY(save_frame_state(&state, &frame));
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) {
        return tk_no_throw([&] { return sprite_write(stream, state->image, state->mask, frame->name, true); });
    });
}

// Only query 1 gets the mask; any other gives no associations.
int32_t draw_associations(int32_t what) { return what == 1 ? draw_association_mask : 0; }

const FileFormat draw_format = {
    .file_type = 0xAFF,
    .load = draw_load,
    .short_name_token = "{DRAW}",
    .long_name_token = "{DRAWF}",
    .save = draw_save,
    .associations = draw_associations,
    .load_frame = draw_load_frame,
    .extensions = "aff\0" "drw\0",
    .filter_text = "RISC OS/Acorn Draw File (*.aff)",
};

const CfgKey draw_keys[] = {cfg_end()};
CfgSection draw_section = {"Draw", nullptr, nullptr};

tk_err draw_choices_loaded(int32_t, void*, void*, intptr_t)
{
    draw_association_mask = assoc_read(&draw_format);
    return nullptr;
}

}  // namespace

int32_t draw_box_resolution(int32_t length, int32_t low, int32_t high, int32_t fallback)
{
    // The span is taken in 64 bits, since high - low of two 32-bit coordinates can overflow 32
    // bits.
    const int64_t span = int64_t{high} - low;
    if (span <= 0 || length <= 0) return fallback;
    // Example: 90 pixels across a box 46080 units wide give 90 x 46080 / 46080 = 90 dpi; 1 pixel
    // across 92160 units gives 0, which falls back.
    const int64_t res = int64_t{length} * DRAW_UNITS_PER_INCH / span;
    return res < 1 || res > INT32_MAX ? fallback : static_cast<int32_t>(res);
}

tk_err draw_init()
{
    TK_TRY(register_format(&draw_format));
    cfg_register(draw_keys, &draw_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, draw_choices_loaded);
}
