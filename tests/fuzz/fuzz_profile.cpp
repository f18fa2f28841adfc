// Fuzzes what happens to a colour profile found inside an image file: the check and description
// when it is registered, and a transform from it to sRGB.
#include <cstddef>
#include <cstdint>

#include "app/image/image.h"
#include "app/process/cms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ColourProfileRef ref = {-1, 0, 0, 0, -1};
    if (add_embedded_profile(&ref, data, size) == nullptr) {
        const ColourProfileRef srgb = {CMS_BUILT_IN_SRGB, CMS_PERCEPTUAL, 1, 0, -1};
        uint8_t row[3 * 4] = {0, 0, 0, 255, 255, 255, 12, 200, 99, 1, 2, 3};
        transform_row(row, row, 4, &ref, CMS_PIXEL_RGB, &srgb, CMS_PIXEL_RGB);
        uint32_t cmyk[2] = {0x00FF8040, 0xFF000000};
        transform_row(cmyk, cmyk, 2, &ref, CMS_PIXEL_CMYK, &srgb, CMS_PIXEL_WORD);
        release_colour_ref(&ref);
    }
    cms_drop_transform();
    return 0;
}
