// The snapper on a real X screen (run by tests/e2e/snapper.sh under Xvfb with a window manager):
// the hotkey pressed by another client (xdotool) snaps each mode, and the frame matches what
// ImageMagick's import reads from the screen over the same rectangle; the pointer drawn in, the
// area clipped or refused, the clipboard served to xclip, and no snap once the dialog is closed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/acquire/snap.h"
#include "app/process/colour_settings.h"
#include "app/views/view_clipboard.h"
#include "platform/os_screen_grab.h"
#include "platform/os_timer.h"
#include "platform/os_simulate.h"
#include "tests/app/formats/format_fixture.h"
#include "tests/app/views/dialog_driver.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/qx_test.h"
#include "tests/support/x_shots.h"
#include "toolkit/events/handlers.h"
#include "toolkit/exchange/clipboard.h"
#include "toolkit/windows/poll.h"

extern char** environ;

namespace qx_test {
namespace {

// A screen picture: 0x00RRGGBB, rows top first.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a binary PPM file.
Shot read_ppm(const std::string& path)
{
    Shot shot;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> shot.width >> shot.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255) return {};
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < static_cast<size_t>(shot.width) * shot.height * 3) return {};
    for (size_t i = 0; i < static_cast<size_t>(shot.width) * shot.height; ++i)
        shot.pixels.push_back(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
    return shot;
}

std::string work_dir()
{
    const char* tmp = std::getenv("QUORIX_TEST_TMP");
    return tmp ? tmp : "/tmp";
}

// What import reads from the screen over RECT.
Shot import_rect(const os_rect& rect)
{
    const std::string path = work_dir() + "/snap-import.ppm";
    char crop[64];
    std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top);
    const std::string command = "import -window root -crop " + std::string(crop) + " +repage -depth 8 ppm:" + path;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_ppm(path);
}

Shot shot_of(FrameState* state)
{
    const Picture picture = picture_of(state);
    Shot shot{picture.width, picture.height, {}};
    for (const Rgba& p : picture.pixels) shot.pixels.push_back(uint32_t{p.r} << 16 | p.g << 8 | p.b);
    return shot;
}

int differences(const Shot& a, const Shot& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
    return count;
}

uint32_t quadrants(int32_t x, int32_t y)
{
    // Red, green, blue and yellow quarters (0x00BBGGRR).
    static const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    return colours[(x >= 120) + 2 * (y >= 90)];
}

class SnapperUnderX : public ViewTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("QX_E2E_SNAPPER")) GTEST_SKIP() << "needs an X server (tests/e2e/snapper.sh)";
        ViewTest::SetUp();
        ASSERT_EQ(view_clipboard_init(), nullptr);
        saved_ = *snap_settings();
        snap_settings_defaults(snap_settings());
        // The window to snap, at the top left; the document the snaps go into, and the dialog, away
        // from it.
        target_ = open_view(document_with(picture(240, 180, 24, 90, quadrants), "Target"));
        into_ = open_view(document_with(picture(40, 40, 24, 90, quadrants), "Into"));
        os_set_window_pos(target_->window, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        os_set_window_pos(into_->window, nullptr, 620, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(snap_open_dialog(into_, view_copy), nullptr);
        os_set_window_pos(snap_dialog_window(), nullptr, 620, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        view_make_current(into_);
        settle(60);
    }
    void TearDown() override
    {
        if (!std::getenv("QX_E2E_SNAPPER")) return;
        snap_close_dialog();
        tk_clipboard_final();
        *snap_settings() = saved_;
        ViewTest::TearDown();
    }

    // Moves the pointer over the middle of the target's own area.
    void point_at_target()
    {
        os_rect client;
        ASSERT_TRUE(os_get_client_rect(target_->window, &client));
        os_point middle{client.right / 2, client.bottom / 2};
        ASSERT_TRUE(os_client_to_screen(target_->window, &middle));
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y)).c_str()), 0);
        settle(20);
    }

    // Presses the hotkey and waits until the document's frame changes; false when it did not.
    bool press_and_wait(int limit_ms = 4000)
    {
        const FrameState* before = frame_state();
        EXPECT_EQ(std::system("xdotool key ctrl+F7"), 0);
        tk_register_null(keep_polling, nullptr);
        const uint64_t until = os_ticks_ms() + limit_ms;
        while (frame_state() == before && os_ticks_ms() < until) tk_poll();
        tk_deregister_null(keep_polling, nullptr);
        return frame_state() != before;
    }
    static tk_err keep_polling(void*) { return nullptr; }

    // Runs COMMAND in a shell while the poll loop goes on (the program must answer it); its status.
    static int run_polling(const std::string& command)
    {
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
        int status = 0;
        tk_register_null(keep_polling, nullptr);
        const uint64_t until = os_ticks_ms() + 10000;
        while (waitpid(pid, &status, WNOHANG) == 0 && os_ticks_ms() < until) tk_poll();
        tk_deregister_null(keep_polling, nullptr);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    FrameState* frame_state() const { return into_->document->frames[0].state; }

    SnapSettings saved_{};
    View* target_ = nullptr;
    View* into_ = nullptr;
};

TEST_F(SnapperUnderX, EachModeMatchesTheScreen)
{
    point_at_target();
    os_rect outline;
    os_rect contents;
    ASSERT_TRUE(os_window_under_pointer(&outline, &contents));
    // The window the pointer is over is the target, as the program itself places it, with the
    // window manager's frame round its own area.
    os_rect qt_outline;
    ASSERT_TRUE(os_get_window_rect(target_->window, &qt_outline));
    EXPECT_EQ(outline.left, qt_outline.left);
    EXPECT_EQ(outline.top, qt_outline.top);
    EXPECT_EQ(outline.right, qt_outline.right);
    EXPECT_EQ(outline.bottom, qt_outline.bottom);
    EXPECT_LT(contents.right - contents.left, outline.right - outline.left);
    EXPECT_LT(contents.bottom - contents.top, outline.bottom - outline.top);

    struct Case {
        const char* name;
        int32_t mode;
        os_rect rect;
    } cases[] = {
        {"Window", SNAP_WINDOW, outline},
        {"Contents", SNAP_CONTENTS, contents},
        {"Screen", SNAP_SCREEN, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        snap_settings()->mode = c.mode;
        // The view of the last snap has finished drawing before the screen is read.
        settle(30);
        const Shot expected = import_rect(c.rect);
        ASSERT_TRUE(press_and_wait()) << c.name << ": no snap";
        const Shot got = shot_of(frame_state());
        EXPECT_EQ(got.width, c.rect.right - c.rect.left) << c.name;
        EXPECT_EQ(got.height, c.rect.bottom - c.rect.top) << c.name;
        EXPECT_EQ(differences(got, expected), 0) << c.name << ": import gave " << expected.width << " x " << expected.height;
        EXPECT_STREQ(into_->document->name, "Screen Snap");
        if (!shots_dir().empty()) {
            settle(30);
            snap(into_->window, std::string("into-") + c.name);
        }
        if (c.mode == SNAP_SCREEN) {
            EXPECT_EQ(frame_state()->image->x_res, tk_screen_info()->dpi_x);
        }
    }
}

TEST_F(SnapperUnderX, PointerAddsTheCursorAndMoveParksIt)
{
    point_at_target();
    snap_settings()->mode = SNAP_CONTENTS;
    ASSERT_TRUE(press_and_wait());
    const Shot without = shot_of(frame_state());
    snap_settings()->pointer = 1;
    ASSERT_TRUE(press_and_wait());
    const Shot with = shot_of(frame_state());
    ASSERT_EQ(with.width, without.width);
    // Only the pixels round the pointer differ.
    os_point pointer;
    ASSERT_TRUE(os_get_cursor_pos(&pointer));
    os_rect outline;
    os_rect contents;
    ASSERT_TRUE(os_window_under_pointer(&outline, &contents));
    int changed = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            if (with.at(x, y) != without.at(x, y)) {
                ++changed;
                EXPECT_LE(std::abs(contents.left + x - pointer.x), 64);
                EXPECT_LE(std::abs(contents.top + y - pointer.y), 64);
            }
    EXPECT_GT(changed, 10);

    // With Move the pointer goes to the bottom-right corner of the window's own area first.
    snap_settings()->move = 1;
    ASSERT_TRUE(press_and_wait());
    ASSERT_TRUE(os_get_cursor_pos(&pointer));
    EXPECT_EQ(pointer.x, contents.right);
    EXPECT_EQ(pointer.y, contents.bottom);
}

TEST_F(SnapperUnderX, TheAreaIsClippedToTheScreenOrRefused)
{
    snap_settings()->mode = SNAP_AREA;
    // Open again in Area mode: the frame shows round the area.
    ASSERT_EQ(snap_open_dialog(into_, view_copy), nullptr);
    ASSERT_EQ(snap_area_show(true), nullptr);
    *snap_area() = {900, 1200, 260, 200};
    snap_area_moved(4, 900, 200 - snap_bar_size(), false, false);  // placed again where it is
    settle(30);
    ASSERT_NE(snap_area_window(0), nullptr);
    os_rect corner;
    // The corner on the screen stands just outside the area's top-left corner.
    ASSERT_TRUE(os_get_window_rect(snap_area_window(0), &corner));
    EXPECT_EQ(corner.right, 900);
    EXPECT_EQ(corner.bottom, 200);
    if (!shots_dir().empty()) snap(os_rect{600, 100, 1024, 400}, "area-frame");

    const Shot expected = import_rect({900, 200, 1024, 260});
    ASSERT_TRUE(press_and_wait());
    const Shot got = shot_of(frame_state());
    EXPECT_EQ(got.width, 124);
    EXPECT_EQ(got.height, 60);
    EXPECT_EQ(differences(got, expected), 0);

    // Fill: the area shows the fore colour while it is taken.
    colour_settings.fore_red = 0x20;
    colour_settings.fore_green = 0x80;
    colour_settings.fore_blue = 0xC0;
    dialog_click(snap_dialog_window(), 25);
    ASSERT_TRUE(snap_fill_on());
    *snap_area() = {200, 260, 600, 560};
    ASSERT_TRUE(press_and_wait());
    const Shot filled = shot_of(frame_state());
    ASSERT_EQ(filled.width, 60);
    for (uint32_t pixel : filled.pixels) ASSERT_EQ(pixel, 0x2080C0u);
    dialog_click(snap_dialog_window(), 25);
    colour_settings_set_defaults();

    // Dragging the top bar moves the whole area.
    *snap_area() = {300, 500, 400, 300};
    snap_area_moved(4, 300, 300 - snap_bar_size(), false, false);
    settle(30);
    const int32_t y = 300 - snap_bar_size() / 2;
    std::string drag = "xdotool mousemove 400 " + std::to_string(y) + " mousedown 1 sleep 0.2";
    for (int step = 1; step <= 10; ++step)
        drag += " mousemove " + std::to_string(400 + 5 * step) + " " + std::to_string(y + 5 * step) + " sleep 0.1";
    drag += " mouseup 1";
    ASSERT_EQ(run_polling(drag), 0);
    settle(50);
    // The window manager moves the bar from where the drag was seen to start, a few pixels on.
    EXPECT_GT(snap_area()->left, 300);
    EXPECT_GT(snap_area()->top, 300);
    EXPECT_EQ(snap_area()->right - snap_area()->left, 200);
    EXPECT_EQ(snap_area()->bottom - snap_area()->top, 100);
    os_rect bar;
    ASSERT_TRUE(os_get_window_rect(snap_area_window(4), &bar));
    EXPECT_EQ(bar.left, snap_area()->left);
    EXPECT_EQ(bar.bottom, snap_area()->top);
    os_rect far_corner;
    ASSERT_TRUE(os_get_window_rect(snap_area_window(3), &far_corner));
    EXPECT_EQ(far_corner.left, snap_area()->right);
    EXPECT_EQ(far_corner.top, snap_area()->bottom);

    // Wholly off the screen: nothing, and a message says why.
    *snap_area() = {1100, 1300, 260, 200};
    MessageBoxRecorder boxes;
    EXPECT_FALSE(press_and_wait(1500));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("outside the screen"), std::string::npos) << boxes.boxes()[0].text;
}

TEST_F(SnapperUnderX, ClipboardServesTheSnapAndTheHotkeyEndsWithTheDialog)
{
    point_at_target();
    snap_settings()->mode = SNAP_CONTENTS;
    snap_settings()->clip = 1;
    ASSERT_TRUE(press_and_wait());
    const Shot got = shot_of(frame_state());

    // xclip asks this program for the picture: the poll loop runs until it has it.
    const std::string png = work_dir() + "/snap-clip.png";
    ASSERT_EQ(run_polling("xclip -selection clipboard -t image/png -o > " + png), 0) << "xclip failed";
    const std::string ppm = work_dir() + "/snap-clip.ppm";
    ASSERT_EQ(std::system(("convert " + png + " -depth 8 ppm:" + ppm).c_str()), 0);
    EXPECT_EQ(differences(read_ppm(ppm), got), 0);

    // Closed: the key reaches nobody.
    snap_close_dialog();
    EXPECT_EQ(snap_dialog_window(), nullptr);
    EXPECT_FALSE(press_and_wait(1000));
}

TEST_F(SnapperUnderX, TheDialogPicksTheModeAndANewHotkey)
{
    const os_hwnd dialog = snap_dialog_window();
    // Area shows the frame round the area; another mode takes it away.
    dialog_click(dialog, 24);
    EXPECT_EQ(snap_settings()->mode, SNAP_AREA);
    EXPECT_NE(snap_area_window(7), nullptr);
    dialog_click(dialog, 16);
    EXPECT_EQ(snap_settings()->mode, SNAP_WINDOW);
    EXPECT_EQ(snap_area_window(7), nullptr);
    EXPECT_EQ(dialog_shows(dialog, 20), "Ctrl+F7");
    EXPECT_EQ(dialog_shows(dialog, 12), "100 x 100 %");
    EXPECT_EQ(dialog_shows(dialog, 14), "8bpp - Optimal");
    // The pop-up buttons open the resize and format dialogs in settings mode.
    dialog_click(dialog, 10);
    EXPECT_NE(resize_dialog_window(), nullptr);
    resize_dialog_close();
    dialog_click(dialog, 15);
    EXPECT_NE(format_dialog_window(), nullptr);
    format_dialog_close();

    // Escape in Type Hotkey cancels without taking Escape.
    dialog_click(dialog, 21);
    ASSERT_NE(snap_key_dialog_window(), nullptr);
    os_simulate_key(snap_key_dialog_window(), VK_ESCAPE, 27, 0);
    drain_queue();
    EXPECT_EQ(snap_key_dialog_window(), nullptr);
    EXPECT_EQ(snap_settings()->hotkey, SNAP_DEFAULT_HOTKEY);

    // Shift+F8 becomes the hotkey: it snaps, Ctrl+F7 no longer does.
    dialog_click(dialog, 21);
    ASSERT_NE(snap_key_dialog_window(), nullptr);
    os_simulate_key(snap_key_dialog_window(), VK_F1 + 7, 0, OS_INPUT_SHIFT);
    drain_queue();
    EXPECT_EQ(dialog_shows(snap_key_dialog_window(), 3), "Shift+F8");
    os_simulate_key(snap_key_dialog_window(), VK_RETURN, 13, 0);
    drain_queue();
    EXPECT_EQ(snap_key_dialog_window(), nullptr);
    EXPECT_EQ(dialog_shows(dialog, 20), "Shift+F8");
    snap_settings()->mode = SNAP_SCREEN;
    EXPECT_FALSE(press_and_wait(1000));
    const FrameState* before = frame_state();
    EXPECT_EQ(std::system("xdotool key shift+F8"), 0);
    tk_register_null(keep_polling, nullptr);
    const uint64_t until = os_ticks_ms() + 4000;
    while (frame_state() == before && os_ticks_ms() < until) tk_poll();
    tk_deregister_null(keep_polling, nullptr);
    EXPECT_NE(frame_state(), before) << "Shift+F8 did not snap";

    // Cancel puts the settings back as they were at opening.
    dialog_click(dialog, 2);
    EXPECT_EQ(snap_dialog_window(), nullptr);
    EXPECT_EQ(snap_settings()->hotkey, SNAP_DEFAULT_HOTKEY);
    EXPECT_EQ(snap_settings()->mode, SNAP_WINDOW);
}

}  // namespace
}  // namespace qx_test
