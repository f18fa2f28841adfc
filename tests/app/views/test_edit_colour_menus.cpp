// The geometric and colour commands from a view's menus: Colour > Grey Scale and Edit > Undo give
// back the very pixels; Invert and Crop work on the view's selection; Flip Horizontal from the Edit
// menu; the Rotate, Shear, Balance and Non-linear dialogs (a gamma of 0 refused).
#include <vector>

#include "app/core/undo.h"
#include "app/process/colour.h"
#include "app/process/colour_settings.h"
#include "app/process/command.h"
#include "app/process/geometry.h"
#include "app/views/view_menu.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/qx_test.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/gadgets.h"

namespace qx_test {
namespace {

uint32_t colourful(int32_t x, int32_t y)
{
    return static_cast<uint32_t>((x * 5) & 0xFF) | static_cast<uint32_t>((y * 7) & 0xFF) << 8 |
           static_cast<uint32_t>((x * y + 40) & 0xFF) << 16;
}

class EditColourMenusTest : public ViewTest {
protected:
    // Starts each test with cleared process state and default colour settings, and with the colour
    // and geometry dialogs set up before any menu command reaches them. Three undo steps are
    // enough for the rotate test, which undoes two edits in a row.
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
        process_clear();
        ViewTest::TearDown();
    }
    // Packs every pixel into one word so whole pictures compare with a single vector equality. For
    // 24 bits per pixel, byte 0 of the pixel is the low byte, so bytes 0x14, 0x1E, 0x2D give
    // 0x2D1E14. At any other depth it reads one byte per pixel, as the 8-bit grey result stores
    // them.
    static std::vector<uint32_t> colours_of(Image* image)
    {
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < image->height; ++y) {
            const uint8_t* row = nullptr;
            EXPECT_EQ(image_row_read(image, y, &row), nullptr);
            for (int32_t x = 0; x < image->width; ++x)
                all.push_back(image->bits_per_pixel == 24
                                  ? row[3 * x] | uint32_t{row[3 * x + 1]} << 8 | uint32_t{row[3 * x + 2]} << 16
                                  : row[x]);
        }
        return all;
    }
    // Opens the menu on the view's window, then chooses the command. The queue is drained after
    // each step so the open and the command are handled in order. The command number goes into the
    // failure message.
    static void choose(View* view, int32_t menu, int32_t command)
    {
        const tk_menu_entry* entry = tk_menu_find(menu);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(os_menu_open(view->window, entry->menu));
        drain_queue();
        ASSERT_TRUE(os_menu_choose(entry->menu, command)) << command;
        drain_queue();
    }
};

// Grey Scale makes an 8-bit frame and marks the title with " *". Undo must bring back the 24-bit
// frame with every pixel equal to the saved copy.
TEST_F(EditColourMenusTest, GreyScaleThenUndo)
{
    Document* doc = document_with(picture(48, 32, 24, 90, colourful));
    View* view = open_view(doc);
    const std::vector<uint32_t> before = colours_of(view_frame_state(view)->image);
    choose(view, MENU_COLOUR, VIEW_CMD_GREY);
    Image* grey = view_frame_state(view)->image;
    EXPECT_EQ(grey->bits_per_pixel, 8);
    EXPECT_EQ(title_of(view), "Image0 *");
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();
    Image* restored = view_frame_state(view)->image;
    EXPECT_EQ(restored->bits_per_pixel, 24);
    EXPECT_EQ(colours_of(restored), before);
}

// With a selection of 20 x 10 pixels from (10, 5) (at 90 dpi a pixel is 800 millipoints), Invert
// changes only those pixels and Crop keeps only them; Undo takes each back.
TEST_F(EditColourMenusTest, SelectionIsTheWorkArea)
{
    Document* doc = document_with(picture(48, 32, 24, 90, colourful));
    View* view = open_view(doc);
    const std::vector<uint32_t> before = colours_of(view_frame_state(view)->image);
    // The selection is in millipoints: 72000 / 90 = 800 per pixel. Elements 0 and 1 hold the
    // origin and elements 2 and 3 the size, so this covers pixels x 10 to 29 and y 5 to 14.
    view->selection_set = 1;
    view->selection[0] = 10 * 800;
    view->selection[1] = 5 * 800;
    view->selection[2] = 20 * 800;
    view->selection[3] = 10 * 800;

    choose(view, MENU_FILTER, VIEW_CMD_INVERT);
    const std::vector<uint32_t> inverted = colours_of(view_frame_state(view)->image);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 15;
            const size_t i = static_cast<size_t>(y) * 48 + x;
            // Inverting flips all 24 bits of a selected pixel, so 0x2D1E14 becomes 0xD2E1EB.
            // Pixels outside the selection must be unchanged.
            ASSERT_EQ(inverted[i], inside ? before[i] ^ 0xFFFFFF : before[i]) << x << "," << y;
        }
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();
    EXPECT_EQ(colours_of(view_frame_state(view)->image), before);

    ASSERT_EQ(view_command(view, VIEW_CMD_CROP), nullptr);
    drain_queue();
    Image* cropped = view_frame_state(view)->image;
    ASSERT_EQ(cropped->width, 20);
    ASSERT_EQ(cropped->height, 10);
    // The first cropped pixel is the selection's top-left corner: row 5, column 10, index 5 * 48 +
    // 10 = 250.
    EXPECT_EQ(colours_of(cropped)[0], before[5 * 48 + 10]);
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();
    EXPECT_EQ(colours_of(view_frame_state(view)->image), before);

    // A selection off the picture: Crop is refused and the frame stays as it is.
    view->selection[0] = 100 * 800;
    FrameState* kept = view_frame_state(view);
    EXPECT_NE(view_command(view, VIEW_CMD_CROP), nullptr);
    drain_queue();
    // The same frame-state pointer shows that the refused Crop appended no new frame.
    EXPECT_EQ(view_frame_state(view), kept);
}

TEST_F(EditColourMenusTest, FlipFromTheEditMenu)
{
    Document* doc = document_with(picture(48, 32, 24, 90, colourful));
    View* view = open_view(doc);
    const std::vector<uint32_t> before = colours_of(view_frame_state(view)->image);
    choose(view, MENU_EDIT, VIEW_CMD_FLIP_H);
    const std::vector<uint32_t> flipped = colours_of(view_frame_state(view)->image);
    // Row 0 is mirrored, so pixel 0 takes column 47. The last pixel, index 1535, takes the first
    // pixel of row 31, index 1488.
    EXPECT_EQ(flipped[0], before[47]);
    EXPECT_EQ(flipped[31 * 48 + 47], before[31 * 48]);
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();
    EXPECT_EQ(colours_of(view_frame_state(view)->image), before);
}

// Colour > Non-linear...: a typed gamma of 0 is refused with the dialog left open and the frame as it
// was; Gamma 2.20 darkens the middle tones and leaves black and white; Undo takes it back.
TEST_F(EditColourMenusTest, NonLinearDialog)
{
    // A grey ramp: x * 255 / 63 gives 0 at x = 0, 255 at x = 63 and 129 at x = 32. Multiplying by
    // 0x010101 puts the value in all three channels.
    Document* doc = document_with(picture(64, 4, 24, 90, [](int32_t x, int32_t) { return 0x010101u * (x * 255 / 63); }));
    View* view = open_view(doc);
    const std::vector<uint32_t> before = colours_of(view_frame_state(view)->image);
    FrameState* original = view_frame_state(view);
    choose(view, MENU_COLOUR, VIEW_CMD_NON_LINEAR);
    tk_pane* dialogue = non_linear_dialogue();
    ASSERT_TRUE(tk_dialogue_is_open(dialogue));
    char shown[32] = "";
    // Gadget 17 shows the gamma as text with two decimals, while the remembered value is kept in
    // hundredths (1.50 is 150).
    tk_gadget_text_into(dialogue->window, 17, shown, sizeof shown);
    EXPECT_STREQ(shown, "1.50");
    ASSERT_EQ(tk_bound_click(dialogue, 0, 5, TK_BUTTON_SELECT, 0, 0), nullptr);  // Gamma
    drain_queue();
    ASSERT_EQ(tk_set_gadget_text(dialogue->window, 17, "0"), nullptr);
    {
        MessageBoxRecorder boxes;
        tk_err err = tk_close_dialogue(dialogue, TK_REASON_OK);
        drain_queue();
        // The refusal counts whether it comes back as an error or as a message box.
        EXPECT_TRUE(err != nullptr || !boxes.boxes().empty());
    }
    EXPECT_TRUE(tk_dialogue_is_open(dialogue));
    EXPECT_EQ(view_frame_state(view), original);
    // The remembered gamma stays at 150 after the refusal, so a rejected value is never stored.
    EXPECT_EQ(curve_remembered()->gamma, 150);

    ASSERT_EQ(tk_set_gadget_text(dialogue->window, 17, "2.2"), nullptr);
    ASSERT_EQ(tk_close_dialogue(dialogue, TK_REASON_OK), nullptr);
    drain_queue();
    EXPECT_FALSE(tk_dialogue_is_open(dialogue));
    EXPECT_EQ(curve_remembered()->gamma, 220);
    EXPECT_EQ(curve_remembered()->type, CURVE_GAMMA);
    const std::vector<uint32_t> curved = colours_of(view_frame_state(view)->image);
    EXPECT_EQ(curved[0], 0u);
    EXPECT_EQ(curved[63], 0xFFFFFFu);
    // Gamma darkens the middle of the ramp, checked on the low channel for x 8 to 55, while the
    // two ends stay exactly black and white.
    for (int32_t x = 8; x < 56; ++x) EXPECT_LT(curved[x] & 0xFF, before[x] & 0xFF) << x;
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();
    EXPECT_EQ(colours_of(view_frame_state(view)->image), before);
}

// Edit > Rotate...: the 90 button turns at once and the dialog stays; a typed 13.5 turns by that on
// OK and is remembered; Undo takes each back.
TEST_F(EditColourMenusTest, RotateAndShearDialogs)
{
    Document* doc = document_with(picture(48, 32, 24, 90, colourful));
    View* view = open_view(doc);
    FrameState* original = view_frame_state(view);
    choose(view, MENU_EDIT, VIEW_CMD_ROTATE);
    tk_pane* rotate = geometry_rotate_dialogue();
    ASSERT_TRUE(tk_dialogue_is_open(rotate));
    // After the 90 button the 48 x 32 picture is 32 wide, and the dialog is still open for the
    // next turn.
    ASSERT_EQ(tk_bound_click(rotate, 0, 6, TK_BUTTON_SELECT, 0, 0), nullptr);  // 90
    drain_queue();
    EXPECT_TRUE(tk_dialogue_is_open(rotate));
    EXPECT_EQ(view_frame_state(view)->image->width, 32);
    // Text that is not a number leaves the dialog open. The message box is captured so the test
    // does not block.
    ASSERT_EQ(tk_set_gadget_text(rotate->window, 3, "x"), nullptr);
    {
        MessageBoxRecorder boxes;
        tk_close_dialogue(rotate, TK_REASON_OK);
        drain_queue();
    }
    EXPECT_TRUE(tk_dialogue_is_open(rotate));
    ASSERT_EQ(tk_set_gadget_text(rotate->window, 3, "13.5"), nullptr);
    ASSERT_EQ(tk_close_dialogue(rotate, TK_REASON_OK), nullptr);
    drain_queue();
    EXPECT_FALSE(tk_dialogue_is_open(rotate));
    // The angle is kept in 16.16 fixed point: 13.5 * 65536 = 884736 = 13 * 65536 + 32768.
    EXPECT_EQ(geometry_remembered()->rotate_angle, 13 * 65536 + 32768);
    // Turning the 32 x 48 frame by 13.5 degrees enlarges its bounding box, so the height passes
    // 48.
    EXPECT_GT(view_frame_state(view)->image->height, 48);
    // Two undos take back the 13.5 turn and then the 90 turn, returning the very first frame.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();
    EXPECT_EQ(view_frame_state(view), original);
    // The remembered settings outlive the dialog, so they are reset here so that the shear dialog
    // starts from 0.
    geometry_remembered()->rotate_angle = 0;

    // Shear: 20 degrees along Y makes the picture taller; 90 (which the arrows reach) does nothing.
    choose(view, MENU_EDIT, VIEW_CMD_SHEAR);
    tk_pane* shear = geometry_shear_dialogue();
    ASSERT_TRUE(tk_dialogue_is_open(shear));
    ASSERT_EQ(tk_bound_click(shear, 0, 6, TK_BUTTON_SELECT, 0, 0), nullptr);  // Y
    ASSERT_EQ(tk_set_gadget_text(shear->window, 3, "90"), nullptr);
    ASSERT_EQ(tk_close_dialogue(shear, TK_REASON_OK), nullptr);
    drain_queue();
    // A 90-degree shear makes no edit: the frame pointer is unchanged.
    EXPECT_EQ(view_frame_state(view), original);
    choose(view, MENU_EDIT, VIEW_CMD_SHEAR);
    ASSERT_EQ(tk_bound_click(shear, 0, 6, TK_BUTTON_SELECT, 0, 0), nullptr);  // Y (a refused shear remembers nothing)
    ASSERT_EQ(tk_set_gadget_text(shear->window, 3, "20"), nullptr);
    ASSERT_EQ(tk_close_dialogue(shear, TK_REASON_OK), nullptr);
    drain_queue();
    EXPECT_EQ(view_frame_state(view)->image->width, 48);
    // Shearing along Y by 20 degrees adds about 48 * tan 20 = 17.5 rows. That makes the height
    // about 50, above 32 + 16 = 48.
    EXPECT_GT(view_frame_state(view)->image->height, 32 + 48 / 3);
    EXPECT_EQ(geometry_remembered()->shear_axis, 1);
    *geometry_remembered() = {0, 0, 0};
}

// Colour > Balance...: OK with every setting at 0 % makes no edit; Brightness +50 % brightens.
TEST_F(EditColourMenusTest, BalanceDialog)
{
    Document* doc = document_with(picture(48, 32, 24, 90, colourful));
    View* view = open_view(doc);
    FrameState* original = view_frame_state(view);
    const std::vector<uint32_t> before = colours_of(original->image);
    choose(view, MENU_COLOUR, VIEW_CMD_BALANCE);
    tk_pane* balance = balance_dialogue();
    ASSERT_TRUE(tk_dialogue_is_open(balance));
    char shown[32] = "";
    // Gadget 14 is the Brightness field, which shows "0" by default.
    tk_gadget_text_into(balance->window, 14, shown, sizeof shown);
    EXPECT_STREQ(shown, "0");
    ASSERT_EQ(tk_close_dialogue(balance, TK_REASON_OK), nullptr);
    drain_queue();
    EXPECT_EQ(view_frame_state(view), original);
    // No next frame after OK means the all-zero balance made no edit.
    EXPECT_EQ(original->next, nullptr);

    choose(view, MENU_COLOUR, VIEW_CMD_BALANCE);
    ASSERT_EQ(tk_set_gadget_text(balance->window, 14, "50"), nullptr);
    ASSERT_EQ(tk_close_dialogue(balance, TK_REASON_OK), nullptr);
    drain_queue();
    // Brightness is remembered as 100 plus the typed percentage, so 50 % is stored as 150. The
    // reset below returns every setting to 100.
    EXPECT_EQ(balance_remembered()->brightness, 150);
    const std::vector<uint32_t> brighter = colours_of(view_frame_state(view)->image);
    auto sum = [](const std::vector<uint32_t>& all) {
        int64_t total = 0;
        for (uint32_t c : all) total += (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF);
        return total;
    };
    // The sum of all channels of all pixels must rise; per-pixel checks are not needed for this.
    EXPECT_GT(sum(brighter), sum(before));
    *balance_remembered() = {100, 100, 100, 100};
}

}  // namespace
}  // namespace qx_test
