// The Clear format: its record, configuration section, reader and writer.
#include "app/formats/clear.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/longproc.h"
#include "app/formats/assoc.h"
#include "app/formats/codec.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/rgb_rows.h"
#include "app/formats/save.h"
#include "app/image/palette.h"
#include "toolkit/events/handlers.h"

// Filled from the "Clear" configuration keys and clamped with CLEAR_DEFAULTS once choices are
// loaded. Every load reads with these values.
DefaultRes clear_settings = CLEAR_DEFAULTS;
// Set from the saved associations when choices are loaded, and reported only for query 1.
int32_t clear_association_mask = 0;

namespace {

// 64 KiB, the buffer size for both load and save streams.
constexpr int64_t stream_buffer = 1 << 16;
// Longer creator names are read up to their terminating zero, but only the first 255 characters
// are kept, so buffers need creator_kept + 1 bytes.
constexpr size_t creator_kept = 255;
constexpr uint32_t deepest = 32;
// Written with its terminating zero, which is what read_creator stops at.
constexpr char creator_name[] = "Quorix";

// The depth of the image in memory for a file's palette depth (1 to 8).
int32_t memory_depth(int32_t depth)
{
    // Depths 1 and 2 stay as they are, 3 and 4 give 4, and 5 to 8 give 8.
    if (depth <= 2) return depth;
    return depth <= 4 ? 4 : 8;
}

tk_err read_creator(tk_stream* stream, char* creator)
{
    size_t kept = 0;
    for (;;) {
        int byte = -1;
        TK_TRY(tk_stream_getc(stream, &byte));
        // A stream that ends before the terminating zero is treated as a corrupt file.
        if (byte < 0) return fmt_corrupt();
        if (byte == 0) break;
        if (kept < creator_kept) creator[kept++] = static_cast<char>(byte);
    }
    creator[kept] = '\0';
    return nullptr;
}

tk_err read_pixels(tk_stream* stream, int32_t depth, Image* image)
{
    const bool palette = depth <= 8;
    const int32_t width = image->width;
    std::vector<uint8_t> line(static_cast<size_t>(width) * (palette ? 1 : 3));
    // Palette indices are cut to the file's depth. Depth 5 gives mask 0x1F, so a stored 200
    // becomes 8 and stays within the 32-entry palette.
    const uint32_t value_mask = palette ? (1u << depth) - 1 : 0;
    for (int32_t y = 0; y < image->height; ++y) {
        TK_TRY(tk_stream_read_all(stream, line.data(), line.size()));
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        if (!palette) {
            // Three-byte pixels are copied into the 24-bit row unchanged.
            std::copy(line.begin(), line.end(), row);
            lp_progress(y + 1, image->height);
            continue;
        }
        for (int32_t x = 0; x < width; ++x)
            fmt_pixel_put(row, image->bits_per_pixel, x, line[static_cast<size_t>(x)] & value_mask);
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

tk_err read_clear(tk_stream* stream, const DefaultRes& res, FrameState** out_state, InfoText* out_info)
{
    info_clear(out_info);
    int64_t length = 0;
    // The total length is taken first so that the palette and pixel sizes can be checked against
    // it before the frame is created.
    TK_TRY(tk_stream_length(stream, &length));
    char creator[creator_kept + 1];
    TK_TRY(read_creator(stream, creator));
    uint32_t version = 0, width = 0, height = 0, depth = 0;
    TK_TRY(tk_stream_read_word(stream, &version));
    TK_TRY(tk_stream_read_word(stream, &width));
    TK_TRY(tk_stream_read_word(stream, &height));
    TK_TRY(tk_stream_read_word(stream, &depth));
    if (width < 1 || width > INT32_MAX || height < 1 || height > INT32_MAX || depth < 1 || depth > deepest)
        return fmt_corrupt();
    const bool palette = depth <= 8;
    int64_t start = 0;
    TK_TRY(tk_stream_tell(stream, &start));
    const int64_t palette_bytes = palette ? 3 * (int64_t{1} << depth) : 0;
    TK_TRY(fmt_check_within(start, palette_bytes, length));
    // Each row holds one byte per pixel for palette depths and three otherwise, whatever the
    // depth. The product is formed in 64 bits, and sizes past the end of the file are rejected.
    TK_TRY(fmt_check_rows_within(start + palette_bytes, int64_t{width} * (palette ? 1 : 3), height, length));
    const int32_t bits = palette ? memory_depth(static_cast<int32_t>(depth)) : 24;
    // The version is in hundredths, so 124 reads as 1.24.
    info_add(out_info, "Clear file - %u.%u\n", version / 100, version % 100);
    info_add(out_info, "\"%s\"\n", creator);
    info_add(out_info, "%u x %u pixels %d bpp", width, height, bits);

    FrameState* state = nullptr;
    TK_TRY(state_create(static_cast<int32_t>(width), static_cast<int32_t>(height), bits, &state));
    Image* image = state->image;
    image->x_res = res.x_res;
    image->y_res = res.y_res;
    tk_err err = nullptr;
    if (palette) {
        // All 2^depth entries are read, so a depth 3 file fills 8 entries of a 4-bit image's
        // palette.
        image->palette_size = 1 << depth;
        for (int32_t i = 0; !err && i < image->palette_size; ++i) {
            uint8_t rgb[3];
            err = tk_stream_read_all(stream, rgb, sizeof rgb);
            image->palette[i] = palette_word(rgb[0], rgb[1], rgb[2]);
        }
    }
    if (!err) err = read_pixels(stream, static_cast<int32_t>(depth), image);
    if (err) {
        // On any failure the frame is freed, so the caller never receives a part-read state.
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}

tk_err write_clear(tk_stream* stream, Image* image)
{
    const int32_t bits = image->bits_per_pixel;
    // 16-bit images are declared as depth 15 and anything above 24 bits as 24. Rows for all of
    // these are three bytes per pixel.
    const int32_t depth = bits == 16 ? 15 : bits > 24 ? 24 : bits;
    TK_TRY(tk_stream_write_all(stream, creator_name, sizeof creator_name));
    TK_TRY(tk_stream_write_word(stream, CLEAR_WRITER_VERSION));
    TK_TRY(tk_stream_write_word(stream, static_cast<uint32_t>(image->width)));
    TK_TRY(tk_stream_write_word(stream, static_cast<uint32_t>(image->height)));
    TK_TRY(tk_stream_write_word(stream, static_cast<uint32_t>(depth)));
    const bool palette = bits <= 8;
    if (palette) {
        // Writes a full 2^bits palette, with zero for entries the image lacks, matching the
        // 2^depth entries the reader expects.
        for (int32_t i = 0; i < 1 << bits; ++i) {
            uint32_t word = i < image->palette_size ? image->palette[i] : 0;
            const uint8_t rgb[3] = {static_cast<uint8_t>(palette_red(word)), static_cast<uint8_t>(palette_green(word)),
                                    static_cast<uint8_t>(palette_blue(word))};
            TK_TRY(tk_stream_write_all(stream, rgb, sizeof rgb));
        }
    }
    std::vector<uint8_t> line(static_cast<size_t>(image->width) * (palette ? 1 : 3));
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        if (palette) {
            for (int32_t x = 0; x < image->width; ++x)
                line[static_cast<size_t>(x)] = static_cast<uint8_t>(fmt_pixel_get(row, bits, x));
        } else {
            rgb_row_from_image(image, row, line.data());
        }
        TK_TRY(tk_stream_write_all(stream, line.data(), line.size()));
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

tk_err read_with_settings(tk_stream* stream, FrameState** out_state, InfoText* out_info)
{
    // Adapts clear_read to the loader's callback shape by supplying the configured resolution.
    return clear_read(stream, clear_settings, out_state, out_info);
}

tk_err clear_load(const char* path, int32_t, View*, int32_t)
{
    return fmt_load_single(path, stream_buffer, "Clear", read_with_settings);
}

tk_err clear_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // The lambda receives the stream from fmt_write_to and writes the image of the state that
    // save_frame_state returned.
    return fmt_write_to(path, stream_buffer, [state](tk_stream* stream) { return clear_write(stream, state->image); });
}

int32_t clear_associations(int32_t what) { return what == 1 ? clear_association_mask : 0; }

// Each extension ends with a zero byte, and the literal's own terminator ends the list.
const FileFormat clear_format = {
    .file_type = 0x690,
    .load = clear_load,
    .short_name_token = "{CLEAR}",
    .long_name_token = "{CLEAR}",
    .save = clear_save,
    .associations = clear_associations,
    .extensions = "clr\0" "690\0",
    .filter_text = "RISC OS/Acorn Clear (*.clr)",
};

const CfgKey clear_keys[] = {
    cfg_int("DefaultXRes", &clear_settings.x_res),
    cfg_int("DefaultYRes", &clear_settings.y_res),
    cfg_end(),
};
CfgSection clear_section = {"Clear", nullptr, nullptr};

tk_err clear_choices_loaded(int32_t, void*, void*, intptr_t)
{
    // Runs when the choices-loaded message arrives. Associations are reread, and the resolution is
    // clamped with CLEAR_DEFAULTS.
    clear_association_mask = assoc_read(&clear_format);
    default_res_clamp(&clear_settings, CLEAR_DEFAULTS);
    return nullptr;
}

}  // namespace

tk_err clear_read(tk_stream* stream, const DefaultRes& res, FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    return fmt_guarded([&] { return read_clear(stream, res, out_state, out_info); });
}

tk_err clear_write(tk_stream* stream, Image* image)
{
    return fmt_guarded([&] { return write_clear(stream, image); });
}

tk_err clear_init()
{
    // If registration fails, the function returns before the configuration section and handler are
    // set up.
    TK_TRY(register_format(&clear_format));
    cfg_register(clear_keys, &clear_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, clear_choices_loaded);
}
