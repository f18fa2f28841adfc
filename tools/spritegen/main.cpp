// qx_spritegen: draws the UI icons and writes them as the sprite file embedded as "Sprites.spr".
//
//     qx_spritegen OUTPUT.spr [--preview SHEET.ppm]
//
// The preview is a contact sheet of every icon at three times its size on a light background, for
// looking the icons over.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/spritegen/icons.h"

namespace {

// Returns true only when every byte went out and the close succeeded, since buffered data can
// still fail to be written at close.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Builds a binary PPM (P6) sheet with 8 columns of 120-pixel cells, each holding a 40-pixel source
// square inset by 2 source pixels. For example, 17 icons give (17 + 7) / 8 = 3 rows, so the sheet
// is 960 by 360.
std::vector<uint8_t> contact_sheet(const std::vector<spritegen::Icon>& icons)
{
    const int zoom = 3;
    const int cell = 40 * zoom;
    const int columns = 8;
    const int rows = (static_cast<int>(icons.size()) + columns - 1) / columns;
    const int width = columns * cell;
    const int height = rows * cell;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3, 0xF0);
    for (size_t n = 0; n < icons.size(); ++n) {
        const spritegen::Icon& icon = icons[n];
        const int left = static_cast<int>(n % columns) * cell + zoom * 2;
        const int top = static_cast<int>(n / columns) * cell + zoom * 2;
        for (int y = 0; y < icon.height * zoom; ++y)
            for (int x = 0; x < icon.width * zoom; ++x) {
                // Nearest-neighbour scaling: each of the zoom × zoom output pixels reads source
                // pixel (x / 3, y / 3).
                const size_t at = static_cast<size_t>(y / zoom) * icon.width + x / zoom;
                // Uses the same half-coverage threshold as the sprite mask, so the sheet hides the
                // pixels the mask hides and leaves the 0xF0 grey showing.
                if (icon.alpha[at] < 0.5f) continue;
                uint8_t* out = &pixels[(static_cast<size_t>(top + y) * width + left + x) * 3];
                out[0] = static_cast<uint8_t>(icon.rgb[at] >> 16);
                out[1] = static_cast<uint8_t>(icon.rgb[at] >> 8);
                out[2] = static_cast<uint8_t>(icon.rgb[at]);
            }
    }
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    // Accepts only OUTPUT alone, or OUTPUT followed by exactly --preview and a sheet path; any
    // other form exits with 2.
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--preview") == 0)) {
        std::fprintf(stderr, "usage: qx_spritegen OUTPUT.spr [--preview SHEET.ppm]\n");
        return 2;
    }
    const std::vector<spritegen::Icon> icons = spritegen::all_icons();
    // The sprite file is written first; if it fails, no preview is attempted and the exit code is
    // 1.
    if (!write_file(argv[1], spritegen::sprite_file(icons))) {
        std::fprintf(stderr, "qx_spritegen: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 4 && !write_file(argv[3], contact_sheet(icons))) {
        std::fprintf(stderr, "qx_spritegen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
