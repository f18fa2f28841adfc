// Combo boxes with icons: items drawn from their descriptions (text, icons, image-list pictures)
// in the window or highlight colours, and the user's choice reported to the handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/os_icon.h"
#include "platform/os_simulate.h"
#include "tests/toolkit/dialog_fixture.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/dialogs/iconcombo.h"

namespace {

std::vector<int32_t> chosen;
tk_err on_choice(os_hwnd, int32_t gadget, int32_t selection)
{
    EXPECT_EQ(gadget, 1010);
    chosen.push_back(selection);
    return nullptr;
}

using IconComboTest = qx_test::DialogTest;

TEST_F(IconComboTest, ItemsAreDrawnFromTheirDescriptionsAndChoicesReported)
{
    os_hwnd window = create("PROFILE");
    ASSERT_NE(window, nullptr);
    tk_open_centred(window, 0);
    ASSERT_EQ(tk_icon_combo(window, 1010, on_choice), nullptr);
    // A red square in an image list of 16 x 16 pictures.
    std::vector<uint32_t> red(16 * 16, 0xFFFF0000);
    int32_t list = os_image_list_create(16, 16);
    ASSERT_NE(list, 0);
    ASSERT_EQ(os_image_list_add(list, red.data()), 0);
    int32_t index = -1;
    char description[64];
    std::snprintf(description, sizeof description, "\\l%d 0\\sRed profile", list);
    ASSERT_EQ(tk_icon_combo_add(window, 1010, description, &index), nullptr);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(tk_icon_combo_add(window, 1010, "\\isys:information\\sSecond", &index), nullptr);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(tk_icon_combo_select(window, 1010, 0), nullptr);
    qx_test::drain_queue();
    // The closed box shows the chosen item as its description draws it: the red picture 4 pixels
    // in from the field's left edge.
    os_hwnd combo = os_get_dlg_item(window, 1010);
    int red_pixels = 0;
    int first_red = -1;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y) {
            uint32_t pixel = 0;
            if (os_window_pixel(combo, x, y, &pixel) && pixel == 0xFF0000) {
                ++red_pixels;
                if (first_red < 0 || x < first_red) first_red = x;
            }
        }
    EXPECT_EQ(red_pixels, 16 * 16);
    EXPECT_GT(first_red, 4);
    // The user picks the second item with the keyboard.
    chosen.clear();
    os_simulate_key(combo, VK_DOWN, 0, 0);
    qx_test::drain_queue();
    EXPECT_EQ(chosen, std::vector<int32_t>{1});
    int32_t selection = -1;
    ASSERT_EQ(tk_icon_combo_selection(window, 1010, &selection), nullptr);
    EXPECT_EQ(selection, 1);
    os_image_list_destroy(list);
}

}  // namespace
