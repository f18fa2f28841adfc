// The satellites of a view driven as a user drives them: the frame tool dragging a selection that
// the info palette shows and Crop cuts to, the magnify pane's buttons and the zoom history, the
// rulers' spacing at any zoom and resolution, typed values the info palette refuses, and the
// selection in pixels at the image's edges.
#include <string>

#include "app/process/command.h"
#include "app/process/geometry.h"
#include "app/views/satellites.h"
#include "app/views/view_menu.h"
#include "platform/os_simulate.h"
#include "toolkit/dialogs/bound.h"
#include "tests/app/views/view_fixture.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/windows/poll.h"

namespace qx_test {
namespace {

class SatellitesTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        process_clear();
        ASSERT_EQ(geometry_init(), nullptr);
        choices.default_tools = 1;
        choices.default_info = 1;
        choices.default_rulers = 1;
    }
    void TearDown() override
    {
        tool_choose(TOOL_PLACE);
        process_clear();
        ViewTest::TearDown();
    }

    // A view of a 200 x 150 picture at the screen's resolution, so that at 1:1 one picture pixel
    // is one screen pixel.
    View* picture_view()
    {
        const int32_t res = tk_screen_info()->dpi_x > 0 ? tk_screen_info()->dpi_x : 96;
        View* view = open_view(document_with(picture(200, 150, 8, res, [](int32_t x, int32_t y) { return (x + y) & 0xFF; })));
        EXPECT_NE(view, nullptr);
        return view;
    }

    // The pointer as the window system gives it: a press, moves with the button held, a release.
    static void mouse(os_hwnd window, uint32_t message, int32_t x, int32_t y, uint32_t modifiers = 0)
    {
        const bool held = message != WM_LBUTTONUP;
        os_msg input{window, message, held ? os_wparam{MK_LBUTTON} : 0, os_make_lparam(x, y), 0, {x, y},
                     (held ? uint32_t{OS_INPUT_LBUTTON} : 0u) | modifiers, 0};
        ASSERT_TRUE(os_post_input(&input));
        dispatch_all();
    }
    static void dispatch_all()
    {
        os_msg message;
        for (int guard = 0; guard < 10000 && os_peek_message(&message, true); ++guard) {
            if (message.message == WM_QUIT) break;
            tk_dispatch_message(&message);
        }
    }
    static void press_gadget(os_hwnd window, int32_t gadget)
    {
        os_hwnd button = os_get_dlg_item(window, gadget);
        ASSERT_NE(button, nullptr) << "gadget " << gadget;
        ASSERT_TRUE(os_simulate_click(button, 3, 3));
        dispatch_all();
    }
    static std::string field(os_hwnd window, int32_t gadget)
    {
        char text[64] = "";
        EXPECT_EQ(tk_gadget_text_into(window, gadget, text, sizeof text), nullptr);
        return text;
    }
    static void type_into(os_hwnd window, int32_t gadget, const char* text)
    {
        ASSERT_EQ(tk_set_gadget_text(window, gadget, text), nullptr);
        ASSERT_EQ(tk_set_caret(window, gadget, 0, 0), nullptr);
        os_hwnd edit = os_get_dlg_item(window, gadget);
        ASSERT_TRUE(os_simulate_key(edit, VK_RETURN, '\r', 0));
        dispatch_all();
    }
};

TEST_F(SatellitesTest, FrameToolDragsASelectionThatThePaletteShowsAndCropCutsTo)
{
    View* view = picture_view();
    ASSERT_NE(toolbox_window(), nullptr) << "the toolbox opens with the view";
    press_gadget(toolbox_window(), 104);
    ASSERT_EQ(tool_current(), TOOL_FRAME);
    ASSERT_NE(info_window(), nullptr) << "the info palette shows the frame pane";

    // The page's corner lies just inside the rulers; drag 60 x 40 screen pixels from 10 pixels in.
    const int32_t left = tk_os_to_px_x(view->ruler_margin_x) + 10;
    const int32_t top = tk_os_to_px_dy(view->ruler_margin_y) + 10;
    mouse(view->window, WM_LBUTTONDOWN, left, top);
    mouse(view->window, WM_MOUSEMOVE, left + 20, top + 20);
    mouse(view->window, WM_MOUSEMOVE, left + 60, top + 40);
    mouse(view->window, WM_LBUTTONUP, left + 60, top + 40);
    ASSERT_TRUE(view->selection_set);

    PixelRect rect{};
    ASSERT_EQ(selection_get_pixels(view, &rect), 0);
    EXPECT_NEAR(rect.right - rect.left, 60, 1);
    EXPECT_NEAR(rect.bottom - rect.top, 40, 1);
    EXPECT_EQ(field(info_window(), 22), std::to_string(rect.right - rect.left));
    EXPECT_EQ(field(info_window(), 23), std::to_string(rect.bottom - rect.top));

    // The arrow keys nudge it by a screen pixel; with Shift they move its far edges.
    const int32_t before[4] = {view->selection[0], view->selection[1], view->selection[2], view->selection[3]};
    ASSERT_TRUE(os_simulate_key(view->window, VK_RIGHT, 0, 0));
    dispatch_all();
    EXPECT_GT(view->selection[0], before[0]);
    EXPECT_EQ(view->selection[2], before[2]);
    ASSERT_TRUE(os_simulate_key(view->window, VK_DOWN, 0, OS_INPUT_SHIFT));
    dispatch_all();
    EXPECT_EQ(view->selection[1], before[1]);
    EXPECT_GT(view->selection[3], before[3]);

    // The same size typed in millimetres reads back through the expression parser.
    ASSERT_EQ(view_command(view, VIEW_CMD_UNITS_FIRST + 1), nullptr);
    EXPECT_NE(field(info_window(), 22).find("mm"), std::string::npos) << field(info_window(), 22);
    type_into(info_window(), 22, "2cm + 5mm");
    const int32_t expected_width = static_cast<int32_t>(view->selection[2]);
    EXPECT_NEAR(expected_width, 25 * 72000 / 25.4, 1);

    ASSERT_EQ(view_command(view, VIEW_CMD_UNITS_FIRST), nullptr);
    type_into(info_window(), 22, "60");
    type_into(info_window(), 23, "40");
    ASSERT_EQ(selection_get_pixels(view, &rect), 0);
    ASSERT_EQ(view_command(view, VIEW_CMD_CROP), nullptr);
    dispatch_all();
    const Image* image = view_frame_state(view)->image;
    EXPECT_EQ(image->width, rect.right - rect.left);
    EXPECT_EQ(image->height, rect.bottom - rect.top);

    // A click outside the selection clears it.
    mouse(view->window, WM_LBUTTONDOWN, left + 150, top + 120);
    mouse(view->window, WM_LBUTTONUP, left + 150, top + 120);
    EXPECT_FALSE(view->selection_set);
}

TEST_F(SatellitesTest, PlaceToolMovesThePictureAndACtrlLineAsksToRotate)
{
    View* view = picture_view();
    ASSERT_EQ(tool_current(), TOOL_PLACE);
    choices.undo_steps = 5;
    const Image* image = view_frame_state(view)->image;
    const int32_t res = image->x_res;
    const int32_t left = tk_os_to_px_x(view->ruler_margin_x) + 30;
    const int32_t top = tk_os_to_px_dy(view->ruler_margin_y) + 30;
    mouse(view->window, WM_LBUTTONDOWN, left, top);
    mouse(view->window, WM_MOUSEMOVE, left + 10, top + 5);
    mouse(view->window, WM_MOUSEMOVE, left + 20, top + 10);
    EXPECT_NEAR(std::stoi(field(info_window(), 20)), 20, 1) << "the palette's X follows the drag";
    mouse(view->window, WM_LBUTTONUP, left + 20, top + 10);
    image = view_frame_state(view)->image;
    EXPECT_NEAR(image->transform[4], 20 * 72000 / res, 72000 / res);
    EXPECT_NEAR(image->transform[5], 10 * 72000 / res, 72000 / res);
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    EXPECT_EQ(view_frame_state(view)->image->transform[4], 0) << "the move is one undoable edit";

    // A line drawn with Ctrl held: its slant, between -45 and 45 degrees, goes to Rotate.
    const struct {
        int32_t dx, dy;  // screen pixels, y downwards
        const char* angle;
    } lines[] = {{40, 20, "-26."}, {20, 40, "26."}};  // atan 1/2 is 26.57, give or take screen rounding
    for (const auto& line : lines) {
        mouse(view->window, WM_LBUTTONDOWN, left, top, OS_INPUT_CONTROL);
        mouse(view->window, WM_MOUSEMOVE, left + line.dx / 2, top + line.dy / 2, OS_INPUT_CONTROL);
        mouse(view->window, WM_MOUSEMOVE, left + line.dx, top + line.dy, OS_INPUT_CONTROL);
        mouse(view->window, WM_LBUTTONUP, left + line.dx, top + line.dy, OS_INPUT_CONTROL);
        tk_pane* rotate = geometry_rotate_dialogue();
        ASSERT_TRUE(tk_dialogue_is_open(rotate)) << line.dx << "," << line.dy;
        EXPECT_EQ(field(rotate->window, 3).rfind(line.angle, 0), 0u) << field(rotate->window, 3);
        tk_close_dialogue(rotate, TK_REASON_CANCEL);
        dispatch_all();
    }
    EXPECT_EQ(view_frame_state(view)->image->width, 200) << "cancelled: nothing turned";
}

TEST_F(SatellitesTest, MagnifyPaneAndZoomHistory)
{
    View* view = picture_view();
    press_gadget(toolbox_window(), 105);
    ASSERT_EQ(tool_current(), TOOL_MAGNIFY);
    os_hwnd pane = info_window();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(field(pane, 40), "100");

    press_gadget(pane, 34);  // 200%
    EXPECT_EQ(view->zoom_multiplier, 2);
    EXPECT_EQ(view->zoom_divider, 1);
    EXPECT_EQ(field(pane, 40), "200");
    press_gadget(pane, 30);  // 20%, then Previous twice
    press_gadget(pane, 36);
    EXPECT_EQ(view->zoom_multiplier, 2);
    press_gadget(pane, 36);
    EXPECT_EQ(view->zoom_multiplier, 1);
    EXPECT_EQ(view->zoom_divider, 1);

    // Rational: one picture pixel to one screen pixel, which at the screen's resolution is 1:1.
    press_gadget(pane, 34);
    press_gadget(pane, 39);
    EXPECT_EQ(view->zoom_multiplier, view->zoom_divider);
    // Window: the 200 x 150 picture fills the visible area across or down.
    press_gadget(pane, 38);
    EXPECT_NE(view->zoom_multiplier, view->zoom_divider);
    press_gadget(pane, 36);

    // Typed percentages are held within 10 % ... 10000 %.
    type_into(pane, 40, "5");
    EXPECT_EQ(field(pane, 40), "10");
    type_into(pane, 40, "20000");
    EXPECT_EQ(view->zoom_multiplier, 100);
    EXPECT_EQ(view->zoom_divider, 1);
    type_into(pane, 40, "nonsense");
    EXPECT_EQ(view->zoom_multiplier, 100) << "a bad zoom changes nothing";

    // After fifteen more zooms the ring of sixteen no longer holds the first 1:1.
    for (int32_t i = 0; i < 15; ++i) ASSERT_EQ(zoom_set(view, 2 + i, 1), nullptr);
    for (int32_t i = 0; i < 20; ++i) ASSERT_EQ(zoom_previous(view), nullptr);
    EXPECT_NE(view->zoom_multiplier * 1000 / view->zoom_divider, 1000);
    EXPECT_EQ(zoom_set(view, 0, 1)->number, 259);
}

TEST_F(SatellitesTest, RulerSpacingStaysReadableAtAnyZoom)
{
    const struct {
        int32_t unit, resolution, multiplier, divider;
        int64_t numerator, denominator;
    } cases[] = {
        {0, 90, 1, 1, 10, 1},      // a pixel is 2 OS units: every tenth pixel
        {0, 1, 100, 1, 1, 1},      // 18000 OS units a pixel: still whole pixels
        {0, 0, 100, 1, 1, 1},      // no resolution: no division by zero
        {0, 1200, 1, 10, 1000, 1},
        {1, 90, 1, 1, 2, 1},       // millimetres: every second
        {2, 90, 1, 1, 1, 5},       // inches: fifths
        {2, 90, 100, 1, 1, 10},    // inches at 100:1: tenths
        {10, 90, 1, 10, 1000, 1},  // twips
    };
    for (const auto& c : cases) {
        int64_t numerator = 0, denominator = 0, step = 0;
        ruler_spacing(c.unit, c.resolution, c.multiplier, c.divider, &numerator, &denominator, &step);
        EXPECT_EQ(numerator, c.numerator) << c.unit << " " << c.resolution << " " << c.multiplier << ":" << c.divider;
        EXPECT_EQ(denominator, c.denominator) << c.unit << " " << c.resolution;
        EXPECT_GE(step, 12 * 65536) << c.unit << " " << c.resolution;
    }
}

TEST_F(SatellitesTest, InfoPaletteRefusesAResolutionOfZero)
{
    View* view = picture_view();
    ASSERT_EQ(tool_current(), TOOL_PLACE);
    os_hwnd pane = info_window();
    ASSERT_NE(pane, nullptr);
    const int32_t res = view_frame_state(view)->image->x_res;
    EXPECT_EQ(field(pane, 24), std::to_string(res));
    type_into(pane, 24, "0");
    EXPECT_EQ(view_frame_state(view)->image->x_res, res);
    EXPECT_EQ(field(pane, 24), std::to_string(res)) << "the field shows what holds";

    // A real change is one undoable edit.
    choices.undo_steps = 5;
    type_into(pane, 24, "300");
    EXPECT_EQ(view_frame_state(view)->image->x_res, 300);
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    EXPECT_EQ(view_frame_state(view)->image->x_res, res);
}

TEST_F(SatellitesTest, SelectionInPixelsAtTheEdges)
{
    View* view = picture_view();
    const int32_t res = view_frame_state(view)->image->x_res;
    const auto mpt = [res](int32_t pixels) { return static_cast<int32_t>(int64_t{pixels} * 72000 / res); };
    const struct {
        int32_t x, y, w, h;
        int32_t result;
        PixelRect rect;
    } cases[] = {
        {10, 20, 30, 40, 0, {10, 20, 40, 60}},
        {-10, -10, 30, 30, 0, {0, 0, 20, 20}},        // clipped at the top-left
        {190, 140, 30, 30, 0, {190, 140, 200, 150}},  // clipped at the bottom-right
        {300, 10, 10, 10, 1, {}},                     // wholly outside
        {-50, 10, 20, 10, 1, {}},
    };
    for (const auto& c : cases) {
        view->selection_set = 1;
        view->selection[0] = mpt(c.x);
        view->selection[1] = mpt(c.y);
        view->selection[2] = mpt(c.w);
        view->selection[3] = mpt(c.h);
        PixelRect rect{};
        ASSERT_EQ(selection_get_pixels(view, &rect), c.result) << c.x << "," << c.y;
        if (c.result) continue;
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
    }
    view->selection_set = 0;
    PixelRect rect{};
    EXPECT_EQ(selection_get_pixels(view, &rect), 1);
}

}  // namespace
}  // namespace qx_test
