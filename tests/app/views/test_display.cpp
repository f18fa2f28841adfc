// The display image of a view: its size at the screen's resolution and the zoom, its pixels by
// nearest-neighbour sampling, bands filled only where drawn, and what the window shows.
#include "tests/app/views/view_fixture.h"
#include "toolkit/events/broadcast.h"

namespace qx_test {
namespace {

using DisplayTest = ViewTest;

// The colour a test picture has at (x, y), for deep pictures.
uint32_t pattern(int32_t x, int32_t y) { return static_cast<uint32_t>((x * 37) & 0xFF) | (static_cast<uint32_t>((y * 11) & 0xFF) << 8) | 0x400000; }

// 0x00BBGGRR as the window reads it (0x00RRGGBB).
uint32_t rgb_of(uint32_t word) { return ((word & 0xFF) << 16) | (word & 0xFF00) | ((word >> 16) & 0xFF); }

TEST_F(DisplayTest, SizeFollowsTheResolutionsAndTheZoom)
{
    const tk_screen* screen = tk_screen_info();
    Document* doc = document_with(picture(3000, 3000, 8, 300, [](int32_t, int32_t) { return 0u; }));
    View* view = open_view(doc);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->display, nullptr);
    EXPECT_EQ(view->display->width, 3000 * screen->dpi_x / 300);
    EXPECT_EQ(view->display->height, 3000 * screen->dpi_y / 300);
    if (screen->dpi_x == 96 && screen->dpi_y == 96) {
        EXPECT_EQ(view->display->width, 960);
        EXPECT_EQ(view->display->height, 960);
    }
    EXPECT_EQ(view->scale, VIEW_SCALE_100);

    // 3:2 doubles the zoomed resolution's ratio; nothing is filled until drawn.
    view->zoom_multiplier = 3;
    view->zoom_divider = 2;
    ASSERT_EQ(view_zoom_changed(view), nullptr);
    EXPECT_EQ(view->display->width, 3000 * screen->dpi_x * 3 / (300 * 2));
    EXPECT_EQ(view->scale, view_scale_of(3, 2));
    for (int32_t i = 0; i < view->display->band_count; ++i) EXPECT_EQ(view->display->bands[i].block, nullptr);
}

TEST_F(DisplayTest, PixelsAreSampledFromTheNearestSourcePixel)
{
    const tk_screen* screen = tk_screen_info();
    // Half the screen's resolution: every source pixel covers two display pixels each way.
    const int32_t res = screen->dpi_x / 2;
    ASSERT_EQ(screen->dpi_x, screen->dpi_y);
    struct Case {
        int32_t bpp;
        uint32_t (*value)(int32_t x, int32_t y);
    };
    const Case cases[] = {
        {1, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) & 1); }},
        {4, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 3 + y) & 15); }},
        {8, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7 + y * 3) & 255); }},
        {16, [](int32_t x, int32_t y) { return pattern(x, y) & 0xF8F8F8; }},
        {24, pattern},
        {32, pattern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Document* doc = document_with(picture(13, 5, c.bpp, res, c.value));
        View* view = open_view(doc);
        ASSERT_NE(view, nullptr);
        Image* source = view_frame_state(view)->image;
        ASSERT_EQ(view->display->width, 26);
        ASSERT_EQ(view->display->height, 10);
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 26; ++x) {
                const uint32_t value = c.value(x / 2, y / 2);
                uint32_t expected = c.bpp <= 8 ? source->palette[value] >> 8 : value;
                if (c.bpp == 16) expected |= (expected >> 5) & 0x070707;  // five bits widened
                ASSERT_EQ(shown(view, x, y), rgb_of(expected)) << x << "," << y;
            }
        }
        view_remove(view);
    }
}

TEST_F(DisplayTest, ShrinkingTakesEveryOtherRowAndColumn)
{
    const tk_screen* screen = tk_screen_info();
    Document* doc = document_with(picture(40, 30, 24, screen->dpi_x * 2, pattern));
    View* view = open_view(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->display->width, 20);
    EXPECT_EQ(view->display->height, 15);
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(shown(view, x, y), rgb_of(pattern(2 * x, 2 * y))) << x << "," << y;
    // The page around the picture is white.
    EXPECT_EQ(shown(view, 30, 30), 0xFFFFFFu);
}

TEST_F(DisplayTest, OnlyTheBandsThatAreDrawnAreFilled)
{
    // A tall picture at 100 %: a screenful of rows is drawn, the bands far below are not touched
    // until the view scrolls to them, and bands already filled are not filled again.
    const tk_screen* screen = tk_screen_info();
    Document* doc = document_with(picture(200, 6000, 32, screen->dpi_y, pattern));
    doc->default_height = 6000 * 72000 / screen->dpi_y;  // a page tall enough to scroll through
    View* view = open_view(doc);
    ASSERT_NE(view, nullptr);
    Image* display = view->display;
    ASSERT_EQ(display->height, 6000);
    ASSERT_GT(display->band_count, 10);
    int32_t filled = 0;
    for (int32_t i = 0; i < display->band_count; ++i) filled += display->bands[i].block != nullptr;
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, display->band_count / 2);
    EXPECT_EQ(display->bands[display->band_count - 1].block, nullptr);
    MemBlock* first = display->bands[0].block;

    ASSERT_EQ(tk_set_scroll(view->window, view->extent[0], -3000 * 180 / screen->dpi_y), nullptr);
    drain_queue();
    EXPECT_EQ(display->bands[0].block, first) << "a filled band was made again";
    const int32_t top_row = tk_os_to_px_dy(3000 * 180 / screen->dpi_y);
    EXPECT_EQ(shown(view, 5, 10), rgb_of(pattern(5, top_row + 10)));
    EXPECT_EQ(display->bands[display->band_count - 1].block, nullptr);
}

// Masked pixels show a light checkerboard (8-pixel squares of white and light grey); partly
// transparent ones are blended with it.
TEST_F(DisplayTest, MaskedPixelsShowACheckerboard)
{
    const tk_screen* screen = tk_screen_info();
    for (int32_t mask_bits : {1, 8}) {
        SCOPED_TRACE(mask_bits);
        FrameState* state = picture(24, 20, 24, screen->dpi_x, pattern);
        ASSERT_EQ(image_create(24, 20, mask_bits, &state->mask), nullptr);
        // Solid on the left half; with alpha, one pixel half transparent.
        for (int32_t y = 0; y < 20; ++y) {
            uint8_t* row = nullptr;
            ASSERT_EQ(image_row_write(state->mask, y, &row), nullptr);
            for (int32_t x = 0; x < 12; ++x) put_pixel(row, x, mask_bits, mask_bits == 1 ? 1 : 255);
        }
        uint8_t* row = nullptr;
        ASSERT_EQ(image_row_write(state->mask, 3, &row), nullptr);
        if (mask_bits == 8) row[2] = 128;
        View* view = open_view(document_with(state));
        ASSERT_NE(view, nullptr);
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 24; ++x) {
                const uint32_t checker = ((x / 8 + y / 8) & 1) ? 0xCCCCCC : 0xFFFFFF;
                uint32_t expected = x < 12 ? rgb_of(pattern(x, y)) : checker;
                if (mask_bits == 8 && x == 2 && y == 3) {
                    const uint32_t colour = rgb_of(pattern(x, y));
                    expected = 0;
                    for (int shift = 0; shift < 24; shift += 8)
                        expected |= ((((colour >> shift) & 0xFF) * 128 + ((checker >> shift) & 0xFF) * 127 + 127) / 255) << shift;
                }
                ASSERT_EQ(shown(view, x, y), expected) << x << "," << y;
            }
        }
        view_remove(view);
    }
}

TEST_F(DisplayTest, AFrameNotInMemoryShowsNothing)
{
    Document* doc = nullptr;
    ASSERT_EQ(doc_new(&doc), nullptr);
    View* view = open_view(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->display, nullptr);
    EXPECT_EQ(shown(view, 10, 10), 0xFFFFFFu);
    // The work area is the page: A4 at 100 %.
    EXPECT_EQ(view->extent[2], 595276 / 400);
    EXPECT_EQ(view->extent[1], -841890 / 400);
    EXPECT_EQ(view->extent[0], 0);
    EXPECT_EQ(view->extent[3], 0);
}

TEST_F(DisplayTest, APictureLargerThanThePageCanBeScrolledTo)
{
    Document* doc = document_with(picture(4000, 100, 8, 90, [](int32_t, int32_t) { return 1u; }));
    View* view = open_view(doc);
    ASSERT_NE(view, nullptr);
    // 4000 pixels at 90 dpi: 8000 OS units, beyond the A4 page's 1488.
    EXPECT_GE(view->extent[2], 8000);
    EXPECT_EQ(view->extent[1], -841890 / 400);
}

TEST_F(DisplayTest, MillipointsAndOsUnitsAtTheZoom)
{
    View view{};
    view.scale = VIEW_SCALE_100;
    EXPECT_EQ(view_mpt_to_os(&view, 595276), 1488);
    EXPECT_EQ(view_os_to_mpt(&view, 1488), 595200);
    view.scale = view_scale_of(2, 1);
    EXPECT_EQ(view.scale, 328);
    EXPECT_EQ(view_mpt_to_os(&view, 400 * 1000), 2001);  // 328 / 65536 is a shade over 2 / 400
    EXPECT_EQ(view_scale_of(1, 1), VIEW_SCALE_100);
    EXPECT_EQ(view_scale_of(1, 4), 41);
}

TEST_F(DisplayTest, APaletteChangeRebuildsEveryDisplay)
{
    Document* doc = document_with(picture(10, 10, 24, 90, pattern));
    View* first = open_view(doc);
    View* second = open_view(doc, first);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->display, nullptr);
    EXPECT_TRUE(tk_raise_message(TK_MESSAGE_PALETTE_CHANGE));
    EXPECT_NE(first->display, nullptr);
    EXPECT_NE(second->display, nullptr);
    // New displays, empty until they are drawn again.
    EXPECT_EQ(first->display->bands[0].block, nullptr);
    drain_queue();
    EXPECT_NE(first->display->bands[0].block, nullptr);
    EXPECT_EQ(shown(first, 3, 3), rgb_of(pattern(3 * 90 / tk_screen_info()->dpi_x, 3 * 90 / tk_screen_info()->dpi_y)));
}

}  // namespace
}  // namespace qx_test
