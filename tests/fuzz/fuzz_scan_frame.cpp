// Fuzzes page assembly from what a scanner sends: up to three frames of any parameters and reads
// of any sizes. Whatever arrives, the page stays inside its rows and holds exactly height rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/sane/core/scan_frame.h"

namespace {

// Reads big-endian values from the fuzz bytes and yields zero bytes once they run out, so a short
// input still drives a whole run: take(2) on 0x01 0x02 gives 258, and on a lone 0xAB gives 0xAB00.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t take(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | (at < size ? data[at++] : 0);
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    ScanAssembler assembler;
    std::string error;
    int frames = 1 + static_cast<int>(in.take(1) % 3);
    for (int frame = 0; frame < frames; ++frame) {
        ScanFrameParams params;
        params.format = static_cast<ScanFrameFormat>(in.take(1) % 6);
        params.last_frame = frame == frames - 1 || (in.take(1) & 1);
        // Subtracting 2 lets zero and negative sizes reach begin_frame: widths span -2 to 597.
        params.pixels_per_line = static_cast<int32_t>(in.take(2) % 600) - 2;
        params.bytes_per_line = static_cast<int32_t>(in.take(2) % 4000) - 2;
        // Going through int16_t makes the count signed, so lines span -399 to 399.
        params.lines = static_cast<int32_t>(static_cast<int16_t>(in.take(2))) % 400;
        // Zero, -1 and uncommon depths sit beside the usual ones so that begin_frame's refusals
        // are reached.
        const int32_t depths[] = {1, 8, 16, 2, 4, 12, 0, -1};
        params.depth = depths[in.take(1) % 8];
        if (!assembler.begin_frame(params, &error)) break;
        int reads = static_cast<int>(in.take(1));
        for (int i = 0; i < reads && in.at < in.size; ++i) {
            size_t length = in.take(2) % 2048;
            // take(2) has already moved past the length bytes; the clamp keeps add within what
            // remains of the fuzz buffer.
            if (length > in.size - in.at) length = in.size - in.at;
            if (!assembler.add(in.data + in.at, length, &error)) return 0;
            in.at += length;
        }
        assembler.end_frame();
        if (params.last_frame) break;
    }
    ScanPage page;
    if (assembler.take_page(100, 100, &page, &error)) {
        if (page.width < 1 || page.height < 1) std::abort();
        if (page.data.size() != static_cast<size_t>(page.height) * page.bytes_per_row) std::abort();
        // Expected row size: three bytes per pixel for colour, one for grey, else bits packed and
        // rounded up, so width 10 gives 2.
        size_t row = page.kind == ScanPageKind::Colour ? static_cast<size_t>(page.width) * 3
                     : page.kind == ScanPageKind::Grey ? static_cast<size_t>(page.width)
                                                       : static_cast<size_t>(page.width + 7) / 8;
        if (row != page.bytes_per_row) std::abort();
    }
    return 0;
}
