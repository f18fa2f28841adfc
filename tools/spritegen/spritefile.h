// Writing icons as a sprite file: 8 bits per pixel at 90 dpi (new-format mode word 0x201680B5)
// with a palette of each sprite's own colours and a one-bit mask.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace spritegen {

struct Icon {
    std::string name;
    int width, height;
    std::vector<uint32_t> rgb;   // 0xRRGGBB per pixel, top row first
    std::vector<float> alpha;    // coverage 0-1
};

constexpr uint32_t icon_mode = 0x201680B5;

// Colours reduced to at most 255 (fewer bits per component until they fit), pixels below half
// coverage hidden by the mask.
inline std::vector<uint32_t> quantised(const Icon& icon, std::vector<uint8_t>* out_indexes, std::vector<bool>* out_solid)
{
    for (int bits = 8; bits >= 2; --bits) {
        const uint32_t keep = (0xFFu << (8 - bits)) & 0xFF;
        std::map<uint32_t, uint8_t> numbers;
        std::vector<uint32_t> palette;
        out_indexes->assign(icon.rgb.size(), 0);
        out_solid->assign(icon.rgb.size(), false);
        bool fits = true;
        for (size_t i = 0; i < icon.rgb.size() && fits; ++i) {
            if (icon.alpha[i] < 0.5f) continue;
            (*out_solid)[i] = true;
            uint32_t colour = icon.rgb[i];
            uint32_t reduced = 0;
            for (int shift : {16, 8, 0}) {
                uint32_t part = (colour >> shift) & keep;
                // Spread the kept bits over the whole range again.
                part = bits >= 8 ? part : part | (part >> bits) | (part >> (2 * bits));
                reduced |= (part & 0xFF) << shift;
            }
            auto found = numbers.find(reduced);
            if (found == numbers.end()) {
                if (palette.size() >= 255) {
                    fits = false;
                    break;
                }
                found = numbers.emplace(reduced, static_cast<uint8_t>(palette.size())).first;
                palette.push_back(reduced);
            }
            (*out_indexes)[i] = found->second;
        }
        if (!fits) continue;
        if (palette.empty()) palette.push_back(0);
        // 16 or 64 entries would be read as the base of a 256-colour palette.
        while (palette.size() == 16 || palette.size() == 64) palette.push_back(0);
        return palette;
    }
    return {0};
}

inline void put(std::vector<uint8_t>* out, uint32_t word)
{
    const size_t at = out->size();
    out->resize(at + 4);
    std::memcpy(out->data() + at, &word, 4);
}

// One sprite: header, palette (each entry twice), image rows, mask rows.
inline std::vector<uint8_t> sprite_of(const Icon& icon)
{
    std::vector<uint8_t> indexes;
    std::vector<bool> solid;
    const std::vector<uint32_t> palette = quantised(icon, &indexes, &solid);
    const uint32_t row_bytes = static_cast<uint32_t>((icon.width + 3) / 4 * 4);
    const uint32_t mask_bytes = static_cast<uint32_t>((icon.width + 31) / 32 * 4);
    const uint32_t image = 44 + static_cast<uint32_t>(palette.size()) * 8;
    const uint32_t mask = image + row_bytes * static_cast<uint32_t>(icon.height);
    const uint32_t size = mask + mask_bytes * static_cast<uint32_t>(icon.height);
    std::vector<uint8_t> out;
    put(&out, size);
    char name[12] = {};
    std::memcpy(name, icon.name.c_str(), std::min<size_t>(icon.name.size(), 12));
    out.insert(out.end(), name, name + 12);
    put(&out, row_bytes / 4 - 1);
    put(&out, static_cast<uint32_t>(icon.height - 1));
    put(&out, 0);
    put(&out, static_cast<uint32_t>((icon.width * 8 - 1) % 32));
    put(&out, image);
    put(&out, mask);
    put(&out, icon_mode);
    for (uint32_t colour : palette) {
        // 0xRRGGBB as a palette word 0xBBGGRR00.
        const uint32_t word = ((colour & 0xFF) << 24) | (((colour >> 8) & 0xFF) << 16) | (((colour >> 16) & 0xFF) << 8);
        put(&out, word);
        put(&out, word);
    }
    for (int y = 0; y < icon.height; ++y) {
        std::vector<uint8_t> row(row_bytes, 0);
        for (int x = 0; x < icon.width; ++x) row[x] = indexes[static_cast<size_t>(y) * icon.width + x];
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = 0; y < icon.height; ++y) {
        std::vector<uint8_t> row(mask_bytes, 0);
        for (int x = 0; x < icon.width; ++x)
            if (solid[static_cast<size_t>(y) * icon.width + x]) row[x / 8] |= static_cast<uint8_t>(1u << (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The sprite file: the area without its size word (count, first and free offsets), then sprites.
inline std::vector<uint8_t> sprite_file(const std::vector<Icon>& icons)
{
    std::vector<uint8_t> sprites;
    for (const Icon& icon : icons) {
        std::vector<uint8_t> one = sprite_of(icon);
        sprites.insert(sprites.end(), one.begin(), one.end());
    }
    std::vector<uint8_t> out;
    put(&out, static_cast<uint32_t>(icons.size()));
    put(&out, 16);
    put(&out, 16 + static_cast<uint32_t>(sprites.size()));
    out.insert(out.end(), sprites.begin(), sprites.end());
    return out;
}

}  // namespace spritegen
