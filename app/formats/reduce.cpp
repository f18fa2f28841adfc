// Reducing deep images to the standard 256 colours, for writers that store at most 8 bits.
#include "app/formats/reduce.h"

#include "app/image/palette.h"
#include "app/process/format.h"

tk_err reduce_to_standard_256(Image* image, Image** out_image)
{
    *out_image = nullptr;
    Image* copy = nullptr;
    TK_TRY(image_create(image->width, image->height, 8, &copy));
    image_copy_description(image, copy);
    copy->colour_space = IMAGE_RGB;
    palette_set_default(copy);
    tk_err err = dither_image(format_remembered(), image, copy);
    if (err) {
        image_destroy(&copy);
        return err;
    }
    *out_image = copy;
    return nullptr;
}
