// The colour engine: one operation code applied to every pixel of the work area, through the
// palette for pictures of 8 bits or fewer, through a table of every 15-bit colour for 16 bits, and
// directly on the bytes of deeper pictures.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/process/colour.h"
#include "app/process/colour_maps.h"
#include "app/process/pixels.h"
#include "app/views/view.h"

namespace {

// The balance transform of Algorithms 4: to integer HSV on the 192-step hue ring, through the
// tables, and back.
uint32_t balance_colour(const BalanceTables& t, uint32_t r, uint32_t g, uint32_t b)
{
    // Saturation is the spread over the maximum scaled to 0..255 by multiplying by the table's
    // reciprocal of max and shifting 16 bits; it stays 0 for greys.
    const uint32_t max = std::max({r, g, b});
    const uint32_t min = std::min({r, g, b});
    uint32_t saturation = 0;
    uint32_t hue = 0;
    if (max != min) {
        saturation = ((max - min) * 255 * t.reciprocal[max]) >> 16;
        const uint32_t d = max - min;
        // The hue ring has 192 steps, 32 to each sixth: with blue lowest and red highest, hue is
        // steps(g - b) from 0 at pure red; each branch picks the sixth from which channels are
        // lowest and highest.
        auto steps = [&](uint32_t x) { return (x * 32 * t.reciprocal[d]) >> 16; };
        if (min == b)
            hue = max == r ? steps(g - b) : 64 - steps(r - b);
        else if (min == r)
            hue = max == g ? 64 + steps(b - r) : 128 - steps(g - r);
        else
            hue = max == b ? 128 + steps(r - g) : 192 - steps(b - g);
    }
    const int32_t v = t.value[max];
    // Indices are held at the tables' ends, 255 for saturation and 192 for hue.
    const int32_t s = t.saturation[std::min<uint32_t>(saturation, 255)];
    const int32_t h = t.hue[std::min<uint32_t>(hue, 192)];
    // v * (255 - s) / 255 rounded down exactly: with the plain factor 257 a grey came out one
    // level short in green and blue.
    const int32_t m = ((v * (255 - s) + 1) * 257) >> 16;
    // Moves from M towards V in 32 steps: m 0, v 255 and k 16 give 127.
    auto q = [&](int32_t k) { return m + (k * (v - m)) / 32; };
    int32_t red, green, blue;
    // Each third of the ring has one channel at M; the half of it sets which of the other two is
    // at V and which is interpolated.
    if (h <= 64) {
        blue = m;
        if (h <= 32) red = v, green = q(h);
        else green = v, red = q(64 - h);
    } else if (h <= 128) {
        red = m;
        if (h <= 96) green = v, blue = q(h - 64);
        else blue = v, green = q(128 - h);
    } else {
        green = m;
        if (h <= 160) blue = v, red = q(h - 128);
        else red = v, blue = q(192 - h);
    }
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// Passed as the context through edit_frame to colour_edit, carrying the operation and the clipped
// area.
struct ColourEdit {
    const ColourOp* op;
    PixelRect area;
};

// Palette pictures: every pixel of the span moves to the entry nearest to its entry's new colour.
tk_err edit_indexes(const ColourOp* op, const PixelRect& area, Image* image)
{
    // All 256 entries are transformed; map_palette then finds for each the nearest entry of the
    // unchanged palette, so the palette keeps its colours and the pixels' indexes move.
    uint32_t transformed[256];
    for (int32_t i = 0; i < 256; ++i)
        transformed[i] = colour_op_apply(op, pixel_of_word(image->palette[i])) << 8;
    uint8_t map[256];
    // At least one entry and no more than the depth allows.
    const int32_t count = std::clamp(image->palette_size, 1, 1 << image->bits_per_pixel);
    map_palette(transformed, count, image->palette, count, map);
    std::vector<uint8_t> indexes;
    const int32_t depth = image->bits_per_pixel;
    try {
        // Below 8 bits the whole row is unpacked, only the area's columns are remapped, and the
        // row is packed back, so pixels outside the area keep their indexes.
        if (depth < 8) indexes.resize(static_cast<size_t>(image->width));
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        if (depth == 8) {
            for (int32_t x = area.left; x < area.right; ++x) row[x] = map[row[x]];
        } else {
            pixels_read_indices(row, depth, indexes.data(), image->width);
            for (int32_t x = area.left; x < area.right; ++x) indexes[size_t(x)] = map[indexes[size_t(x)]];
            pixels_pack_indices(indexes.data(), depth, row, image->width);
        }
        // One progress step per row.
        lp_step();
    }
    return nullptr;
}

// 16 bits: a table of what every 15-bit colour becomes (codes 0-4 on the 5-bit fields, codes 5
// and 6 on the fields widened by 8, keeping the top five bits); bit 15 is left alone.
tk_err edit_16(const ColourOp* op, const PixelRect& area, Image* image)
{
    std::vector<uint16_t> table;
    try {
        table.resize(32768);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    // Red is the low 5 bits, green the next 5, blue the 5 above.
    for (uint32_t pixel = 0; pixel < 32768; ++pixel) {
        const uint32_t r = pixel & 31, g = (pixel >> 5) & 31, b = (pixel >> 10) & 31;
        uint32_t fields[3];
        switch (op->code) {
        case COLOUR_INVERT: fields[0] = 31 - r, fields[1] = 31 - g, fields[2] = 31 - b; break;
        case COLOUR_SWOP_RGB: fields[0] = b, fields[1] = r, fields[2] = g; break;
        case COLOUR_SWOP_RG: fields[0] = g, fields[1] = r, fields[2] = b; break;
        case COLOUR_SWOP_GB: fields[0] = r, fields[1] = b, fields[2] = g; break;
        case COLOUR_SWOP_BR: fields[0] = b, fields[1] = g, fields[2] = r; break;
        default: {
            // Fields are widened by 8 and narrowed back by 8: field 31 becomes 248, and a result
            // of 200 becomes field 25.
            const uint32_t colour = colour_op_apply(op, r * 8 | (g * 8) << 8 | (b * 8) << 16);
            fields[0] = (colour & 0xFF) >> 3, fields[1] = ((colour >> 8) & 0xFF) >> 3, fields[2] = (colour >> 16) >> 3;
            break;
        }
        }
        table[pixel] = static_cast<uint16_t>(fields[0] | fields[1] << 5 | fields[2] << 10);
    }
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        for (int32_t x = area.left; x < area.right; ++x) {
            uint16_t pixel;
            std::memcpy(&pixel, row + 2 * size_t(x), 2);
            // The top bit of each pixel is carried over unchanged.
            pixel = static_cast<uint16_t>(table[pixel & 0x7FFF] | (pixel & 0x8000));
            std::memcpy(row + 2 * size_t(x), &pixel, 2);
        }
        lp_step();
    }
    return nullptr;
}

// One span of channel bytes (Bytes per pixel, red first); 32-bit pixels keep their top byte when
// inverted and lose it otherwise.
template <size_t Bytes>
void edit_span(const ColourOp* op, uint8_t* p, int32_t count)
{
    uint8_t* end = p + static_cast<size_t>(count) * Bytes;
    switch (op->code) {
    case COLOUR_INVERT:
        if constexpr (Bytes == 3) {
            for (; p < end; ++p) *p = static_cast<uint8_t>(~*p);
        } else {
            // Only the three colour bytes are flipped, so the fourth keeps its value here.
            for (; p < end; p += 4) p[0] = static_cast<uint8_t>(~p[0]), p[1] = static_cast<uint8_t>(~p[1]), p[2] = static_cast<uint8_t>(~p[2]);
        }
        return;
    case COLOUR_TABLES: {
        const ColourTables& t = op->tables;
        for (; p < end; p += Bytes) {
            p[0] = t.red[p[0]];
            p[1] = t.green[p[1]];
            p[2] = t.blue[p[2]];
            if constexpr (Bytes == 4) p[3] = 0;
        }
        return;
    }
    case COLOUR_BALANCE:
        for (; p < end; p += Bytes) {
            const uint32_t colour = balance_colour(op->balance, p[0], p[1], p[2]);
            p[0] = static_cast<uint8_t>(colour);
            p[1] = static_cast<uint8_t>(colour >> 8);
            p[2] = static_cast<uint8_t>(colour >> 16);
            if constexpr (Bytes == 4) p[3] = 0;
        }
        return;
    default: {
        // The swaps: which old channel each new one takes.
        static const uint8_t from[5][3] = {{0, 1, 2}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
        // The row of the table is chosen by the operation code.
        const uint8_t* source = from[op->code];
        for (; p < end; p += Bytes) {
            const uint8_t old[3] = {p[0], p[1], p[2]};
            p[0] = old[source[0]];
            p[1] = old[source[1]];
            p[2] = old[source[2]];
            if constexpr (Bytes == 4) p[3] = 0;
        }
        return;
    }
    }
}

// The span starts at the area's left column and covers its width, so pixels outside the area are
// not touched.
tk_err edit_deep(const ColourOp* op, const PixelRect& area, Image* image)
{
    const int32_t count = area.right - area.left;
    const bool wide = image->bits_per_pixel == 32;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        if (wide)
            edit_span<4>(op, row + 4 * size_t(area.left), count);
        else
            edit_span<3>(op, row + 3 * size_t(area.left), count);
        lp_step();
    }
    return nullptr;
}

// Only the work frame is edited; pictures of 8 bits or fewer go through the palette, 16 bits
// through the 15-bit table.
tk_err colour_edit(void* context, FrameState*, FrameState* work)
{
    const auto* edit = static_cast<ColourEdit*>(context);
    Image* image = work->image;
    switch (image->bits_per_pixel) {
    case 16: return edit_16(edit->op, edit->area, image);
    case 24:
    case 32: return edit_deep(edit->op, edit->area, image);
    default: return edit_indexes(edit->op, edit->area, image);
    }
}

}  // namespace

// Colours are 0x00BBGGRR; an unknown code returns the colour with its top byte cleared.
uint32_t colour_op_apply(const ColourOp* op, uint32_t colour)
{
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    auto pack = [](uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; };
    switch (op->code) {
    case COLOUR_INVERT: return pack(255 - r, 255 - g, 255 - b);
    case COLOUR_SWOP_RGB: return pack(b, r, g);
    case COLOUR_SWOP_RG: return pack(g, r, b);
    case COLOUR_SWOP_GB: return pack(r, b, g);
    case COLOUR_SWOP_BR: return pack(b, g, r);
    case COLOUR_TABLES: return pack(op->tables.red[r], op->tables.green[g], op->tables.blue[b]);
    case COLOUR_BALANCE: return balance_colour(op->balance, r, g, b);
    default: return colour & 0xFFFFFF;
    }
}

// The whole image unless the view has a selection; when clipping fails its error is returned and
// OUT_AREA is left as the whole image.
tk_err colour_work_area(const View* view, const Image* image, PixelRect* out_area)
{
    *out_area = {0, 0, image->width, image->height};
    if (!view || !view->selection_set) return nullptr;
    PixelRect area = selection_to_pixels(image, view->selection);
    TK_TRY(clip_to_image(image, &area));
    *out_area = area;
    return nullptr;
}

tk_err apply_colour_op(Document* doc, int32_t index, View* view, const ColourOp* op)
{
    // A missing document, frame or frame state is not an error: nothing is done.
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    // Codes outside invert..balance are refused before any edit is recorded.
    if (op->code < COLOUR_INVERT || op->code > COLOUR_BALANCE) return tk_make_error(5);
    ColourEdit edit = {op, {}};
    TK_TRY(colour_work_area(view, doc->frames[index].state->image, &edit.area));
    // edit_frame is given colour_edit with EDIT as its context, so EDIT must outlive the call.
    return edit_frame(doc, index, view, nullptr, colour_edit, &edit);
}

// The tables are copied into a new operation, which is deleted after apply_colour_op returns; a
// failed allocation becomes error 2.
tk_err apply_colour_tables(Document* doc, int32_t index, View* view, const ColourTables* tables)
{
    ColourOp* op = nullptr;
    try {
        op = new ColourOp{};
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    op->code = COLOUR_TABLES;
    op->tables = *tables;
    tk_err err = apply_colour_op(doc, index, view, op);
    delete op;
    return err;
}
