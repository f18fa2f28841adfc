// Fuzzes what the format change takes from outside: processing command texts (qxconvert --do)
// and palette files. The first byte chooses: even, the rest is a command text, parsed against the
// format command's keys; odd, the rest is a palette file in the Palettes folder, which is read,
// loaded as the palette of a small image and used for a plain and a diffused conversion. Nothing may
// crash, and every index a conversion stores must name an entry of the palette.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/choices.h"
#include "app/image/memory.h"
#include "app/image/tempfile.h"
#include "app/process/command.h"
#include "app/process/format.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"
#include "toolkit/events/handlers.h"

namespace {

std::string folder;

void remove_folder()
{
    unlink((folder + "/Palettes/fuzz.pal").c_str());
    rmdir((folder + "/Palettes").c_str());
    rmdir((folder + "/scrap").c_str());
    rmdir(folder.c_str());
}

Image* source_image()
{
    static Image* image = nullptr;
    if (image) return image;
    if (image_create(19, 7, 24, &image)) std::abort();
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = nullptr;
        if (image_row_write(image, y, &row)) std::abort();
        for (int32_t i = 0; i < 3 * image->width; ++i) row[i] = static_cast<uint8_t>(i * 37 + y * 91);
    }
    return image;
}

void check_indexes(Image* image)
{
    if (image->palette_size < 1 || image->palette_size > (1 << image->bits_per_pixel)) std::abort();
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        if (image_row_read(image, y, &row)) std::abort();
        for (int32_t x = 0; x < image->width; ++x)
            if (row[x] >= image->palette_size) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = "/tmp/qx-fuzz-format-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/Palettes").c_str(), 0700);
    mkdir((folder + "/scrap").c_str(), 0700);
    std::atexit(remove_folder);
    tk_register_toolkit_errors();
    if (tk_msg_load(nullptr, "Messages.txt", nullptr) || tk_handlers_init()) std::abort();
    if (temp_set_scrap_path((folder + "/scrap").c_str()) || temp_files_init() || mem_init()) std::abort();
    if (mem_set_limit(64 << 20)) std::abort();
    process_clear();
    if (scan_palette_files_in((folder + "/Palettes").c_str()) || format_init()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        ProcessStep step;
        process_parse(rest.c_str(), &step);
        return 0;
    }
    std::string path = folder + "/Palettes/fuzz.pal";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(rest.data(), 1, rest.size(), file);
    std::fclose(file);
    if (scan_palette_files_in((folder + "/Palettes").c_str()) || palette_file_count() != 1) std::abort();
    for (int32_t dither : {FORMAT_DITHER_NONE, FORMAT_DITHER_FS}) {
        FormatSettings settings{};
        settings.depth = 8;
        settings.palette_kind = PALETTE_FILE;
        settings.dither = dither;
        Image* converted = nullptr;
        if (!convert_image_format(source_image(), &settings, &converted)) {
            check_indexes(converted);
            image_destroy(&converted);
        }
    }
    return 0;
}
