// The MTV format: its record, configuration section, reader and writer.
#include "app/formats/mtv.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
#include "toolkit/events/handlers.h"

// The resolution given to every image read, since the file holds none; set from the DefaultXRes
// and DefaultYRes keys and clamped once choices are loaded.
DefaultRes mtv_settings = MTV_DEFAULTS;
int32_t mtv_association_mask = 0;

namespace {

// One megabyte, the stream buffer for both loading and saving.
constexpr int64_t stream_buffer = 1 << 20;
constexpr size_t longest_size_line = 63;

tk_err not_mtv() { return tk_make_error(FMT_ERR_NOT_TYPE); }

// Reads the size line: its characters up to the newline, which must come within the first 63.
tk_err read_size_line(tk_stream* stream, char* line)
{
    // The newline is consumed, leaving the stream at the first pixel byte; end of data, or a 64th
    // character with no newline yet, means not MTV. Example: "640 480\n" gives "640 480".
    size_t used = 0;
    for (;;) {
        int byte = -1;
        TK_TRY(tk_stream_getc(stream, &byte));
        if (byte == '\n') break;
        if (byte < 0 || used == longest_size_line) return not_mtv();
        line[used++] = static_cast<char>(byte);
    }
    line[used] = '\0';
    return nullptr;
}

// Parses a positive decimal number at *TEXT (after blanks), moving *TEXT past it.
bool parse_length(const char** text, int32_t* out_value)
{
    // A sign, zero, or a value strtol reports out of range or above INT32_MAX is refused; text
    // after the height is never checked.
    const char* start = *text;
    while (*start == ' ' || *start == '\t') ++start;
    if (*start < '0' || *start > '9') return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(start, &end, 10);
    if (errno || value < 1 || value > INT32_MAX) return false;
    *out_value = static_cast<int32_t>(value);
    *text = end;
    return true;
}

tk_err read_mtv(tk_stream* stream, const DefaultRes& res, FrameState** out_state, InfoText* out_info)
{
    info_clear(out_info);
    int64_t length = 0;
    TK_TRY(tk_stream_length(stream, &length));
    char line[longest_size_line + 1];
    TK_TRY(read_size_line(stream, line));
    const char* cursor = line;
    int32_t width = 0, height = 0;
    if (!parse_length(&cursor, &width) || !parse_length(&cursor, &height)) return not_mtv();
    int64_t start = 0;
    TK_TRY(tk_stream_tell(stream, &start));
    // Width times 3 is formed in 64 bits so no int32 product overflows; the rows are checked
    // against the stream's length before any image is made.
    TK_TRY(fmt_check_rows_within(start, int64_t{width} * 3, height, length));
    info_add(out_info, "MTV file\n");
    info_add(out_info, "%d x %d pixels %d bpp", width, height, 24);

    FrameState* state = nullptr;
    TK_TRY(state_create(width, height, 24, &state));
    Image* image = state->image;
    image->x_res = res.x_res;
    image->y_res = res.y_res;
    tk_err err = nullptr;
    // Rows are read straight into the 24-bit image, width * 3 bytes each; the loop stops at the
    // first error.
    for (int32_t y = 0; !err && y < height; ++y) {
        uint8_t* row = nullptr;
        err = image_row_write(image, y, &row);
        if (!err) err = tk_stream_read_all(stream, row, static_cast<size_t>(width) * 3);
        lp_progress(y + 1, height);
    }
    // On failure the partial frame is destroyed and *out_state keeps the null mtv_read gave it.
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}

tk_err write_mtv(tk_stream* stream, Image* image)
{
    char line[32];
    // The header in the form the reader parses, e.g. "640 480\n"; each row is then converted to
    // packed RGB before writing.
    int size = std::snprintf(line, sizeof line, "%d %d\n", image->width, image->height);
    TK_TRY(tk_stream_write_all(stream, line, static_cast<size_t>(size)));
    std::vector<uint8_t> rgb(static_cast<size_t>(image->width) * 3);
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        rgb_row_from_image(image, row, rgb.data());
        TK_TRY(tk_stream_write_all(stream, rgb.data(), rgb.size()));
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

// Adapts mtv_read to the reader shape fmt_load_single takes, using the current settings.
tk_err read_with_settings(tk_stream* stream, FrameState** out_state, InfoText* out_info)
{
    return mtv_read(stream, mtv_settings, out_state, out_info);
}

tk_err mtv_load(const char* path, int32_t, View*, int32_t)
{
    return fmt_load_single(path, stream_buffer, "MTV", read_with_settings);
}

tk_err mtv_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    return fmt_write_to(path, stream_buffer, [state](tk_stream* stream) { return mtv_write(stream, state->image); });
}

// Only query 1 returns the mask read from choices; any other gives 0.
int32_t mtv_associations(int32_t what) { return what == 1 ? mtv_association_mask : 0; }

// Type 0x699; the extensions are a NUL-separated list of "mtv" and "699".
const FileFormat mtv_format = {
    .file_type = 0x699,
    .load = mtv_load,
    .short_name_token = "{MTV}",
    .long_name_token = "{MTV}",
    .save = mtv_save,
    .associations = mtv_associations,
    .extensions = "mtv\0" "699\0",
    .filter_text = "MTV Raytracer (*.mtv)",
};

const CfgKey mtv_keys[] = {
    cfg_int("DefaultXRes", &mtv_settings.x_res),
    cfg_int("DefaultYRes", &mtv_settings.y_res),
    cfg_end(),
};
CfgSection mtv_section = {"MTV", nullptr, nullptr};

// Registered for APPMSG_CHOICES_LOADED in mtv_init.
tk_err mtv_choices_loaded(int32_t, void*, void*, intptr_t)
{
    mtv_association_mask = assoc_read(&mtv_format);
    default_res_clamp(&mtv_settings, MTV_DEFAULTS);
    return nullptr;
}

}  // namespace

// *out_state is nulled first so it stays null on any failure inside fmt_guarded.
tk_err mtv_read(tk_stream* stream, const DefaultRes& res, FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    return fmt_guarded([&] { return read_mtv(stream, res, out_state, out_info); });
}

tk_err mtv_write(tk_stream* stream, Image* image)
{
    return fmt_guarded([&] { return write_mtv(stream, image); });
}

// The format is registered before its configuration and the choices handler; a failed registration
// returns before either.
tk_err mtv_init()
{
    TK_TRY(register_format(&mtv_format));
    cfg_register(mtv_keys, &mtv_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, mtv_choices_loaded);
}
