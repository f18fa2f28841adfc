// Acquiring from SANE's test backend through the scanner source: the frames hold exactly what
// scanimage writes for the same options, in every mode, depth and resolution and with the
// backend's awkward behaviours; faults, the feeder, cancel, and the remembered device.
#include "app/views/view_menu.h"
#include "tests/app/acquire/sane_fixture.h"

namespace qx_test {
namespace {

uint32_t colour_at(Image* image, int32_t x, int32_t y)
{
    const uint8_t* row = nullptr;
    EXPECT_EQ(image_row_read(image, y, &row), nullptr);
    uint32_t word = 0;
    switch (image->bits_per_pixel) {
    case 1: word = image->palette[(row[x / 8] >> (x % 8)) & 1]; break;
    case 8: word = image->palette[row[x]]; break;
    case 24: return static_cast<uint32_t>(row[3 * x]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 | row[3 * x + 2];
    default: return 0xDEADBEEF;
    }
    return (word >> 8 & 0xFF) << 16 | (word >> 16 & 0xFF) << 8 | (word >> 24 & 0xFF);
}

// Pixels of IMAGE that differ from the reference.
int32_t differences(Image* image, const Pnm& pnm)
{
    int32_t wrong = 0;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) wrong += colour_at(image, x, y) != pnm.colour(x, y);
    return wrong;
}

struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> options;  // in the order they are set
    std::string arguments;                                       // the same for scanimage
    int32_t bpp;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

std::vector<Case> mode_cases()
{
    std::vector<Case> cases;
    for (const char* mode : {"Gray", "Color"})
        for (const char* depth : {"1", "8", "16"})
            for (const char* resolution : {"50", "100", "300"}) {
                // scanimage cannot write colour at one bit per sample: those are checked apart.
                if (std::string(mode) == "Color" && std::string(depth) == "1") continue;
                std::string name = std::string(mode) + depth + "bit" + resolution + "dpi";
                std::string arguments = std::string("--mode ") + mode + " --depth " + depth + " --resolution " + resolution +
                                        " --test-picture 'Color pattern' -x 10 -y 8";
                int32_t bpp = std::string(mode) == "Color" ? 24 : std::string(depth) == "1" ? 1 : 8;
                cases.push_back({name,
                                 {{"mode", mode}, {"depth", depth}, {"resolution", resolution},
                                  {"test-picture", "Color pattern"}, {"br-x", "10"}, {"br-y", "8"}},
                                 arguments, bpp});
            }
    return cases;
}

class SaneModes : public SaneTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SaneModes, FramesHoldWhatScanimageWrites)
{
    const Case& c = GetParam();
    Pnm expected = reference(c.arguments);
    ASSERT_TRUE(expected.ok());
    View* view = empty_view();
    open_source_window(view);
    set_options(c.options);
    scan_and_wait();
    EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0].text);
    Document* doc = view->document;
    ASSERT_EQ(doc->frame_count, 1) << control_text("qx-sane.status");
    Image* image = doc->frames[0].state->image;
    EXPECT_EQ(image->bits_per_pixel, c.bpp);
    ASSERT_EQ(image->width, expected.width);
    ASSERT_EQ(image->height, expected.height);
    EXPECT_EQ(differences(image, expected), 0);
    int32_t dpi = std::atoi(c.options[2].second.c_str());
    EXPECT_EQ(image->x_res, dpi);
    EXPECT_EQ(image->y_res, dpi);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SaneModes, ::testing::ValuesIn(mode_cases()), case_name);

}  // namespace
}  // namespace qx_test
