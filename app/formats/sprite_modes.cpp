// RISC OS screen modes of old-format sprites: the list read from modes.txt and the built-in table.
#include "app/formats/sprite_modes.h"

#include <cerrno>
#include <cstdlib>

#include "toolkit/base/heap.h"
#include "toolkit/files/files.h"
#include "toolkit/graphics/mode.h"

namespace {

// The list read from modes.txt (a heap block of `mode_count` records).
SpriteMode* mode_list = nullptr;
int32_t mode_count = 0;

bool is_depth(long bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32; }

// Parses one number of BASE at *CURSOR (after spaces), moving the cursor past it.
bool parse_number(const char** cursor, int base, long* out_value)
{
    const char* start = *cursor;
    while (*start == ' ' || *start == '\t') ++start;
    if (*start == '\0') return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(start, &end, base);
    if (end == start || errno == ERANGE || value < INT32_MIN || value > static_cast<long>(UINT32_MAX)) return false;
    *cursor = end;
    *out_value = value;
    return true;
}

// Parses one line of modes.txt into OUT; false for lines to skip.
bool parse_line(const char* line, SpriteMode* out)
{
    if (line[0] == '\0' || line[0] == '/') return false;
    long values[5];
    const char* cursor = line;
    for (int i = 0; i < 5; ++i)
        if (!parse_number(&cursor, i == 4 ? 16 : 10, &values[i])) return false;
    if (values[0] < 0 || values[0] > INT32_MAX) return false;
    if (values[1] < 1 || values[1] > 180 || values[2] < 1 || values[2] > 180 || !is_depth(values[3])) return false;
    out->mode = static_cast<int32_t>(values[0]);
    out->x_units = static_cast<int32_t>(values[1]);
    out->y_units = static_cast<int32_t>(values[2]);
    out->bits_per_pixel = static_cast<int32_t>(values[3]);
    out->extra = static_cast<uint32_t>(values[4]);
    return true;
}

tk_err append_mode(const SpriteMode& mode)
{
    TK_TRY(tk_heap_ensure(&mode_list, (static_cast<int64_t>(mode_count) + 1) * static_cast<int64_t>(sizeof(SpriteMode)),
                          64 * static_cast<int64_t>(sizeof(SpriteMode))));
    mode_list[mode_count++] = mode;
    return nullptr;
}

}  // namespace

tk_err sprite_modes_load(const char* path)
{
    sprite_modes_clear();
    char* text = nullptr;
    int64_t length = 0;
    TK_TRY(tk_file_load(path, &text, &length));
    if (!text) return nullptr;  // no such file: the built-in table serves alone
    tk_err err = nullptr;
    char* line = text;
    char* end = text + length;
    while (!err && line < end) {
        char* stop = line;
        while (stop < end && *stop != '\n' && *stop != '\r' && *stop != '\0') ++stop;
        *stop = '\0';
        SpriteMode mode;
        if (parse_line(line, &mode)) err = append_mode(mode);
        line = stop + 1;
    }
    tk_heap_free(&text);
    if (err) sprite_modes_clear();
    return err;
}

void sprite_modes_clear()
{
    tk_heap_free(&mode_list);
    mode_count = 0;
}

int32_t sprite_modes_count() { return mode_count; }

bool sprite_mode_find(int32_t mode, SpriteMode* out_mode)
{
    for (int32_t i = 0; i < mode_count; ++i) {
        if (mode_list[i].mode == mode) {
            *out_mode = mode_list[i];
            return true;
        }
    }
    tk_mode_info info;
    if (!tk_mode_builtin(mode, &info)) return false;
    *out_mode = {mode, info.os_per_pixel_x, info.os_per_pixel_y, info.bpp, static_cast<uint32_t>(info.max_colour)};
    return true;
}
