// The portable bitmap family: the reader (P1 to P7, samples of one or two bytes).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/pbm.h"
#include "app/image/palette.h"

namespace {

constexpr uint32_t largest_maxval = 65535;
// Plain files may end early, so their data cannot be checked against their size exactly; up to this
// many samples are taken on trust, beyond it each sample needs a byte of the file.
constexpr int64_t plain_samples_on_trust = int64_t{1} << 24;

// What the header says.
struct PbmHeader {
    int magic;          // 1 to 7
    int64_t width, height;
    uint32_t maxval;    // 1 for bit maps
    int channels;       // samples per pixel in the file
    bool alpha;         // the last channel is alpha (PAM)
    bool bit_map;       // 1 bpp in memory
    int64_t data_start;
};

tk_err corrupt() { return fmt_corrupt(); }

// The header reader: bytes from the stream, white space (32 and below) and comments ("#" to the next
// control character) between tokens.
struct Header {
    tk_stream* stream;

    tk_err next(int* out) { return tk_stream_getc(stream, out); }

    // Skips white space and comments; *OUT_BYTE is the first byte of the next token, -1 at the end.
    tk_err skip_space(int* out_byte)
    {
        for (;;) {
            int byte;
            TK_TRY(next(&byte));
            if (byte == '#') {
                do TK_TRY(next(&byte));
                while (byte >= 32);
                if (byte < 0) break;
                continue;
            }
            if (byte < 0 || byte > 32) {
                *out_byte = byte;
                return nullptr;
            }
        }
        *out_byte = -1;
        return nullptr;
    }

    // A decimal number token of at most LIMIT, ended by one white-space byte (consumed) or a comment.
    // Anything else in its place is damage; the end of the data is *OUT_END (when given) or damage.
    tk_err number(uint32_t limit, uint32_t* out_value, bool* out_end = nullptr)
    {
        int byte;
        TK_TRY(skip_space(&byte));
        if (byte < 0 && out_end) {
            *out_end = true;
            return nullptr;
        }
        if (byte < '0' || byte > '9') return corrupt();
        uint64_t value = 0;
        while (byte >= '0' && byte <= '9') {
            value = value * 10 + static_cast<uint64_t>(byte - '0');
            if (value > limit) return corrupt();
            TK_TRY(next(&byte));
        }
        if (byte == '#') {
            do TK_TRY(next(&byte));
            while (byte >= 32);
        } else if (byte > 32) {
            return corrupt();
        }
        *out_value = static_cast<uint32_t>(value);
        return nullptr;
    }

    // One line of a PAM header (up to a line feed), without the surrounding white space.
    tk_err line(char* out, size_t capacity)
    {
        size_t length = 0;
        int byte;
        for (;;) {
            TK_TRY(next(&byte));
            if (byte < 0) return corrupt();
            if (byte == '\n') break;
            if (length + 1 < capacity) out[length++] = static_cast<char>(byte);
        }
        while (length && static_cast<unsigned char>(out[length - 1]) <= 32) --length;
        out[length] = '\0';
        return nullptr;
    }
};

// The value of a PAM header line's keyword WORD, or null when the line has another keyword.
const char* pam_value(const char* line, const char* word)
{
    size_t length = std::strlen(word);
    if (std::strncmp(line, word, length) != 0 || (line[length] && line[length] != ' ' && line[length] != '\t')) return nullptr;
    line += length;
    while (*line == ' ' || *line == '\t') ++line;
    return line;
}

tk_err pam_number(const char* text, uint32_t limit, int64_t* out)
{
    if (!text || !*text) return corrupt();
    uint64_t value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return corrupt();
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        if (value > limit) return corrupt();
    }
    *out = static_cast<int64_t>(value);
    return nullptr;
}

tk_err read_pam_header(Header& reader, PbmHeader* out)
{
    int64_t width = -1, height = -1, depth = -1, maxval = -1;
    char tuple_type[64] = "";
    char line[256];
    // The magic's line may carry nothing more.
    TK_TRY(reader.line(line, sizeof line));
    if (line[0]) return corrupt();
    for (int lines = 0;; ++lines) {
        if (lines > 1000) return corrupt();
        TK_TRY(reader.line(line, sizeof line));
        const char* text = line;
        while (*text == ' ' || *text == '\t') ++text;
        if (!*text || *text == '#') continue;
        if (std::strcmp(text, "ENDHDR") == 0) break;
        if (const char* value = pam_value(text, "WIDTH")) TK_TRY(pam_number(value, INT32_MAX, &width));
        else if (const char* value = pam_value(text, "HEIGHT")) TK_TRY(pam_number(value, INT32_MAX, &height));
        else if (const char* value = pam_value(text, "DEPTH")) TK_TRY(pam_number(value, 64, &depth));
        else if (const char* value = pam_value(text, "MAXVAL")) TK_TRY(pam_number(value, largest_maxval, &maxval));
        else if (const char* value = pam_value(text, "TUPLTYPE")) std::snprintf(tuple_type, sizeof tuple_type, "%s", value);
        else return corrupt();
    }
    if (width < 1 || height < 1 || maxval < 1) return corrupt();
    if (depth < 1 || depth > 4)
        return tk_make_error_text(0, "PAM files with %d channels cannot be loaded.", static_cast<int>(depth));
    out->width = width;
    out->height = height;
    out->maxval = static_cast<uint32_t>(maxval);
    out->channels = static_cast<int>(depth);
    out->alpha = depth == 2 || depth == 4;
    out->bit_map = depth == 1 && maxval == 1 && std::strncmp(tuple_type, "BLACKANDWHITE", 13) == 0;
    return nullptr;
}

tk_err read_header(tk_stream* stream, PbmHeader* out)
{
    Header reader{stream};
    int byte = -1, digit = -1;
    TK_TRY(reader.next(&byte));
    if (byte == 'P') TK_TRY(reader.next(&digit));
    if (byte != 'P' || digit < '1' || digit > '7') return tk_make_error_text(0, "This is not a PBM, PGM, PPM or PAM file.");
    out->magic = digit - '0';
    if (out->magic == 7) {
        TK_TRY(read_pam_header(reader, out));
    } else {
        // The magic token ends here.
        int after;
        TK_TRY(reader.next(&after));
        if (after > 32 && after != '#') return tk_make_error_text(0, "This is not a PBM, PGM, PPM or PAM file.");
        if (after == '#') {
            do TK_TRY(reader.next(&after));
            while (after >= 32);
        }
        uint32_t width = 0, height = 0, maxval = 1;
        TK_TRY(reader.number(INT32_MAX, &width));
        TK_TRY(reader.number(INT32_MAX, &height));
        bool bit_map = out->magic == 1 || out->magic == 4;
        if (!bit_map) TK_TRY(reader.number(largest_maxval, &maxval));
        if (width < 1 || height < 1 || maxval < 1) return corrupt();
        out->width = width;
        out->height = height;
        out->maxval = maxval;
        out->channels = out->magic == 3 || out->magic == 6 ? 3 : 1;
        out->alpha = false;
        out->bit_map = bit_map;
    }
    return tk_stream_tell(stream, &out->data_start);
}

void describe(const PbmHeader& header, int32_t depth, InfoText* out)
{
    static const char* const kinds[] = {"Portable bit map", "Portable grey map", "Portable pixel map"};
    info_clear(out);
    const char* kind = header.magic == 7 ? "Portable arbitrary map" : kinds[(header.magic - 1) % 3];
    info_add(out, "%s - %d\n", kind, header.magic);
    info_add(out, "%d x %d pixels %d bpp\n", static_cast<int>(header.width), static_cast<int>(header.height), depth);
    info_add(out, "Maxval %d. Rawbits %s", static_cast<int>(header.maxval), header.magic >= 4 ? "Yes" : "No");
}

// Sample scaling from 0-MAXVAL to 0-255, rounded; values beyond the maximum count as the maximum.
struct Scale {
    uint32_t maxval;
    uint8_t table[256];

    explicit Scale(uint32_t max) : maxval(max)
    {
        for (uint32_t v = 0; v < 256; ++v) table[v] = (*this)(v);
    }
    uint8_t operator()(uint32_t value) const
    {
        if (value >= maxval) return 255;
        return static_cast<uint8_t>((value * 255 + maxval / 2) / maxval);
    }
};

// Raw data: each row read whole and turned into the stored layout.
tk_err read_raw(tk_stream* stream, const PbmHeader& header, const Scale& scale, Image* image, Image* mask,
                bool* out_translucent)
{
    const int32_t width = image->width;
    const int channels = header.channels;
    const int sample_bytes = header.maxval > 255 ? 2 : 1;
    const size_t file_row = header.bit_map ? static_cast<size_t>((width + 7) / 8)
                                           : static_cast<size_t>(width) * channels * sample_bytes;
    // Rows whose stored form is the file's own (8-bit samples at full scale, no alpha) are read in
    // place; the rest go through a line buffer.
    const bool in_place = header.bit_map || (sample_bytes == 1 && !header.alpha);
    std::vector<uint8_t> line(in_place ? 0 : file_row);
    const int colours = header.alpha ? channels - 1 : channels;
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        if (in_place) {
            TK_TRY(tk_stream_read_all(stream, row, file_row));
            if (header.bit_map) {
                // 1 is black in the file, white in memory.
                for (size_t i = 0; i < file_row; ++i) row[i] = static_cast<uint8_t>(~row[i]);
                pixel_order_swap(row, file_row, 1);
                fmt_row_clear_tail(row, static_cast<size_t>(image->row_words) * 4, width);
            } else if (scale.maxval != 255) {
                for (size_t i = 0; i < file_row; ++i) row[i] = scale.table[row[i]];
            }
        } else {
            TK_TRY(tk_stream_read_all(stream, line.data(), line.size()));
            uint8_t* alpha = nullptr;
            if (mask) TK_TRY(image_rows_write_write(image, y, &row, mask, y, &alpha));
            const uint8_t* in = line.data();
            for (int32_t x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    uint32_t value = sample_bytes == 2 ? uint32_t{in[0]} << 8 | in[1] : in[0];
                    in += sample_bytes;
                    uint8_t scaled = sample_bytes == 2 ? scale(value) : scale.table[value];
                    if (c < colours) row[static_cast<size_t>(x) * colours + c] = scaled;
                    else {
                        alpha[x] = scaled;
                        if (scaled != 255) *out_translucent = true;
                    }
                }
            }
        }
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

// PAM bit maps hold one sample (a byte, 1 for white) per pixel.
tk_err read_pam_bits(tk_stream* stream, Image* image)
{
    std::vector<uint8_t> line(static_cast<size_t>(image->width));
    for (int32_t y = 0; y < image->height; ++y) {
        TK_TRY(tk_stream_read_all(stream, line.data(), line.size()));
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        std::memset(row, 0, static_cast<size_t>(image->row_words) * 4);
        for (int32_t x = 0; x < image->width; ++x)
            if (line[static_cast<size_t>(x)]) row[x / 8] = static_cast<uint8_t>(row[x / 8] | 1 << (x % 8));
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

// Plain data: one token per sample, except bit maps, where every digit is a pixel whether or not
// white space separates them. The file may end early; what was read stays.
tk_err read_plain(tk_stream* stream, const PbmHeader& header, const Scale& scale, Image* image)
{
    Header reader{stream};
    const int32_t width = image->width;
    const size_t row_bytes = static_cast<size_t>(image->row_words) * 4;
    std::vector<uint8_t> line(row_bytes);
    for (int32_t y = 0; y < image->height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        bool ended = false;
        for (int32_t x = 0; x < width && !ended; ++x) {
            if (header.bit_map) {
                int byte;
                TK_TRY(reader.skip_space(&byte));
                if (byte < 0) ended = true;
                else if (byte == '0') line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(1 << (x % 8));
                continue;
            }
            for (int c = 0; c < header.channels && !ended; ++c) {
                uint32_t value = 0;
                TK_TRY(reader.number(UINT32_MAX, &value, &ended));
                if (!ended) line[static_cast<size_t>(x) * header.channels + c] = scale(value);
            }
        }
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        std::memcpy(row, line.data(), row_bytes);
        lp_progress(y + 1, image->height);
        if (ended) break;
    }
    return nullptr;
}

// The bytes the data needs: exact for raw files, at least one per sample (beyond those taken on
// trust) for plain ones.
tk_err check_size(const PbmHeader& header, int64_t file_length)
{
    const int64_t remaining = file_length - header.data_start;
    if (header.magic >= 4) {
        int64_t row_bytes = header.magic == 4 ? (header.width + 7) / 8
                                               : header.width * header.channels * (header.maxval > 255 ? 2 : 1);
        return fmt_check_rows_within(header.data_start, row_bytes, header.height, file_length);
    }
    int64_t samples_per_row = header.width * header.channels;
    if (header.height > INT64_MAX / samples_per_row) return corrupt();
    int64_t samples = samples_per_row * header.height;
    if (samples > plain_samples_on_trust && samples > remaining) return corrupt();
    return nullptr;
}

}  // namespace

tk_err pbm_read(tk_stream* stream, int64_t file_length, const PbmSettings& settings, FrameState** out_state,
                InfoText* out_info)
{
    *out_state = nullptr;
    PbmHeader header{};
    TK_TRY(read_header(stream, &header));
    TK_TRY(check_size(header, file_length));
    const int colours = header.alpha ? header.channels - 1 : header.channels;
    const int32_t depth = header.bit_map ? 1 : colours == 3 ? 24 : 8;
    FrameState* state = nullptr;
    TK_TRY(state_create_masked(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), depth,
                               header.alpha ? 8 : 0, &state));
    Image* image = state->image;
    image->x_res = settings.default_x_res;
    image->y_res = settings.default_y_res;
    image->colour_space = IMAGE_RGB;
    if (depth <= 8) palette_set_grey(image, depth);
    if (state->mask) {
        state->mask->x_res = image->x_res;
        state->mask->y_res = image->y_res;
    }
    describe(header, depth, out_info);
    const Scale scale(header.maxval);
    bool translucent = false;
    tk_err err = tk_no_throw([&]() -> tk_err {
        if (header.magic <= 3) return read_plain(stream, header, scale, image);
        if (header.magic == 7 && header.bit_map) return read_pam_bits(stream, image);
        return read_raw(stream, header, scale, image, state->mask, &translucent);
    });
    // A fully opaque alpha channel is no transparency at all.
    if (!err && state->mask && !translucent) image_destroy(&state->mask);
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}
