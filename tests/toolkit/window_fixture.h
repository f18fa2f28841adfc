// Toolkit windows for tests: the window classes registered, the screen read, and windows opened
// with their client area at an exact place and size in pixels.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/os_dc.h"
#include "platform/os_window.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"
#include "toolkit/windows/wndproc.h"

namespace qx_test {

class WindowTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_EQ(tk_register_window_classes(nullptr), nullptr);
        ASSERT_EQ(tk_read_screen_info(), nullptr);
    }
    void TearDown() override
    {
        for (os_hwnd window : windows_)
            if (os_is_window(window)) tk_delete_window(window);
        windows_.clear();
        ToolkitTest::TearDown();
    }

    // The screen OS-unit box of a client area at (X, Y) pixels, WIDTH x HEIGHT.
    static tk_box screen_box(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return tk_box{tk_px_to_os_x(x), tk_screen_px_to_os_y(y + height), tk_px_to_os_x(x + width),
                      tk_screen_px_to_os_y(y)};
    }

    // A shown toolkit window whose client area is WIDTH x HEIGHT pixels at (X, Y) on the screen.
    os_hwnd make_window(uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                        os_hwnd parent = nullptr, intptr_t id = 0)
    {
        os_hwnd window = os_create_window(0, "Task", "test", style, x, y, width, height, parent, id, nullptr);
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        windows_.push_back(window);
        tk_window_state state{window, screen_box(x, y, width, height), 0, 0, TK_BEHIND_TOP, 0};
        EXPECT_EQ(tk_open_window(&state), nullptr);
        os_rect client;
        os_get_client_rect(window, &client);
        EXPECT_EQ(client.right, width);
        EXPECT_EQ(client.bottom, height);
        return window;
    }

    std::vector<os_hwnd> windows_;
};

// Delivers every queued message (and due redraw) without waiting.
inline void drain_queue()
{
    os_msg message;
    for (int guard = 0; guard < 10000 && os_peek_message(&message, true); ++guard) {
        if (message.message == WM_QUIT) break;
        os_dispatch_message(&message);
    }
}

// Runs DRAW (given the device context) with a current graphics context on WINDOW's client area,
// first filled with BACKGROUND (0x00BBGGRR); drawing coordinates are relative to its top-left
// corner.
template <class Draw>
void draw_with_context(os_hwnd window, uint32_t background, Draw draw)
{
    os_dc dc = os_get_dc(window);
    os_rect all;
    os_get_client_rect(window, &all);
    os_fill_rect(dc, &all, background);
    tk_gc* gc = tk_gc_create();
    gc->dc = dc;
    tk_gc_set_origin(gc, 0, 0);
    tk_gc_select(gc);
    draw(dc);
    tk_gc_restore(gc);
    tk_gc_deselect();
    tk_gc_free(gc);
    os_release_dc(window, dc);
}

// The client pixel (X, Y) of WINDOW as 0xRRGGBB (0xDEAD outside it).
inline uint32_t pixel_at(os_hwnd window, int32_t x, int32_t y)
{
    uint32_t rgb = 0xDEAD;
    os_window_pixel(window, x, y, &rgb);
    return rgb;
}

}  // namespace qx_test
