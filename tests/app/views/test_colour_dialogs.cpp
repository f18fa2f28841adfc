// The colour chooser and the Non-linear dialog's graph in real views, driven with the mouse: the
// models' rows, the tracks and the disc as drawn, the palette grid and the entry swatch (its store
// one undoable edit), the fore swatch, the chooser closing with its view; points of the graph
// dragged and applied. Under X (tests/e2e/colour_dialogs.sh) the same walks take pictures.
#include <algorithm>
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/image/palette.h"
#include "app/process/colour.h"
#include "app/process/colour_chooser.h"
#include "app/process/colour_models.h"
#include "app/process/colour_settings.h"
#include "app/process/command.h"
#include "app/process/decimal_field.h"
#include "app/process/geometry.h"
#include "app/views/view_menu.h"
#include "platform/os_simulate.h"
#include "tests/app/views/dialog_driver.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/qx_test.h"
#include "tests/support/x_shots.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/drawn_gadget.h"
#include "toolkit/graphics/sprites.h"

namespace qx_test {
namespace {

class ColourDialogsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        process_clear();
        colour_settings_set_defaults();
        ASSERT_EQ(colour_init(), nullptr);
        ASSERT_EQ(geometry_init(), nullptr);
        choices.undo_steps = 3;
    }
    void TearDown() override
    {
        tk_close_dialogue(colour_chooser_dialogue(), TK_REASON_FORCED_CANCEL);
        tk_close_dialogue(non_linear_dialogue(), TK_REASON_FORCED_CANCEL);
        drain_queue();
        colour_settings_set_defaults();
        process_clear();
        ViewTest::TearDown();
    }
    static void choose(View* view, int32_t command)
    {
        const tk_menu_entry* entry = tk_menu_find(MENU_COLOUR);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(os_menu_open(view->window, entry->menu));
        drain_queue();
        ASSERT_TRUE(os_menu_choose(entry->menu, command)) << command;
        drain_queue();
    }
    static void type(os_hwnd window, int32_t gadget, const char* text)
    {
        ASSERT_EQ(tk_select_all(window, gadget), nullptr);
        ASSERT_EQ(tk_set_gadget_text(window, gadget, text), nullptr);
        drain_queue();
    }
    // Presses the left button on the gadget at (X, Y), moves it along POINTS, and lets go.
    static void drag(os_hwnd window, int32_t gadget, std::vector<std::pair<int32_t, int32_t>> points)
    {
        os_hwnd control = os_get_dlg_item(window, gadget);
        ASSERT_NE(control, nullptr);
        os_simulate_mouse(control, WM_LBUTTONDOWN, points.front().first, points.front().second);
        drain_queue();
        for (size_t i = 1; i < points.size(); ++i) {
            os_simulate_mouse(control, WM_MOUSEMOVE, points[i].first, points[i].second);
            drain_queue();
        }
        os_simulate_mouse(control, WM_LBUTTONUP, points.back().first, points.back().second);
        drain_queue();
    }
    static uint32_t pixel(os_hwnd window, int32_t gadget, int32_t x, int32_t y)
    {
        uint32_t rgb = 0xDEADBEEF;
        EXPECT_TRUE(os_window_pixel(os_get_dlg_item(window, gadget), x, y, &rgb)) << gadget;
        return rgb & 0xFFFFFF;
    }
    static std::string decimal_text(int32_t thousandths)
    {
        char text[16];
        decimal_field_format(thousandths, 10, 1, false, text, sizeof text);
        return text;
    }
    static bool visible(os_hwnd window, int32_t gadget) { return os_is_window_visible(os_get_dlg_item(window, gadget)); }
    static void size_of(os_hwnd window, int32_t gadget, int32_t* width, int32_t* height)
    {
        ASSERT_TRUE(tk_gadget_size(window, gadget, width, height));
    }
    static void maybe_snap(bool shots, os_hwnd window, const char* name)
    {
        if (!shots) return;
        settle(30);
        snap(window, name);
    }

    // Colour > Palette... on an 8-bit grey picture: RGB rows, a typed red drawn on its track, an
    // entry picked in the grid and stored as one undoable edit, the disc dragged in HSV, the fore
    // swatch stored, CMYK's four rows, and the chooser gone with its view.
    void chooser_walk(bool shots)
    {
        Document* doc = document_with(picture(32, 16, 8, 90, [](int32_t x, int32_t y) { return (x + 32 * y) & 0xFF; }));
        View* view = open_view(doc);
        choose(view, VIEW_CMD_PALETTE);
        tk_pane* dialogue = colour_chooser_dialogue();
        ASSERT_TRUE(tk_dialogue_is_open(dialogue));
        const os_hwnd window = dialogue->window;
        char title[64] = "";
        os_get_window_text(window, title, sizeof title);
        EXPECT_STREQ(title, "Colour chooser");
        EXPECT_TRUE(dialog_checked(window, CHOOSER_RGB));
        EXPECT_EQ(dialog_shows(window, CHOOSER_LABEL), "R");
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD), "0.0");
        EXPECT_EQ(dialog_shows(window, CHOOSER_STRENGTH), "100.0");
        EXPECT_FALSE(visible(window, CHOOSER_FIELD + 3));
        EXPECT_FALSE(visible(window, CHOOSER_DISC));

        // Red at 50 %: the red track runs from black to full red, the green one from that red to
        // yellow; the mark stands at the middle.
        type(window, CHOOSER_FIELD, "50");
        EXPECT_EQ(chooser.rgb[0], 500);
        int32_t width = 0, height = 0;
        size_of(window, CHOOSER_TRACK, &width, &height);
        EXPECT_EQ(pixel(window, CHOOSER_TRACK, 1, height / 2), 0x000000u);
        EXPECT_EQ(pixel(window, CHOOSER_TRACK, width - 2, height / 2), 0xFF0000u);
        EXPECT_EQ(pixel(window, CHOOSER_TRACK + 1, width - 2, height / 2), 0x80FF00u);
        EXPECT_EQ(pixel(window, CHOOSER_TRACK, 1 + (width - 3) / 2, height / 2), 0x000000u) << "the mark";
        maybe_snap(shots, window, "chooser-rgb");

        // Entry 17 from the grid, shown in the entry swatch; storing red into it is one edit.
        size_of(window, CHOOSER_GRID, &width, &height);
        ChooserGrid grid{};
        ASSERT_TRUE(chooser_grid(view_frame_state(view)->image, width, height, &grid));
        const int32_t x17 = grid.left + grid.cell_width + grid.cell_width / 2;
        const int32_t y17 = grid.top + grid.cell_height + grid.cell_height / 2;
        drag(window, CHOOSER_GRID, {{x17, y17}});
        EXPECT_EQ(chooser.entry, 17);
        EXPECT_EQ(pixel(window, CHOOSER_ENTRY, 10, 10), 0x111111u);
        dialog_click(window, CHOOSER_ENTRY, true);
        EXPECT_EQ(view_frame_state(view)->image->palette[17], palette_word(128, 0, 0));
        EXPECT_EQ(pixel(window, CHOOSER_GRID, x17, y17), 0x800000u);
        EXPECT_EQ(title_of(view).back(), '*');
        ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
        drain_queue();
        EXPECT_EQ(view_frame_state(view)->image->palette[17], palette_word(17, 17, 17));
        EXPECT_EQ(pixel(window, CHOOSER_ENTRY, 10, 10), 0x111111u) << "the chooser follows the undone palette";
        // A left click loads the entry into the editor.
        dialog_click(window, CHOOSER_ENTRY);
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD), "6.7");

        // HSV: the disc in place of the sliders, rows H, S and V. Full value, then a drag from the
        // right (red) round to the top (a quarter turn: hue 25 %).
        dialog_click(window, CHOOSER_HSV);
        EXPECT_TRUE(visible(window, CHOOSER_DISC));
        EXPECT_FALSE(visible(window, CHOOSER_TRACK));
        EXPECT_EQ(dialog_shows(window, CHOOSER_LABEL + 2), "V");
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD + 2), "6.7");
        type(window, CHOOSER_FIELD + 2, "100");
        size_of(window, CHOOSER_DISC, &width, &height);
        const int32_t radius = std::min(width, height) / 2;
        const uint32_t rim = pixel(window, CHOOSER_DISC, width / 2 + radius - 3, height / 2);
        EXPECT_GE(rim >> 16, 0xF0u);
        EXPECT_LE(rim & 0xFFFF, 0x1010u) << std::hex << rim;
        drag(window, CHOOSER_DISC, {{width - 1, height / 2}, {width / 2 + radius / 2, height / 4}, {width / 2, 0}});
        int32_t hsv[3] = {0, 0, 1000};
        chooser_disc_point(width, height, width / 2, 0, &hsv[0], &hsv[1]);
        EXPECT_NEAR(hsv[0], 250, 3);
        EXPECT_EQ(hsv[1], 1000);
        char percent[16];
        decimal_field_format(hsv[0], 10, 1, false, percent, sizeof percent);
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD), percent);
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD + 1), "100.0");
        int32_t rgb[3];
        hsv_to_rgb(hsv, rgb);
        EXPECT_EQ(chooser.rgb[0], rgb[0]);
        EXPECT_EQ(chooser.rgb[1], 1000);
        EXPECT_EQ(chooser.rgb[2], 0);
        EXPECT_EQ(colour_settings.brightness, 1000);
        maybe_snap(shots, window, "chooser-hsv");

        // Stored as the fore colour, with the strength at 40 %.
        type(window, CHOOSER_STRENGTH, "40");
        dialog_click(window, CHOOSER_FORE, true);
        const int32_t red = channel_of_thousandths(rgb[0]);
        EXPECT_EQ(colour_settings.fore_red, red);
        EXPECT_EQ(colour_settings.fore_green, 255);
        EXPECT_EQ(colour_settings.fore_blue, 0);
        EXPECT_EQ(colour_settings.fore_tint, 102);
        EXPECT_EQ(pixel(window, CHOOSER_FORE, 10, 10), static_cast<uint32_t>(red) << 16 | 0xFF00u);

        // CMYK: four rows, the colour unchanged.
        dialog_click(window, CHOOSER_CMYK);
        EXPECT_EQ(colour_settings.colour_model, COLOUR_MODEL_CMYK);
        EXPECT_TRUE(visible(window, CHOOSER_FIELD + 3));
        EXPECT_TRUE(visible(window, CHOOSER_TRACK));
        EXPECT_EQ(dialog_shows(window, CHOOSER_LABEL + 3), "K");
        decimal_field_format(1000 - rgb[0], 10, 1, false, percent, sizeof percent);
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD), percent);
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD + 1), "0.0");
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD + 2), "100.0");
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD + 3), "0.0");
        maybe_snap(shots, window, "chooser-cmyk");

        // A pixel picked in the view: its colour, and its entry selected (pixel (5, 1) is entry 37).
        ASSERT_EQ(colour_chooser_pick(view, 5, 1), nullptr);
        drain_queue();
        EXPECT_EQ(chooser.entry, 37);
        EXPECT_EQ(dialog_shows(window, CHOOSER_FIELD + 3), decimal_text(1000 - thousandths_of_channel(37)));
        EXPECT_EQ(pixel(window, CHOOSER_ENTRY, 10, 10), 0x252525u);

        // The chooser goes with its view.
        ConfirmRecorder discard({0});
        ASSERT_EQ(view_close(view), nullptr);
        drain_queue();
        EXPECT_FALSE(tk_dialogue_is_open(dialogue));
    }

    // Colour > Non-linear...: the Line graph drawn; point 3 dragged up; OK maps the grey ramp
    // through the moved point.
    void graph_walk(bool shots)
    {
        Document* doc = document_with(picture(256, 2, 24, 90, [](int32_t x, int32_t) { return 0x010101u * x; }));
        View* view = open_view(doc);
        choose(view, VIEW_CMD_NON_LINEAR);
        tk_pane* dialogue = non_linear_dialogue();
        ASSERT_TRUE(tk_dialogue_is_open(dialogue));
        const os_hwnd window = dialogue->window;
        int32_t width = 0, height = 0;
        size_of(window, 102, &width, &height);
        // The graph's square: 4 pixels in from every edge.
        auto x_of = [&](int32_t in) { return 4 + in * (width - 9) / 255; };
        auto y_of = [&](int32_t out) { return 4 + (height - 9) - out * (height - 9) / 255; };
        EXPECT_EQ(pixel(window, 102, 1, 1), 0xFFFFFFu);
        EXPECT_EQ(pixel(window, 102, x_of(109), y_of(109)), 0xC00000u) << "point 3 of the line";
        EXPECT_EQ(pixel(window, 102, x_of(127), y_of(127)), 0x000000u) << "the line between points";
        maybe_snap(shots, window, "nonlinear-line");

        drag(window, 102, {{x_of(109), y_of(109)}, {x_of(109), y_of(160)}, {x_of(109), y_of(200)}});
        EXPECT_EQ(pixel(window, 102, x_of(109), y_of(200)), 0xC00000u) << "the point moved";
        EXPECT_NE(pixel(window, 102, x_of(109), y_of(109)), 0xC00000u);
        maybe_snap(shots, window, "nonlinear-dragged");
        ASSERT_EQ(tk_close_dialogue(dialogue, TK_REASON_OK), nullptr);
        drain_queue();
        const CurveSettings* curve = curve_remembered();
        EXPECT_NEAR(curve->in[3], 109, 2);
        EXPECT_NEAR(curve->out[3], 200, 2);
        const uint8_t* row = nullptr;
        ASSERT_EQ(image_row_read(view_frame_state(view)->image, 0, &row), nullptr);
        EXPECT_EQ(row[3 * curve->in[3]], curve->out[3]);
        EXPECT_EQ(row[0], 0);
        EXPECT_EQ(row[3 * 255], 255);
    }
};

TEST_F(ColourDialogsTest, ChooserEditsColoursAndPaletteEntries) { chooser_walk(false); }

TEST_F(ColourDialogsTest, NonLinearGraphDragsPoints) { graph_walk(false); }

class ColourDialogsUnderX : public ColourDialogsTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/colour_dialogs.sh)";
        ColourDialogsTest::SetUp();
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    }
    void TearDown() override
    {
        if (shots_dir().empty()) return;
        ColourDialogsTest::TearDown();
    }
};

TEST_F(ColourDialogsUnderX, Chooser) { chooser_walk(true); }

TEST_F(ColourDialogsUnderX, NonLinearGraph) { graph_walk(true); }

}  // namespace
}  // namespace qx_test
