// Pictures of dialogs on a real X screen, taken by ImageMagick's import: the confirmation dialog of
// each kind and other windows of the program (run by tests/e2e/dialog_shots.sh, which looks at them
// too; skipped elsewhere).
#include "platform/os_menu.h"
#include "tests/support/x_shots.h"
#include "tests/toolkit/dialog_fixture.h"
#include "toolkit/base/report.h"
#include "toolkit/dialogs/confirm.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/callafter.h"
#include "toolkit/menus/menus.h"

namespace {

using qx_test::settle;
using qx_test::shots_dir;
using qx_test::snap;

class DialogShotsUnderX : public qx_test::ConfirmDialogTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP inside SetUp still lets gtest run TearDown, so TearDown makes the same check.
        // Without it, a skipped test would tear down a fixture whose SetUp never ran.
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/dialog_shots.sh)";
        ConfirmDialogTest::SetUp();
    }
    void TearDown() override
    {
        if (shots_dir().empty()) return;
        ConfirmDialogTest::TearDown();
    }
};

TEST_F(DialogShotsUnderX, TheConfirmationDialogOfEachKind)
{
    // The lambda handed to tk_call_after captures nothing, so it can decay to a plain function
    // pointer. It reads the current kind through this static rather than through a capture.
    static int kind_shown;
    const char* questions[] = {"Replace the palette of this frame?", "2 files modified.", "This frame has been modified?"};
    for (kind_shown = 0; kind_shown < 3; ++kind_shown) {
        // Queued before tk_confirm, which holds this thread until its window closes. The callback
        // runs while the dialog waits: it finds the window, lets it draw, saves the picture and
        // posts WM_CLOSE. That close lets tk_confirm return.
        tk_call_after(
            [](void*) -> tk_err {
                os_hwnd dialog = tk_confirm_window();
                settle(60);
                snap(dialog, "Confirm" + std::to_string(kind_shown));
                os_post_message(dialog, WM_CLOSE, 0, 0);
                return nullptr;
            },
            nullptr, 5);
        int32_t answer = 0;
        ASSERT_EQ(tk_confirm(nullptr, kind_shown, &answer, questions[kind_shown]), nullptr);
        // The dialog was closed, not answered by a button, so the answer comes back as -1.
        EXPECT_EQ(answer, -1);
    }
}

TEST_F(DialogShotsUnderX, OtherWindowsOfTheProgram)
{
    // Pairs a template name with a function that puts sample content into the gadgets before the
    // picture is taken. The lambdas capture nothing so they fit the plain function pointer.
    struct Shot {
        const char* name;
        void (*fill)(os_hwnd window);
    } shots[] = {
        {"Info",
         [](os_hwnd window) {
             tk_set_gadget_textf(window, 1013, "%d.%02d %s", 1, 0, "14 Dec 2026");
             tk_set_gadget_text(window, 1012, "{NAME}");
         }},
        {"ImInfo",
         [](os_hwnd window) {
             const char* lines[] = {"RISC OS sprite file", "Sprite \"castle\"", "640 x 480 pixels, 8 bpp",
                                    "Palette of 256 colours", "Mode 28: 90 x 90 dpi", "Mask: none"};
             for (int i = 0; i < 6; ++i) tk_set_gadget_text(window, 100 + i, lines[i]);
             // As the program does: the window ends just below the last line used, with the
             // margin it has above the first.
             os_rect first, last, frame, client;
             os_get_window_rect(os_get_dlg_item(window, 100), &first);
             os_get_window_rect(os_get_dlg_item(window, 105), &last);
             os_get_window_rect(window, &frame);
             os_get_client_rect(window, &client);
             os_point origin{0, 0};
             os_client_to_screen(window, &origin);
             // Distance from the client top to the bottom of the last line, plus the gap above the
             // first line. For example, origin.y 100, first.top 110 and last.bottom 190 give 90 +
             // 10 = 100. The outer height then adds the frame's non-client part (frame height
             // minus client height).
             const int32_t height = last.bottom - origin.y + (first.top - origin.y);
             os_set_window_pos(window, nullptr, 0, 0, frame.right - frame.left,
                               height + (frame.bottom - frame.top) - (client.bottom - client.top),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"Resize", [](os_hwnd window) {
             tk_select_gadget(window, 31);
             tk_set_gadget_text(window, 14, "210 mm");
             tk_set_gadget_text(window, 4, "105 mm");
             tk_set_gadget_text(window, 13, "297 mm");
             tk_set_gadget_text(window, 7, "148.5 mm");
             tk_set_gadget_text(window, 15, "300");
             tk_set_gadget_text(window, 16, "300");
             tk_set_gadget_text(window, 10, "300");
             tk_set_gadget_text(window, 11, "300");
             tk_disable_gadget(window, 10);
             tk_disable_gadget(window, 11);
             tk_set_gadget_text(window, 19, "24.9M");
             tk_set_gadget_text(window, 18, "6.2M");
         }},
        {"Format", [](os_hwnd window) {
             tk_set_gadget_text(window, 5, "24 bpp");
             tk_set_gadget_text(window, 10, "-");
             tk_set_gadget_text(window, 4, "8 bpp");
             tk_set_gadget_text(window, 6, "Optimal");
             tk_select_gadget(window, 13);
         }},
        {"TIFF", [](os_hwnd window) {
             tk_select_gadget(window, 6);
             tk_select_gadget(window, 3);
             tk_set_gadget_text(window, 22, "tif, tiff");
         }},
    };
    // Each window is filled while still hidden and only then opened centred, so the picture shows
    // the filled state. tk_delete_window_var also sets the variable back to null.
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        os_hwnd window = create(shot.name);
        ASSERT_NE(window, nullptr);
        shot.fill(window);
        tk_open_centred(window, 0);
        settle(60);
        snap(window, shot.name);
        tk_delete_window_var(&window);
    }
}

TEST_F(DialogShotsUnderX, TheViewWindowWithItsMenuBar)
{
    // The table ends at the entry numbered -1. The bar is set from entry 15, and entry 4's menu is
    // the one opened below it. Table and node are static because their addresses stay with the
    // registry until tk_menu_clear at the end.
    static tk_menu_entry table[] = {{15, "Main", nullptr, 0, 0, 0, nullptr, nullptr},
                                    {4, nullptr, nullptr, 0, 15, 0, nullptr, nullptr},
                                    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr}};
    static tk_menu_list node;
    tk_menu_clear();
    ASSERT_EQ(tk_menu_register(table, &node), nullptr);
    os_hwnd window = create("main", "Image1");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(tk_menu_bar_set(window, 15), nullptr);
    tk_open_centred(window, 0);
    settle(60);
    snap(window, "main");
    // The File menu opened below its bar, and the menu on its own.
    os_point below_bar{0, 0};
    os_client_to_screen(window, &below_bar);
    os_set_cursor_pos(below_bar.x, below_bar.y);
    os_menu_open(window, tk_menu_find(4)->menu);
    settle(60);
    snap(window, "main-file-window");
    os_rect menu;
    // The rectangle of the open menu on screen, so the menu can be shot on its own apart from the
    // window.
    ASSERT_TRUE(os_menu_screen_rect(tk_menu_find(4)->menu, &menu));
    snap(menu, "main-file-menu");
    // Undone in reverse order of setup: open menus, the bar, the window, then the registry, so
    // later tests start with no menus registered.
    os_menu_close_all();
    tk_menu_bar_remove(window);
    tk_delete_window_var(&window);
    tk_menu_clear();
}

}  // namespace
