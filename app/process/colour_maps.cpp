// The inverse colour map cache, the grey-level map and palette-to-palette maps.
#include "app/process/colour_maps.h"

#include <algorithm>
#include <cstring>

#include "app/image/palette.h"
#include "app/process/palettes.h"

namespace {

// The kept inverse map and the palette it was built for.
struct InverseCache {
    bool built;
    int32_t count;
    uint32_t entries[256];
    uint8_t cells[INVERSE_MAP_CELLS];
} cache;

bool is_grey_word(uint32_t word) { return palette_red(word) == palette_green(word) && palette_red(word) == palette_blue(word); }

}  // namespace

void nearest_search_prepare(NearestSearch* search, const uint32_t* palette, int32_t count)
{
    count = std::clamp(count, 0, 256);
    search->count = count;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t word = palette[i];
        search->entries[i] = {static_cast<int32_t>(palette_green(word)), static_cast<int32_t>(palette_red(word)),
                              static_cast<int32_t>(palette_blue(word)), i};
    }
    std::stable_sort(search->entries, search->entries + count,
                     [](const NearestSearch::Entry& a, const NearestSearch::Entry& b) { return a.green < b.green; });
    int32_t position = 0;
    for (int32_t level = 0; level < 256; ++level) {
        while (position < count && search->entries[position].green < level) ++position;
        search->start[level] = static_cast<int16_t>(position);
    }
}

int32_t nearest_search_find(const NearestSearch* search, uint32_t red, uint32_t green, uint32_t blue)
{
    const int32_t r = static_cast<int32_t>(red), g = static_cast<int32_t>(green), b = static_cast<int32_t>(blue);
    const NearestSearch::Entry* entries = search->entries;
    int32_t best_distance = INT32_MAX;
    int32_t best = 0;
    auto consider = [&](const NearestSearch::Entry& entry) {
        int32_t dr = entry.red - r, dg = entry.green - g, db = entry.blue - b;
        int32_t distance = 3 * dr * dr + 10 * dg * dg + db * db;
        if (distance < best_distance || (distance == best_distance && entry.index < best)) {
            best_distance = distance;
            best = entry.index;
        }
    };
    // Outwards in both directions; a direction ends where green alone is further than the best (an
    // entry exactly as far may still win by coming first in the palette).
    int32_t up = search->start[g];
    int32_t down = up - 1;
    bool going_up = up < search->count, going_down = down >= 0;
    while (going_up || going_down) {
        if (going_up) {
            int32_t dg = entries[up].green - g;
            if (10 * dg * dg > best_distance) {
                going_up = false;
            } else {
                consider(entries[up]);
                going_up = ++up < search->count;
            }
        }
        if (going_down) {
            int32_t dg = entries[down].green - g;
            if (10 * dg * dg > best_distance) {
                going_down = false;
            } else {
                consider(entries[down]);
                going_down = --down >= 0;
            }
        }
    }
    return best;
}

const uint8_t* inverse_colour_map(const uint32_t* palette, int32_t count)
{
    count = std::clamp(count, 0, 256);
    if (cache.built && cache.count == count &&
        std::memcmp(cache.entries, palette, static_cast<size_t>(count) * sizeof(uint32_t)) == 0)
        return cache.cells;
    NearestSearch search;
    nearest_search_prepare(&search, palette, count);
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 16; ++j)
            for (uint32_t k = 0; k < 16; ++k)
                cache.cells[i << 8 | j << 4 | k] =
                    static_cast<uint8_t>(nearest_search_find(&search, 16 * i + 8, 16 * j + 8, 16 * k + 8));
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
    Pair pairs[256];
    int32_t found = 0;
    for (int32_t i = 0; i < std::clamp(count, 0, 256); ++i)
        if (is_grey_word(palette[i])) pairs[found++] = {palette_red(palette[i]), static_cast<uint32_t>(i)};
    std::stable_sort(pairs, pairs + found, [](const Pair& a, const Pair& b) { return a.level < b.level; });
    int32_t levels = 0;
    for (int32_t i = 0; i < found; ++i)
        if (levels == 0 || pairs[levels - 1].level != pairs[i].level) pairs[levels++] = pairs[i];
    if (levels == 0) {
        std::memset(map, 0, 256);
        return 0;
    }
    int32_t current = 0;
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
    bool by_level = all_grey && grey_level_map(destination, destination_count, grey_map) >= 2;
    for (int32_t i = 0; i < 256; ++i) {
        if (by_level && i < source_count)
            map[i] = grey_map[palette_red(source[i])];
        else
            map[i] = static_cast<uint8_t>(nearest_colour(destination, 0, destination_count - 1, source[i]));
    }
}
