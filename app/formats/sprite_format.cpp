// The sprite file format: its record, configuration section, loading, frames on demand and saving.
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
#include "app/formats/sprite_modes.h"
#include "app/views/options.h"
#include "toolkit/events/handlers.h"

namespace {

// Bytes of buffer given to each stream this format opens, for loading a file, decoding a frame on
// demand or saving.
constexpr int64_t stream_buffer = 65536;
// sprite_init passes this to sprite_modes_load; a missing file leaves only the built-in mode
// table, so lookups still work without it.
constexpr const char* modes_file = "<HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\>/modes.txt";

// Bit set of the associated extensions: replaced from assoc_read whenever the choices are loaded,
// and changed in place by the options pane, which is given its address.
int32_t association_mask = 0;

// Only query 1 gets the mask; every other query answers 0.
int32_t sprite_associations(int32_t what) { return what == 1 ? association_mask : 0; }

tk_err sprite_options(os_hwnd parent) { return options_sprite_open(parent, &association_mask); }

// Reads the area's first three words (the sprite count, then the offset of the first sprite), then
// walks the sprites, adding one frame per header. Only the first sprite is decoded now;
// sprite_load_frame decodes the others when they are shown. The stream is closed on every path
// once opened, with the first error passed to the close.
tk_err sprite_load(const char* path, int32_t, View*, int32_t)
{
    Document* doc = load_document();
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(path, stream_buffer, &stream, &length));
    uint32_t area[3] = {0, 0, 0};
    tk_err err = nullptr;
    for (uint32_t& word : area)
        if (!err) err = tk_stream_read_word(&stream, &word);
    // The stored offsets count the area's size word, which files leave out.
    int64_t position = int64_t{area[1]} - 4;
    // An area that claims no sprites is refused rather than producing an empty document.
    if (!err && area[0] == 0) err = tk_make_error(FMT_ERR_NO_IMAGES);
    // A stored offset of 16 gives position 12, just past the three area words; anything smaller
    // would make the first header overlap them.
    if (!err && position < 12) err = fmt_corrupt();
    for (uint32_t i = 0; !err && i < area[0]; ++i) {
        SpriteHeader header;
        int32_t index = 0;
        err = tk_stream_seek(&stream, position);
        if (!err) err = sprite_header_read(&stream, &header);
        // The frame keeps POSITION so that a later decode can seek straight back to this header.
        if (!err) err = sprite_frame_add(doc, position, header, &index);
        if (!err && i == 0) {
            // A first sprite that cannot be decoded ends the load only when it is the only one: any
            // other is reported (with its name) when it is shown, and the rest can still be seen.
            tk_err decode_err = sprite_frame_decode(doc, index, &stream, length);
            if (decode_err && area[0] == 1) err = fmt_frame_error(doc, index, decode_err);
        }
        // Each sprite is at least a header long, so the walk always moves on through the file.
        if (!err && i + 1 < area[0] && header.next < SPRITE_HEADER_SIZE) err = fmt_corrupt();
        // The last sprite's next word is not checked, since nothing is read after it.
        position += header.next;
    }
    return tk_stream_close(&stream, err);
}

// Reopens the file at the document's path for each request and decodes the sprite at the offset
// sprite_load recorded for that frame.
tk_err sprite_load_frame(Document* doc, int32_t index)
{
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(doc->path, stream_buffer, &stream, &length));
    return tk_stream_close(&stream, sprite_frame_decode(doc, index, &stream, length));
}

// Writer called inside save_frame (error outside a save): writes the prepared frame as a
// one-sprite area named after the frame. PATH may be a temporary name beside the real target.
tk_err sprite_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    Frame* frame = nullptr;
    TK_TRY(save_frame_state(&state, &frame));
    tk_stream stream;
    TK_TRY(tk_stream_open(path, "w", stream_buffer, &stream));
    return tk_stream_close(&stream, sprite_write(&stream, state->image, state->mask, frame->name, false));
}

const FileFormat sprite_format = {
    .file_type = 0xFF9,
    .load = sprite_load,
    .short_name_token = "{SPRITE}",
    .long_name_token = "{SPRITE}",
    .save = sprite_save,
    .open_options = sprite_options,
    .associations = sprite_associations,
    .load_frame = sprite_load_frame,
    .extensions = "spr\0ff9\0",
    .filter_text = "RISC OS/Acorn Sprite (*.spr)",
};

const CfgKey sprite_keys[] = {
    cfg_int("Sq1bpp", &sprite_settings.square_modes[0]), cfg_int("Sq2bpp", &sprite_settings.square_modes[1]),
    cfg_int("Sq4bpp", &sprite_settings.square_modes[2]), cfg_int("Sq8bpp", &sprite_settings.square_modes[3]),
    cfg_int("Rc1bpp", &sprite_settings.rect_modes[0]),   cfg_int("Rc2bpp", &sprite_settings.rect_modes[1]),
    cfg_int("Rc4bpp", &sprite_settings.rect_modes[2]),   cfg_int("Rc8bpp", &sprite_settings.rect_modes[3]),
    cfg_int("DeepSprites", &sprite_settings.deep_sprites), cfg_int("NewFormat", &sprite_settings.new_format),
    cfg_end(),
};
// The keys above are bound to this section by cfg_register in sprite_init.
CfgSection sprite_section = {"Sprite", nullptr, nullptr};

// Runs on the choices-loaded message, so the association mask follows what assoc_read reports for
// this format.
tk_err sprite_choices_loaded(int32_t, void*, void*, intptr_t)
{
    association_mask = assoc_read(&sprite_format);
    return nullptr;
}

}  // namespace

tk_err sprite_frame_add(Document* doc, int64_t position, const SpriteHeader& header, int32_t* out_index)
{
    char name[FRAME_NAME_SIZE];
    fmt_latin1_to_utf8(header.name, name, sizeof name);
    TK_TRY(fmt_add_frame(doc, name, position, out_index));
    // A sprite in a mode nobody knows keeps an empty geometry; decoding it reports the mode.
    SpriteLayout layout;
    // A layout error is not passed on, so a sprite in an unknown mode still becomes a frame; its
    // geometry stays as fmt_add_frame left it, and the error shows up when the frame is decoded.
    if (sprite_layout(header, &layout)) return nullptr;
    Frame* frame = &doc->frames[*out_index];
    frame->width = layout.width;
    frame->height = layout.height;
    frame->bits_per_pixel = layout.bits_per_pixel;
    frame->mask_bits_per_pixel = layout.frame_mask_bits;
    frame->x_res = layout.x_res;
    frame->y_res = layout.y_res;
    return nullptr;
}

tk_err sprite_frame_decode(Document* doc, int32_t index, tk_stream* stream, int64_t length)
{
    FrameState* state = nullptr;
    InfoText info{};
    tk_err err = sprite_decode(stream, doc->frames[index].file_offset, length, &state, &info);
    // INFO then holds the lines describe took from the header alone, so the failed frame still has
    // its information text.
    if (err) return fmt_frame_failed(doc, index, info, err);
    return fmt_frame_set_state(doc, index, state, info);
}

// Registers the format, its keys and its handler first; the mode list is read last, so an error
// from it is returned only after the rest is already in place.
tk_err sprite_init()
{
    TK_TRY(register_format(&sprite_format));
    cfg_register(sprite_keys, &sprite_section);
    TK_TRY(tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, sprite_choices_loaded));
    return sprite_modes_load(modes_file);
}

void sprite_settings_reset() { sprite_settings = SPRITE_DEFAULTS; }
