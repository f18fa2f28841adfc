// The inverse colour map cache, the grey-level map and palette-to-palette maps.
#include "app/process/colour_maps.h"

#include <algorithm>
#include <cstring>

#include "app/image/palette.h"
#include "app/process/palettes.h"

namespace {

// The kept inverse map and the palette it was built for.
struct InverseCache {
    // False until the first build, so a first call with count 0 cannot match the zeroed cache
    // through an empty memcmp.
    bool built;
    int32_t count;
    // Copy of the palette the cells were built from; only the first count entries are compared or
    // meaningful.
    uint32_t entries[256];
    uint8_t cells[INVERSE_MAP_CELLS];
} cache;

bool is_grey_word(uint32_t word) { return palette_red(word) == palette_green(word) && palette_red(word) == palette_blue(word); }

}  // namespace

const uint8_t* inverse_colour_map(const uint32_t* palette, int32_t count)
{
    // Clamping first keeps the memcmp and memcpy lengths within entries and makes the cache key
    // match what is built.
    count = std::clamp(count, 0, 256);
    // A hit needs the same count and identical entry bytes, wherever the palette lives; a palette
    // edited in place since the last call misses and is rebuilt.
    if (cache.built && cache.count == count &&
        std::memcmp(cache.entries, palette, static_cast<size_t>(count) * sizeof(uint32_t)) == 0)
        return cache.cells;
    // Cell i << 8 | j << 4 | k is the index inverse_map_cell gives; centres are 8, 24, ... 248, so
    // cell 0x1F0 (i 1, j 15, k 0) holds the entry nearest red 24, green 248, blue 8.
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 16; ++j)
            for (uint32_t k = 0; k < 16; ++k)
                cache.cells[i << 8 | j << 4 | k] =
                    static_cast<uint8_t>(nearest_colour_rgb(palette, 0, count - 1, 16 * i + 8, 16 * j + 8, 16 * k + 8));
    // The key is stored with the cells, so the next call with this palette returns them without
    // rebuilding.
    std::memcpy(cache.entries, palette, static_cast<size_t>(count) * sizeof(uint32_t));
    cache.count = count;
    cache.built = true;
    return cache.cells;
}

int32_t grey_level_map(const uint32_t* palette, int32_t count, uint8_t map[256])
{
    struct Pair {
        uint32_t level;
        uint32_t index;
    };
    // Pairs of grey level and palette index; at most 256, since the loop stops at the clamped
    // count.
    Pair pairs[256];
    int32_t found = 0;
    for (int32_t i = 0; i < std::clamp(count, 0, 256); ++i)
        if (is_grey_word(palette[i])) pairs[found++] = {palette_red(palette[i]), static_cast<uint32_t>(i)};
    // Stable, so entries of one level keep palette order and the compaction below keeps the lowest
    // index of each level.
    std::stable_sort(pairs, pairs + found, [](const Pair& a, const Pair& b) { return a.level < b.level; });
    int32_t levels = 0;
    for (int32_t i = 0; i < found; ++i)
        if (levels == 0 || pairs[levels - 1].level != pairs[i].level) pairs[levels++] = pairs[i];
    if (levels == 0) {
        std::memset(map, 0, 256);
        return 0;
    }
    int32_t current = 0;
    // One forward walk over ascending levels: current moves on only while the next grey is
    // strictly nearer, so ties go to the lower grey. With greys 0 and 100, level 50 maps to the 0
    // entry and 51 to the 100 entry.
    for (uint32_t level = 0; level < 256; ++level) {
        auto distance = [level](uint32_t other) { return other > level ? other - level : level - other; };
        while (current + 1 < levels && distance(pairs[current + 1].level) < distance(pairs[current].level)) ++current;
        map[level] = static_cast<uint8_t>(pairs[current].index);
    }
    return levels;
}

void map_palette(const uint32_t source[256], int32_t source_count, const uint32_t* destination,
                 int32_t destination_count, uint8_t map[256])
{
    source_count = std::clamp(source_count, 0, 256);
    bool all_grey = true;
    for (int32_t i = 0; all_grey && i < source_count; ++i) all_grey = is_grey_word(source[i]);
    uint8_t grey_map[256];
    // A single grey level would send every source grey to one entry, so at least two are needed
    // before greys are matched by level rather than by colour.
    bool by_level = all_grey && grey_level_map(destination, destination_count, grey_map) >= 2;
    for (int32_t i = 0; i < 256; ++i) {
        // Entries past source_count take the nearest colour instead, so all 256 map entries are
        // filled.
        if (by_level && i < source_count)
            map[i] = grey_map[palette_red(source[i])];
        else
            map[i] = static_cast<uint8_t>(nearest_colour(destination, 0, destination_count - 1, source[i]));
    }
}
