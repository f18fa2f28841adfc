// Graphics contexts, colours, lines, rectangles, PLOT shapes and fonts, drawn into a window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/os_dc.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/font.h"
#include "toolkit/graphics/gc.h"

namespace {

using GraphicsTest = qx_test::WindowTest;

TEST(GraphicsContext, PointsConvertWithTruncationAndKeepTheirPixelWhateverTheScroll)
{
    // A context set up by hand: 180 OS units to 96 pixels on both axes.
    tk_gc gc{};
    gc.scale_x = gc.scale_y = 180;
    gc.dpi_x = gc.dpi_y = 96;
    struct Case {
        int32_t origin_x, origin_y, x, y, px, py;
    };
    // px = (x - ox) * 96 / 180 + round(ox * 96 / 180); py = (y - oy) * 96 / -180 - round(oy * 96 / 180)
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},       {0, 0, 180, -180, 96, 96},  {0, 0, 1, -1, 0, 0},    {0, 0, 2, -2, 1, 1},
        {0, 0, -2, 2, -1, -1},    {-90, 0, -88, 0, -47, 0},   {-91, 0, 0, 0, -1, 0},  {0, 30, 30, 0, 16, 0},
        {-100, 50, -100, 50, -53, -27},
    };
    for (const Case& each : cases) {
        // Worked example: origin -91 and x 0 give (0+91)*96/180 = 48 after truncation, plus
        // round(-48.53) = -49, which is -1. Origin -90 and x -88 give 1 + (-48) = -47.
        tk_gc_set_origin(&gc, each.origin_x, each.origin_y);
        gc.dpi_x = gc.dpi_y = 96;
        // The pixel origins are filled in as the second terms of the formula, through tk_muldiv.
        gc.pixel_origin_x = tk_muldiv(each.origin_x, 96, 180);
        gc.pixel_origin_y = -tk_muldiv(each.origin_y, 96, 180);
        int32_t x = each.x, y = each.y;
        tk_gc_point_to_pixels(&gc, &x, &y);
        EXPECT_EQ(x, each.px) << each.origin_x << "," << each.origin_y << " " << each.x << "," << each.y;
        EXPECT_EQ(y, each.py) << each.origin_x << "," << each.origin_y << " " << each.x << "," << each.y;
    }
    // A work-area point lands on the same pixel, relative to the work area, at any scroll offset
    // that is a whole number of pixels.
    for (int32_t scroll : {0, 15, 30, 360, -45}) {
        // Worked example for scroll 15: pixel origin -8 and x 85 give (85+15)*96/180 = 53, plus -8
        // is 45, and 45 + 8 = 53.
        tk_gc_set_origin(&gc, -scroll, 0);
        gc.dpi_x = gc.dpi_y = 96;
        gc.pixel_origin_x = tk_muldiv(-scroll, 96, 180);
        int32_t x = 100 - scroll, y = 0;
        tk_gc_point_to_pixels(&gc, &x, &y);
        EXPECT_EQ(x + tk_muldiv(scroll, 96, 180), 53) << scroll;
    }
    // The inverse lands back on the pixel it started from.
    tk_gc_set_origin(&gc, -37, 11);
    for (int32_t px = -5; px < 40; ++px) {
        int32_t x, y;
        // Pixels -5 to 39 on both axes go to OS units and back and must land on the same pixel
        // despite truncation.
        tk_gc_pixel_to_os(&gc, px, px, &x, &y);
        int32_t cx = x, cy = y;
        tk_gc_point_to_pixels(&gc, &cx, &cy);
        EXPECT_EQ(cx, px);
        EXPECT_EQ(cy, px);
    }
}

TEST(Colours, DistancesAndNearestColours)
{
    // The squared difference of each channel is weighted 1 for the top byte, 10 for the second and
    // 3 for the third.
    EXPECT_EQ(tk_colour_distance(0xFF000000, 0x00000000), 255 * 255);
    EXPECT_EQ(tk_colour_distance(0x0000FF00, 0x00000000), 3 * 255 * 255);
    EXPECT_EQ(tk_colour_distance(0x00FF0000, 0x00000000), 10 * 255 * 255);
    const uint32_t list[] = {0xFFFFFF00, 0x00000000, 0x0000FF00, 0x0000FF00};
    // 0x0000EE00 is 3*17*17 from both entry 2 and entry 3, and the lower index wins.
    EXPECT_EQ(tk_colour_nearest(0x0000EE00, list, 4), 2) << "the first of equals";
    // 0x10101000 is 14*16*16 = 3584 from black, far less than from any other entry.
    EXPECT_EQ(tk_colour_nearest(0x10101000, list, 4), 1);
}

class DrawTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // Every test draws into this 200 by 150 window.
        window_ = make_window(WS_OVERLAPPEDWINDOW, 50, 50, 200, 150);
    }

    template <class Draw>
    void draw(Draw draw_fn)
    {
        // Clears to white 0xFFFFFF, then runs the drawing code inside a graphics context.
        qx_test::draw_with_context(window_, 0xFFFFFF, [&](os_dc) { draw_fn(); });
    }

    // Reads a pixel back; 0x0000FF00 set as a colour reads back as 0xFF0000.
    uint32_t at(int32_t x, int32_t y) const { return qx_test::pixel_at(window_, x, y); }

    // Reads row by row, 30000 values, so two frames can be compared whole.
    std::vector<uint32_t> all() const
    {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 150; ++y)
            for (int32_t x = 0; x < 200; ++x) pixels.push_back(at(x, y));
        return pixels;
    }

    os_hwnd window_ = nullptr;
};

TEST_F(DrawTest, RectanglesIncludeOrExcludeTheirFarEdgesAndLinesDrawBothEnds)
{
    // At 96 dpi 15 OS units are 8 pixels. (30, -30) is pixel (16, 16); (60, -75) is (32, 40).
    draw([] {
        tk_set_colour(0x0000FF00);
        // The inclusive fill covers columns 16 to 32 and rows 15 to 39; the exclusive fill below
        // drops column 32 and row 15.
        tk_rect_fill(30, -75, 30, 45);
    });
    EXPECT_EQ(at(16, 15), 0xFF0000u) << "the row above the top edge";
    EXPECT_EQ(at(32, 15), 0xFF0000u) << "the right column";
    EXPECT_EQ(at(16, 39), 0xFF0000u);
    EXPECT_EQ(at(16, 40), 0xFFFFFFu);
    EXPECT_EQ(at(33, 20), 0xFFFFFFu);
    EXPECT_EQ(at(15, 20), 0xFFFFFFu);
    draw([] {
        tk_set_colour(0x0000FF00);
        tk_rect_fill_exclusive(30, -75, 30, 45);
    });
    EXPECT_EQ(at(16, 16), 0xFF0000u);
    EXPECT_EQ(at(31, 39), 0xFF0000u);
    EXPECT_EQ(at(32, 20), 0xFFFFFFu);
    EXPECT_EQ(at(20, 15), 0xFFFFFFu);
    EXPECT_EQ(at(20, 40), 0xFFFFFFu);

    draw([] {
        tk_set_colour(0x00000000);
        tk_move(30, -30);
        // 90 OS units is pixel 48, the end pixel of the line.
        tk_draw(90, -30);
    });
    EXPECT_EQ(at(16, 16), 0x000000u);
    EXPECT_EQ(at(48, 16), 0x000000u) << "the end pixel is drawn";
    EXPECT_EQ(at(49, 16), 0xFFFFFFu);
    draw([] {
        tk_set_colour(0x00000000);
        tk_plot(TK_PLOT_MOVE, 30, -30);
        // The PLOT line stops at pixel 47.
        tk_plot(TK_PLOT_LINE, 90, -30);
    });
    EXPECT_EQ(at(47, 16), 0x000000u);
    EXPECT_EQ(at(48, 16), 0xFFFFFFu) << "a PLOT line leaves its end pixel";
}

TEST_F(DrawTest, ExclusiveOrColoursTurnOneDesktopColourIntoAnotherAndBack)
{
    std::vector<uint32_t> before;
    draw([&] {
        tk_set_eor_colour(0, 1);
        // 0x222222 turns white into 0xDDDDDD, since 0xFFFFFF ^ 0x222222 = 0xDDDDDD.
        EXPECT_EQ(tk_current_colour(), 0x222222u);
    });
    // The baseline is the plain white window.
    before = all();
    // Drawing an outline and a line twice by exclusive-or leaves nothing behind.
    draw([] {
        // The whole set of shapes is drawn twice, so every pixel is inverted an even number of
        // times.
        for (int pass = 0; pass < 2; ++pass) {
            tk_set_eor_colour(0, 1);
            tk_rect_outline(30, -120, 150, 90);
            tk_move(10, -10);
            tk_draw(300, -200);
            tk_rect_fill(200, -100, 30, 30);
        }
    });
    EXPECT_EQ(all(), before);
    draw([] {
        tk_set_eor_colour(0, 1);
        tk_rect_fill(30, -75, 30, 45);
    });
    EXPECT_EQ(at(20, 20), 0xDDDDDDu) << "white turned into desktop colour 1";
}

TEST_F(DrawTest, PlotShapesFillTheirTrianglesRectanglesCirclesAndSectors)
{
    // Centre (0, 0) in the middle of the window: OS (180, -135) is pixel (96, 72).
    draw([] {
        tk_set_colour(0x00000000);
        tk_plot(TK_PLOT_MOVE, 180, -135);
        tk_plot(TK_PLOT_MOVE, 280, -135);
        // Moves to the centre, then to a point 100 units to the right, which sets a radius of 53
        // pixels and a fraction; the sector then runs anticlockwise to the point straight above.
        tk_plot(TK_PLOT_SECTOR, 180, -35);
    });
    // The quarter between the positive x axis and the positive y axis (upwards): up and right.
    EXPECT_EQ(at(96 + 20, 72 - 20), 0x000000u);
    EXPECT_EQ(at(96 - 20, 72 - 20), 0xFFFFFFu);
    EXPECT_EQ(at(96 + 20, 72 + 20), 0xFFFFFFu);
    EXPECT_EQ(at(96 - 20, 72 + 20), 0xFFFFFFu);
    // (141, 27) is about 64 pixels from the centre and (146, 67) about 50.
    EXPECT_EQ(at(96 + 45, 72 - 45), 0xFFFFFFu) << "outside the radius of 54 pixels";
    EXPECT_EQ(at(96 + 50, 72 - 5), 0x000000u) << "inside it";

    draw([] {
        tk_set_colour(0x0000FF00);
        tk_plot(TK_PLOT_MOVE, 30, -30);
        // Corners at pixels (16, 16) and (32, 32).
        tk_plot(TK_PLOT_RECTANGLE, 60, -60);
        tk_set_colour(0x00FF0000);
        tk_plot(TK_PLOT_MOVE, 150, -150);
        tk_plot(TK_PLOT_MOVE, 300, -150);
        // The triangle's corners are the two previous points and this one: pixels (80, 80), (160,
        // 80) and (80, 16).
        tk_plot(TK_PLOT_TRIANGLE, 150, -30);
        tk_set_colour(0xFF000000);
        tk_plot(TK_PLOT_MOVE, 330, -180);
        // OS (330, -225) is pixel (176, 120).
        tk_plot(TK_PLOT_POINT, 330, -225);
    });
    EXPECT_EQ(at(16, 16), 0xFF0000u);
    EXPECT_EQ(at(32, 32), 0xFF0000u) << "both corners belong to the rectangle";
    EXPECT_EQ(at(33, 32), 0xFFFFFFu);
    EXPECT_EQ(at(82, 75), 0x00FF00u) << "inside the triangle";
    EXPECT_EQ(at(150, 20), 0xFFFFFFu) << "outside it";
    EXPECT_EQ(at(176, 120), 0x0000FFu) << "the single point";

    // A circle outline of radius 16 pixels around (96, 72).
    draw([] {
        tk_set_colour(0x00000000);
        tk_plot(TK_PLOT_MOVE, 180, -135);
        // A radius of 30 OS units is 16 pixels; only the ring is drawn, so the centre and pixel 17
        // stay white.
        tk_plot(TK_PLOT_CIRCLE, 210, -135);
    });
    EXPECT_EQ(at(96 + 16, 72), 0x000000u);
    EXPECT_EQ(at(96, 72 - 16), 0x000000u);
    EXPECT_EQ(at(96, 72), 0xFFFFFFu);
    EXPECT_EQ(at(96 + 17, 72), 0xFFFFFFu);
}

TEST_F(DrawTest, FontsAreSizedInSixteenthsOfAPointAndTextIsAlignedAtItsPoint)
{
    // 192 sixteenths of a point is 12 points, and 12 points at 96 dpi is 16 pixels.
    tk_font font = tk_font_create(nullptr, 0, 192);
    ASSERT_NE(font, nullptr);
    char face[64];
    int32_t points = 0;
    os_font_describe(font, face, sizeof face, &points);
    EXPECT_EQ(points, 12) << "16 pixels at 96 dpi";
    tk_font_metrics_block metrics{};
    draw([&] {
        tk_font_select(font);
        tk_font_metrics(&metrics);
    });
    // The height must be at least the 16 pixels asked for.
    EXPECT_GE(metrics.height, 16);
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
    EXPECT_GT(metrics.ave_char_width, 0);

    // Right-aligned on the baseline at (100, 60) pixels: ink only left of x = 100 and above row 61.
    draw([&] {
        tk_font_select(font);
        // Alignment 0x2 puts the right edge of the text at the point.
        tk_font_align(0x2);
        tk_set_desktop_colour(0x80 | (7 << 4) | 0);  // transparent background
        // OS (188, -113) is pixel (100, 60) after truncation.
        tk_font_paint("WWW", TK_PAINT_OS_UNITS, 188, -113);
    });
    int inked = 0;
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (at(x, y) != 0xFFFFFFu) {
                ++inked;
                EXPECT_LT(x, 101) << "right of the point";
                EXPECT_LT(y, 62) << "below the baseline";
            }
    // Requires some ink, so the bounds checks above cannot pass on an empty window.
    EXPECT_GT(inked, 20);
    // Deleting a font a context still has chosen puts the device's own back.
    draw([&] {
        tk_font_select(font);
        // Deleting the font while it is selected leaves the context with no font instead of a
        // deleted one.
        tk_font_delete(font);
        EXPECT_EQ(tk_gc_current()->font, nullptr);
    });
}

}  // namespace
