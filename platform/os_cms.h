// The colour engine: ICC profiles and colour transforms between them, on Little CMS.
//
// Profiles and transforms are opaque handles. Every call that can fail returns false (or null)
// and leaves the engine's message about it in os_cms_last_error, so callers can pass the engine's
// own words on. Handles may be used from any thread, one thread per transform at a time; the
// printing code may hold transforms of its own beside the display's.
#pragma once
#include <cstddef>
#include <cstdint>

struct os_cms_profile_rec;
struct os_cms_transform_rec;
using os_cms_profile = os_cms_profile_rec*;
using os_cms_transform = os_cms_transform_rec*;

// Pixel layouts a transform reads and writes, one byte per channel.
enum : int32_t {
    OS_CMS_CMYK = 2,  // cyan, magenta, yellow, black
    OS_CMS_RGB = 3,   // red, green, blue
    OS_CMS_RGBX = 4,  // red, green, blue and one byte the transform leaves alone
};

// Rendering intents.
enum : int32_t {
    OS_CMS_PERCEPTUAL = 0,
    OS_CMS_RELATIVE = 1,
    OS_CMS_SATURATION = 2,
    OS_CMS_ABSOLUTE = 3,
};

// Header colour-space signatures.
constexpr uint32_t OS_CMS_SPACE_RGB = 0x52474220;   // "RGB "
constexpr uint32_t OS_CMS_SPACE_CMYK = 0x434D594B;  // "CMYK"

// Opens the profile in the file at PATH / in the SIZE bytes at DATA (copied; DATA may go
// afterwards). False when the file cannot be read or the engine refuses the profile.
bool os_cms_open_file(const char* path, os_cms_profile* out_profile);
bool os_cms_open_memory(const void* data, size_t size, os_cms_profile* out_profile);
// The engine's own sRGB profile (never fails short of memory: null then).
os_cms_profile os_cms_open_srgb();
// Closes PROFILE (null does nothing). Transforms made from it stay usable.
void os_cms_close(os_cms_profile profile);

// The colour-space signature of PROFILE's header (OS_CMS_SPACE_*, or any other signature).
uint32_t os_cms_colour_space(os_cms_profile profile);
// The text of PROFILE's tag SIGNATURE ('desc', 'dmnd', 'dmdd', as a big-endian word), in
// English where it has several languages, as printable ASCII (others become '?') cut to fit
// CAPACITY bytes. False, with OUT empty, when the profile has no such tag or it holds no text.
bool os_cms_tag_text(os_cms_profile profile, uint32_t signature, char* out, size_t capacity);
// Whether PROFILE has the tag SIGNATURE.
bool os_cms_has_tag(os_cms_profile profile, uint32_t signature);

// A transform from SOURCE (pixels in layout SOURCE_FORMAT) to DESTINATION (DESTINATION_FORMAT) with
// INTENT. With PROOF not null it soft-proofs: the colours are first taken through PROOF with
// PROOF_INTENT, then shown on DESTINATION with the absolute intent. Null when the engine refuses.
os_cms_transform os_cms_create_transform(os_cms_profile source, int32_t source_format, os_cms_profile destination,
                                         int32_t destination_format, int32_t intent, os_cms_profile proof,
                                         int32_t proof_intent);
// Transforms COUNT pixels from IN to OUT; OUT may be IN when both layouts have the same size.
void os_cms_transform_pixels(os_cms_transform transform, const void* in, void* out, size_t count);
// Deletes TRANSFORM (null does nothing).
void os_cms_delete_transform(os_cms_transform transform);

// The engine's message about the last failure on this thread ("" when there was none).
const char* os_cms_last_error();
