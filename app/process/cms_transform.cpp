// Colour management: opening profiles on first use, the one cached transform, and transform_row.
#include <cstring>
#include <new>
#include <vector>

#include "app/image/profile_table.h"
#include "app/process/cms.h"
#include "app/process/cms_internal.h"
#include "platform/os_cms.h"
#include "platform/os_registry.h"

namespace {

// The single cached transform and the exact inputs it was made from; make reuses it only when
// every field matches, and the profile handles let cms_forget_handle drop it before any of those
// profiles is closed.
struct CachedTransform {
    os_cms_transform transform = nullptr;
    os_cms_profile source = nullptr, destination = nullptr, proof = nullptr;
    int32_t source_format = 0, destination_format = 0, intent = 0;
};
CachedTransform cached;

// The engine's layout for a row format; palette and 5-5-5 rows go through 32-bit words.
int32_t engine_format(int32_t format)
{
    // Only CMYK and RGB rows are bytes the engine reads directly; every other format, including
    // palette, 5-5-5 and word rows, is handled as 32-bit RGBX words.
    switch (format) {
    case CMS_PIXEL_CMYK: return OS_CMS_CMYK;
    case CMS_PIXEL_RGB: return OS_CMS_RGB;
    default: return OS_CMS_RGBX;
    }
}

tk_err engine_error() { return tk_make_error_text(0, "{CMSENGINE}", os_cms_last_error()); }

// Makes the transform from SOURCE_REF to DESTINATION_REF; null (and no error) when either has no
// profile or the destination is not active.
tk_err make(const ColourProfileRef* source_ref, int32_t source_format, const ColourProfileRef* destination_ref,
            int32_t destination_format, bool use_cache, os_cms_transform* out)
{
    *out = nullptr;
    // An inactive destination means no colour management: the caller gets a null transform and no
    // error, and leaves its pixels as they are.
    if (!destination_ref->active) return nullptr;
    tk_err err = nullptr;
    auto* source = static_cast<os_cms_profile>(cms_profile_handle(source_ref->index, &err));
    // A source index with no table entry leaves err null, so this returns no error and a null
    // transform; only a failed open reports one.
    if (!source) return err;
    auto* destination = static_cast<os_cms_profile>(cms_profile_handle(destination_ref->index, &err));
    if (!destination) return err;
    os_cms_profile proof = nullptr;
    if (destination_ref->proofing) {
        proof = static_cast<os_cms_profile>(cms_profile_handle(destination_ref->proof_index, &err));
        // A proof index with no table entry gives a null proof without an error, and the transform
        // is then made without proofing.
        if (err) return err;
    }
    const int32_t in = engine_format(source_format), out_format = engine_format(destination_format);
    const int32_t intent = destination_ref->intent;
    // The cache compares engine layouts, not row formats, so palette, 5-5-5 and word rows can
    // share one cached transform.
    if (use_cache && cached.transform && cached.source == source && cached.destination == destination &&
        cached.proof == proof && cached.source_format == in && cached.destination_format == out_format &&
        cached.intent == intent) {
        *out = cached.transform;
        return nullptr;
    }
    // The rendering intent is passed twice, once for the conversion and once for the proofing
    // step.
    os_cms_transform transform = os_cms_create_transform(source, in, destination, out_format, intent, proof, intent);
    if (!transform) return engine_error();
    // Uncached transforms belong to the caller, who frees them with cms_free_transform; a cached
    // one replaces the previous cached transform, which is deleted first.
    if (use_cache) {
        cms_drop_transform();
        cached = {transform, source, destination, proof, in, out_format, intent};
    }
    *out = transform;
    return nullptr;
}

// Widens a 5-bit channel to 8 bits by repeating its top bits in the low three: 31 gives 248 | 7 =
// 255 and 16 gives 128 | 4 = 132, so 0 and 31 map to 0 and 255.
uint32_t widen5(uint32_t value) { return (value << 3) | (value >> 2); }

}  // namespace

void* cms_profile_handle(int32_t index, tk_err* out_err)
{
    // The built-in sRGB profile is opened on the first request and the same handle is returned for
    // the rest of the program.
    if (index == CMS_BUILT_IN_SRGB) {
        static os_cms_profile srgb = os_cms_open_srgb();
        if (!srgb) *out_err = tk_make_error(TK_ERR_NO_MEMORY);
        return srgb;
    }
    ProfileEntry* entry = profile_entry(index);
    // An unknown index is not an error: out_err is left untouched and the caller sees a null
    // handle.
    if (!entry) return nullptr;
    // Table profiles are opened on first use and then reused from their entry.
    if (entry->handle) return entry->handle;
    os_cms_profile profile = nullptr;
    bool opened = entry->kind == PROFILE_EMBEDDED ? os_cms_open_memory(entry->data.data(), entry->data.size(), &profile)
                                                  : os_cms_open_file(entry->path.c_str(), &profile);
    if (!opened) {
        *out_err = engine_error();
        return nullptr;
    }
    cms_keep_handle(entry, profile);
    return profile;
}

// Stores an opened profile in its entry and installs the closer the table calls when an entry
// goes; the closer drops the cached transform first if it uses that profile, then closes it, so
// the cache never holds a closed handle.
void cms_keep_handle(ProfileEntry* entry, void* handle)
{
    // The table closes what it holds when an entry goes.
    profile_set_closer([](void* gone) {
        cms_forget_handle(gone);
        os_cms_close(static_cast<os_cms_profile>(gone));
    });
    entry->handle = handle;
}

void cms_forget_handle(void* handle)
{
    if (handle && (cached.source == handle || cached.destination == handle || cached.proof == handle))
        cms_drop_transform();
}

void cms_drop_transform()
{
    os_cms_delete_transform(cached.transform);
    cached = {};
}

tk_err transform_row(void* destination, const void* source, int32_t count, const ColourProfileRef* source_ref,
                     int32_t source_format, const ColourProfileRef* destination_ref, int32_t destination_format)
{
    // Empty or negative rows do nothing and are not an error.
    if (count <= 0) return nullptr;
    os_cms_transform transform = nullptr;
    TK_TRY(make(source_ref, source_format, destination_ref, destination_format, true, &transform));
    // No transform means colour management is off for this pair, and the destination is left
    // unwritten.
    if (!transform) return nullptr;
    const size_t pixels = static_cast<size_t>(count);
    // Byte rows (CMYK, RGB) go straight through the engine; a palette, 5-5-5 or word format on
    // either side sends the row through the working words.
    const bool via_words = source_format >= CMS_PIXEL_PALETTE || destination_format >= CMS_PIXEL_PALETTE;
    if (!via_words) {
        os_cms_transform_pixels(transform, source, destination, pixels);
        return nullptr;
    }
    // Palette and 5-5-5 rows go through a working row of 32-bit words.
    static std::vector<uint32_t> words;
    // The word buffer is kept between calls and only grows, so it fits the longest row seen; a
    // failed resize comes back as an error, not an exception.
    TK_TRY(tk_no_throw([&]() -> tk_err {
        if (words.size() < pixels) words.resize(pixels);
        return nullptr;
    }));
    if (source_format == CMS_PIXEL_PALETTE) {
        const auto* in = static_cast<const uint32_t*>(source);
        // Palette words hold the colour above the low byte; shifting down by 8 puts red in the
        // lowest byte as the engine's RGBX expects.
        for (size_t x = 0; x < pixels; ++x) words[x] = in[x] >> 8;
    } else if (source_format == CMS_PIXEL_555) {
        const auto* in = static_cast<const uint16_t*>(source);
        // Red is bits 0-4, green 5-9 and blue 10-14; each is widened and placed in bytes 0, 1 and
        // 2, so 0x7FFF becomes 0x00FFFFFF.
        for (size_t x = 0; x < pixels; ++x)
            words[x] = widen5(in[x] & 31) | widen5((in[x] >> 5) & 31) << 8 | widen5((in[x] >> 10) & 31) << 16;
    } else if (source_format == CMS_PIXEL_WORD) {
        std::memcpy(words.data(), source, pixels * 4);
    } else {
        return tk_make_error(TK_ERR_MEMORY_CORRUPT);  // byte rows only turn into byte rows
    }
    // The engine converts the words in place, using one buffer as both input and output.
    os_cms_transform_pixels(transform, words.data(), words.data(), pixels);
    if (destination_format == CMS_PIXEL_PALETTE) {
        auto* out = static_cast<uint32_t*>(destination);
        // Only the low 24 colour bits are kept, moved back above the low byte.
        for (size_t x = 0; x < pixels; ++x) out[x] = (words[x] & 0xFFFFFF) << 8;
    } else if (destination_format == CMS_PIXEL_555) {
        auto* out = static_cast<uint16_t*>(destination);
        // Keeps the top five bits of each byte: 255 gives 31 and 132 gives 16, so widening then
        // narrowing returns the original 5-bit value.
        for (size_t x = 0; x < pixels; ++x)
            out[x] = static_cast<uint16_t>((words[x] >> 3 & 31) | (words[x] >> 11 & 31) << 5 | (words[x] >> 19 & 31) << 10);
    } else {
        std::memcpy(destination, words.data(), pixels * 4);
    }
    return nullptr;
}

// Makes an uncached transform; the result is null with no error when either side has no profile or
// the destination is inactive.
tk_err cms_make_transform(const ColourProfileRef* source_ref, int32_t source_format,
                          const ColourProfileRef* destination_ref, int32_t destination_format, void** out_transform)
{
    os_cms_transform transform = nullptr;
    TK_TRY(make(source_ref, source_format, destination_ref, destination_format, false, &transform));
    *out_transform = transform;
    return nullptr;
}

void cms_run_transform(void* transform, const void* source, void* destination, size_t count)
{
    os_cms_transform_pixels(static_cast<os_cms_transform>(transform), source, destination, count);
}

void cms_free_transform(void* transform) { os_cms_delete_transform(static_cast<os_cms_transform>(transform)); }

bool cms_display_row(const Image* image, const uint8_t* in, uint32_t* words, int32_t count)
{
    // 32-bit CMYK pictures are always converted; other pictures only when colour management is
    // active.
    const bool cmyk = image->colour_space == IMAGE_CMYK && image->bits_per_pixel == 32;
    if (!cmyk && !cms_settings.active) return false;
    ColourProfileRef source = image->profile;
    source.index = cms_image_profile(image);
    if (source.index < 0) return false;
    ColourProfileRef display = monitor_colour_ref();
    if (!display.active || display.index < 0) {
        if (!cmyk) return false;
        // CMYK pixels are always shown through their profile, on sRGB when the display itself is
        // not colour-managed.
        display = {CMS_BUILT_IN_SRGB, CMS_PERCEPTUAL, 1, 0, -1};
    }
    // CMYK bytes from IN become RGB words; other pictures' words, already RGB, are converted in
    // place.
    tk_err err = cmyk ? transform_row(words, in, count, &source, CMS_PIXEL_CMYK, &display, CMS_PIXEL_WORD)
                      : transform_row(words, words, count, &source, CMS_PIXEL_WORD, &display, CMS_PIXEL_WORD);
    if (err) return false;
    if (cmyk)
        for (int32_t x = 0; x < count; ++x) words[x] &= 0xFFFFFF;
    return true;
}

// --- damaged profiles already reported -------------------------------------------------------------

namespace {
// Key under the current user holding the list of damaged profiles already reported.
constexpr const char* damaged_key = "Software\\Tarnwick\\Quorix\\CMS";
}

std::string cms_known_damaged()
{
    os_hkey key = nullptr;
    if (os_reg_open_key(OS_HKEY_CURRENT_USER, damaged_key, OS_KEY_READ, &key) != 0) return {};
    std::string text;
    size_t size = 0;
    uint32_t type = 0;
    // The first query only asks for the size; values that are not strings, or are 1 MB or larger,
    // leave the result empty.
    if (os_reg_query_value(key, "Damaged", &type, nullptr, &size) == 0 && type == OS_REG_SZ && size < (1u << 20)) {
        text.resize(size);
        if (os_reg_query_value(key, "Damaged", &type, text.data(), &size) != 0) text.clear();
        // Cuts the text at its first NUL, dropping the terminator the stored size counts; a failed
        // read leaves it empty.
        text.resize(std::strlen(text.c_str()));
    }
    os_reg_close_key(key);
    return text;
}

void cms_set_known_damaged(const std::string& paths)
{
    os_hkey key = nullptr;
    if (os_reg_create_key(OS_HKEY_CURRENT_USER, damaged_key, OS_KEY_WRITE, &key) != 0) return;
    // The size counts the terminator, so it is stored with the string.
    os_reg_set_value(key, "Damaged", OS_REG_SZ, paths.c_str(), paths.size() + 1);
    os_reg_close_key(key);
}
