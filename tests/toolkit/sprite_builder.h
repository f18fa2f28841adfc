// Small sprite areas made byte by byte for tests: the header fields worked out from the size and
// depth, the palette, image and mask rows given as bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/graphics/sprites.h"

namespace qx_test {

struct SpriteShape {
    std::string name;
    uint32_t mode;
    int32_t width, height;   // pixels
    int32_t bpp;             // stored bits per pixel (32 for 24-bit words)
    std::vector<uint32_t> palette;              // palette words (each stored twice)
    std::vector<std::vector<uint8_t>> rows;     // image rows, top first (padded to words here)
    std::vector<std::vector<uint8_t>> mask;     // mask rows, or none
    int32_t mask_bpp = 1;
};

inline void put_word(std::vector<uint8_t>* bytes, size_t at, uint32_t value) { std::memcpy(bytes->data() + at, &value, 4); }

// The bytes of one sprite (its 44-byte header first).
inline std::vector<uint8_t> sprite_bytes(const SpriteShape& shape)
{
    const int32_t words = (shape.width * shape.bpp + 31) / 32;
    const int32_t mask_words = (shape.width * shape.mask_bpp + 31) / 32;
    const size_t palette_bytes = shape.palette.size() * 8;
    const size_t image_bytes = static_cast<size_t>(words) * 4 * shape.height;
    const size_t mask_bytes = shape.mask.empty() ? 0 : static_cast<size_t>(mask_words) * 4 * shape.height;
    std::vector<uint8_t> bytes(44 + palette_bytes + image_bytes + mask_bytes, 0);
    put_word(&bytes, 0, static_cast<uint32_t>(bytes.size()));
    std::memcpy(bytes.data() + 4, shape.name.c_str(), std::min<size_t>(shape.name.size(), 12));
    put_word(&bytes, 16, static_cast<uint32_t>(words - 1));
    put_word(&bytes, 20, static_cast<uint32_t>(shape.height - 1));
    put_word(&bytes, 24, 0);
    put_word(&bytes, 28, static_cast<uint32_t>((shape.width * shape.bpp - 1) % 32));
    const size_t image = 44 + palette_bytes;
    put_word(&bytes, 32, static_cast<uint32_t>(image));
    put_word(&bytes, 36, static_cast<uint32_t>(shape.mask.empty() ? image : image + image_bytes));
    put_word(&bytes, 40, shape.mode);
    for (size_t i = 0; i < shape.palette.size(); ++i) {
        put_word(&bytes, 44 + i * 8, shape.palette[i]);
        put_word(&bytes, 48 + i * 8, shape.palette[i]);
    }
    for (size_t row = 0; row < shape.rows.size(); ++row)
        std::memcpy(bytes.data() + image + row * words * 4, shape.rows[row].data(), shape.rows[row].size());
    for (size_t row = 0; row < shape.mask.size(); ++row)
        std::memcpy(bytes.data() + image + image_bytes + row * mask_words * 4, shape.mask[row].data(),
                    shape.mask[row].size());
    return bytes;
}

// A sprite area (size word included) holding the sprites, kept in words so it is aligned.
inline std::vector<uint32_t> sprite_area(const std::vector<SpriteShape>& shapes)
{
    std::vector<uint8_t> bytes(16, 0);
    for (const SpriteShape& shape : shapes) {
        std::vector<uint8_t> sprite = sprite_bytes(shape);
        bytes.insert(bytes.end(), sprite.begin(), sprite.end());
    }
    put_word(&bytes, 0, static_cast<uint32_t>(bytes.size()));
    put_word(&bytes, 4, static_cast<uint32_t>(shapes.size()));
    put_word(&bytes, 8, 16);
    put_word(&bytes, 12, static_cast<uint32_t>(bytes.size()));
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

inline const tk_sprite_area* area_of(const std::vector<uint32_t>& words)
{
    return reinterpret_cast<const tk_sprite_area*>(words.data());
}

}  // namespace qx_test
