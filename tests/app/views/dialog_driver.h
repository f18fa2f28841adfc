// Driving a dialog as a user does in the views' tests: pressing its gadgets, reading what they show,
// and the frame's bytes to compare before and after an edit.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/image/image.h"
#include "platform/os_simulate.h"
#include "platform/os_window.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/dialogs/gadgets.h"

namespace qx_test {

// A picture with no two neighbouring pixels alike, so that any change of the frame shows.
inline uint32_t colourful(int32_t x, int32_t y)
{
    return static_cast<uint32_t>((x * 5) & 0xFF) | static_cast<uint32_t>((y * 7) & 0xFF) << 8 |
           static_cast<uint32_t>((x * y) & 0xFF) << 16;
}

// Clicks gadget GADGET of WINDOW with the left button, or the right one with OTHER_BUTTON.
inline void dialog_click(os_hwnd window, int32_t gadget, bool other_button = false)
{
    os_hwnd control = os_get_dlg_item(window, gadget);
    ASSERT_NE(control, nullptr) << gadget;
    if (other_button) {
        os_simulate_mouse(control, WM_RBUTTONDOWN, 4, 4);
        os_simulate_mouse(control, WM_RBUTTONUP, 4, 4);
    } else {
        os_simulate_click(control, 4, 4);
    }
    drain_queue();
}

// The text gadget GADGET of WINDOW shows.
inline std::string dialog_shows(os_hwnd window, int32_t gadget)
{
    tk_icon_state state{};
    EXPECT_EQ(tk_get_icon_state(window, gadget, &state), nullptr);
    return state.text;
}

// Whether gadget GADGET of WINDOW is ticked.
inline bool dialog_checked(os_hwnd window, int32_t gadget)
{
    bool on = false;
    EXPECT_EQ(tk_gadget_checked(window, gadget, &on), nullptr);
    return on;
}

// Every byte of IMAGE's rows, in order.
inline std::vector<uint8_t> image_bytes(Image* image)
{
    std::vector<uint8_t> all;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        EXPECT_EQ(image_row_read(image, y, &row), nullptr);
        all.insert(all.end(), row, row + image->row_words * 4);
    }
    return all;
}

}  // namespace qx_test
