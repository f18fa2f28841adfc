// The menu registry: menus from resources and run-time menus, the paths of choices and prepare
// calls through nested submenus, separators added at run time, ticks and greying, rebuilding, and
// the scrolling keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_menu.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/menus/keyscroll.h"
#include "toolkit/menus/menus.h"
#include "toolkit/windows/scroll.h"

namespace {

using qx_test::drain_queue;

// Each handler call appends its whole path here, in the order the calls came; SetUp empties both
// lists.
std::vector<std::vector<int32_t>> selected;
std::vector<std::vector<int32_t>> prepared;

// Paths are kept whole; the expected ones are padded with -1 to the full length.
std::vector<int32_t> path_of(const int32_t* path) { return std::vector<int32_t>(path, path + TK_MENU_PATH_SLOTS); }
// Expected paths are written short and padded with -1 here, so whole vectors compare equal to
// those copied by path_of.
std::vector<std::vector<int32_t>> paths(std::vector<std::vector<int32_t>> given)
{
    for (auto& path : given) path.resize(TK_MENU_PATH_SLOTS, -1);
    return given;
}

// Records the path of a chosen item; the window is not used.
tk_err on_select(const int32_t* path, os_hwnd)
{
    selected.push_back(path_of(path));
    return nullptr;
}
// Records the path of a menu about to open; the menu handle and window are not used.
tk_err on_prepare(const int32_t* path, os_hmenu, os_hwnd)
{
    prepared.push_back(path_of(path));
    return nullptr;
}

// The table of the program: the Main bar with File (and its Page Size), View (and its Units), Edit,
// Filter, Colour (and its Swop), Misc and Help; then the run-time User menu.
tk_menu_entry table[] = {
    {15, "Main", nullptr, 0, 0, 0, nullptr, nullptr},   {4, nullptr, nullptr, 0, 15, 0, nullptr, nullptr},
    {6, nullptr, nullptr, 0, 15, 1, nullptr, nullptr},  {8, nullptr, nullptr, 0, 15, 2, nullptr, nullptr},
    {14, nullptr, nullptr, 0, 15, 3, nullptr, nullptr}, {13, nullptr, nullptr, 0, 15, 4, nullptr, nullptr},
    {11, nullptr, nullptr, 0, 15, 5, nullptr, nullptr}, {7, nullptr, nullptr, 0, 15, 6, nullptr, nullptr},
    {5, nullptr, nullptr, 0, 6, 5, nullptr, nullptr},   {12, nullptr, nullptr, 0, 13, 0, nullptr, nullptr},
    {3, nullptr, nullptr, 0, 4, 9, nullptr, nullptr},   {16, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {30, nullptr, nullptr, 0, 99, 0, nullptr, nullptr},  // a parent that is not registered: skipped
    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// The list node passed to tk_menu_register together with the table, kept at file scope so it lasts
// as long as the table.
tk_menu_list node;

class MenuTest : public qx_test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The registry is cleared first, then the fields filled in by an earlier registration or
        // test (menu, separators, handlers) are reset, because the table is a global shared by
        // every test.
        tk_menu_clear();
        for (tk_menu_entry* entry = table; entry->key != -1; ++entry) {
            entry->menu = nullptr;
            entry->separators = 0;
            entry->select = nullptr;
            entry->prepare = nullptr;
        }
        // Key 16 is set back to having no parent at position 0, the state of a run-time root menu.
        table[11].parent = 0;
        table[11].position = 0;
        ASSERT_EQ(tk_menu_register(table, &node), nullptr);
        // Handlers go on the Main bar only, yet choices and prepare calls in its nested submenus
        // reach them with the full path.
        tk_menu_set_handlers(15, on_select, on_prepare);
        window_ = make_window(WS_OVERLAPPEDWINDOW, 50, 50, 300, 200);
        selected.clear();
        prepared.clear();
    }
    void TearDown() override
    {
        os_menu_close_all();
        tk_menu_clear();
        WindowTest::TearDown();
    }
    // Returns null both for a key that is not registered and for an entry whose menu was never
    // built.
    os_hmenu menu(int32_t key) { return tk_menu_find(key) ? tk_menu_find(key)->menu : nullptr; }
    void open(int32_t key)
    {
        // The queue is drained after opening so the prepare call has been delivered before the
        // test goes on.
        ASSERT_TRUE(os_menu_open(window_, menu(key))) << key;
        drain_queue();
    }
    bool choose(int32_t key, int32_t command)
    {
        // Returns whether the choice was taken; a greyed item gives false.
        bool chosen = os_menu_choose(menu(key), static_cast<uint32_t>(command));
        drain_queue();
        return chosen;
    }
    os_hwnd window_ = nullptr;
};

TEST_F(MenuTest, RegistrationFillsResourceAndSubmenuEntries)
{
    for (int32_t key : {15, 4, 6, 8, 14, 13, 11, 7, 5, 12, 3}) EXPECT_NE(menu(key), nullptr) << key;
    EXPECT_EQ(menu(16), nullptr) << "built at run time";
    EXPECT_EQ(menu(30), nullptr) << "its parent is not registered";
    // Seven items, one for each table entry whose parent is Main, at positions 0 to 6.
    EXPECT_EQ(os_get_menu_item_count(menu(15)), 7);
    EXPECT_EQ(os_get_menu_item_count(menu(3)), 15) << "Portrait, Landscape, a separator and twelve sizes";
}

TEST_F(MenuTest, ChoicesAndPrepareCallsCarryThePathThroughNestedSubmenus)
{
    ASSERT_EQ(tk_menu_bar_set(window_, 15), nullptr);
    open(4);
    open(3);
    EXPECT_TRUE(choose(3, 40061));
    // Opening key 4 at position 0 of Main prepares [0]; opening key 3 at position 9 inside it
    // prepares [0, 9]; the choice adds command 40061 to that path.
    EXPECT_EQ(prepared, paths({{0, -1, -1}, {0, 9, -1, -1}}));
    EXPECT_EQ(selected, paths({{0, 9, 40061, -1}}));
    selected.clear();
    open(13);
    open(12);
    EXPECT_TRUE(choose(12, 40053));
    // Key 13 sits at position 4 of Main and key 12 at position 0 of key 13, giving [4, 0] before
    // the command.
    EXPECT_EQ(selected, paths({{4, 0, 40053, -1}}));
    selected.clear();
    open(7);
    EXPECT_TRUE(choose(7, 40049));
    // Key 7 hangs directly from Main at position 6, so its path is just that position and the
    // command.
    EXPECT_EQ(selected, paths({{6, 40049, -1}}));
}

TEST_F(MenuTest, GreyedItemsCannotBeChosenAndTicksAreKeptByTheProgram)
{
    tk_menu_enable(15, 40012, false);  // View > Print Margins, found through the submenus
    open(6);
    EXPECT_FALSE(choose(6, 40012));
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(os_menu_is_open(menu(6))) << "a greyed item leaves the menu open";
    os_menu_close_all();
    tk_menu_enable(15, 40012, true);
    // The tick is set on key 6 directly, unlike the greying above, which was given Main's key.
    tk_menu_tick(6, 40013, true);
    os_menu_item_info info{OS_MIIM_STATE, 0, 0, nullptr, 0};
    ASSERT_TRUE(os_get_menu_item_info(menu(6), 40013, false, &info));
    EXPECT_EQ(info.state, uint32_t{OS_MF_CHECKED});
    open(6);
    EXPECT_TRUE(choose(6, 40013));
    ASSERT_TRUE(os_get_menu_item_info(menu(6), 40013, false, &info));
    EXPECT_EQ(info.state, uint32_t{OS_MF_CHECKED}) << "choosing does not untick";
    // Key 6 is at position 1 of Main, so the chosen item's path is [1, 40013].
    EXPECT_EQ(selected, paths({{1, 40013, -1}}));
}

TEST_F(MenuTest, RunTimeMenusKeepLogicalPositionsPastAddedSeparators)
{
    ASSERT_EQ(tk_menu_rebuild(16, on_select, on_prepare), nullptr);
    ASSERT_EQ(tk_menu_add_item(16, "Edit...", TK_MENU_SEPARATOR_AFTER, 256), nullptr);
    ASSERT_EQ(tk_menu_add_item(16, "Blur", 0, 257), nullptr);
    ASSERT_EQ(tk_menu_add_item(16, "Sharpen", TK_MENU_GREYED | TK_MENU_TICKED, 258), nullptr);
    // The separator after item 0 is recorded as bit 1 of the separators mask, one bit per logical
    // position that has a separator before it.
    EXPECT_EQ(tk_menu_find(16)->separators, 1u << 1);
    // A submenu hung at logical position 1 goes on the real item 2.
    static tk_menu_entry extra[] = {{40, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
                                    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr}};
    static tk_menu_list extra_node;
    // A second table joins the same registry beside the first; its entry is static so it lasts
    // beyond this test.
    ASSERT_EQ(tk_menu_register(extra, &extra_node), nullptr);
    ASSERT_EQ(tk_menu_rebuild(40, nullptr, nullptr), nullptr);
    ASSERT_EQ(tk_menu_add_item(40, "Deep", 0, 300), nullptr);
    ASSERT_EQ(tk_menu_attach(40, 16, 1), nullptr);
    EXPECT_EQ(os_get_sub_menu(menu(16), 2), menu(40));
    // Popped up as a root: its own handlers get [-1, -1] and [command, -1]; opening the submenu
    // sets its position back to the logical 1.
    ASSERT_EQ(tk_menu_popup(window_, 16), nullptr);
    drain_queue();
    // The position is spoiled on purpose to show that opening the submenu sets it back from the
    // real item to the logical position.
    tk_menu_find(40)->position = 7;
    open(40);
    EXPECT_EQ(tk_menu_find(40)->position, 1);
    EXPECT_TRUE(choose(40, 300));
    // Key 16 is popped up as a root, not from a bar, so its own path starts with -1 instead of a
    // position.
    EXPECT_EQ(prepared, paths({{-1, -1}, {1, -1, -1}}));
    EXPECT_EQ(selected, paths({{1, 300, -1}}));
    os_menu_close_all();
    selected.clear();
    ASSERT_EQ(tk_menu_popup(window_, 16), nullptr);
    drain_queue();
    EXPECT_FALSE(choose(16, 258)) << "greyed";
    ASSERT_TRUE(os_menu_is_open(menu(16)));
    EXPECT_TRUE(choose(16, 256));  // (257 holds the submenu now)
    EXPECT_EQ(selected, paths({{256, -1}}));
}

TEST_F(MenuTest, RebuildingDetachesTheMenusBelow)
{
    static tk_menu_entry extra[] = {{41, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
                                    {42, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
                                    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr}};
    static tk_menu_list extra_node;
    ASSERT_EQ(tk_menu_register(extra, &extra_node), nullptr);
    tk_menu_rebuild(16, nullptr, nullptr);
    tk_menu_add_item(16, "Child", 0, 1000);
    tk_menu_rebuild(41, nullptr, nullptr);
    tk_menu_add_item(41, "Grandchild", 0, 1001);
    tk_menu_rebuild(42, nullptr, nullptr);
    ASSERT_EQ(tk_menu_attach(41, 16, 0), nullptr);
    ASSERT_EQ(tk_menu_attach(42, 41, 0), nullptr);
    // Rebuilding key 16 empties it and detaches the whole chain below it: key 41 and, through it,
    // key 42 lose their parent and their menu.
    ASSERT_EQ(tk_menu_rebuild(16, nullptr, nullptr), nullptr);
    for (int32_t key : {41, 42}) {
        const tk_menu_entry* entry = tk_menu_find(key);
        EXPECT_EQ(entry->parent, 0) << key;
        EXPECT_EQ(entry->menu, nullptr) << key;
    }
    EXPECT_EQ(os_get_menu_item_count(menu(16)), 0);
}

TEST_F(MenuTest, AMenuWithoutAMenuCannotBePoppedUp)
{
    // Key 30 is registered but has no menu, because its parent 99 never was, so the popup fails
    // with an error whose text names TrackPopupMenuEx.
    tk_err err = tk_menu_popup(window_, 30);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("(TrackPopupMenuEx)"), std::string::npos) << err->text;
    // A key that is not registered is ignored, and no error is returned.
    EXPECT_EQ(tk_menu_popup(window_, 12345), nullptr) << "an unknown key does nothing";
}

TEST_F(MenuTest, AMenuBarTakesRoomFromTheClientArea)
{
    os_rect before, after;
    os_get_client_rect(window_, &before);
    ASSERT_EQ(tk_menu_bar_set(window_, 15), nullptr);
    os_get_client_rect(window_, &after);
    // The bar takes its room from the client area, making it shorter; removing the bar gives the
    // same height back.
    EXPECT_LT(after.bottom, before.bottom);
    EXPECT_EQ(os_get_menu(window_), menu(15));
    ASSERT_EQ(tk_menu_bar_remove(window_), nullptr);
    os_get_client_rect(window_, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(os_get_menu(window_), nullptr);
}

TEST_F(MenuTest, ScrollingKeysScrollAndAreClaimed)
{
    os_hwnd window = make_window(WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 60, 60, 200, 150);
    // The extent gives the window room to scroll, so each key can move the position either on or
    // back.
    ASSERT_EQ(tk_set_extent(window, 0, -3000, 3000, 0), nullptr);
    struct Case {
        int32_t code;
        bool claimed;
        int axis;
        int direction;  // of the position: +1 on, -1 back, 0 unchanged
    } cases[] = {
        {0x4000022, true, TK_AXIS_Y, 1},  {0x4000028, true, TK_AXIS_Y, 1},  {0x4000021, true, TK_AXIS_Y, -1},
        {0x4000023, true, TK_AXIS_Y, 1},  {0x4000024, true, TK_AXIS_Y, -1}, {0x4000027, true, TK_AXIS_X, 1},
        {0x4000025, true, TK_AXIS_X, -1}, {0x5000027, false, TK_AXIS_X, 0}, {'a', false, TK_AXIS_Y, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        tk_scroll_axis before, after;
        tk_scroll_axis_read(window, c.axis, &before);
        int32_t code = c.code;
        // A claimed key is shown by the code being set to -1; an unclaimed code, such as a plain
        // 'a', is left as it was.
        tk_key_scroll(window, &code);
        tk_scroll_axis_read(window, c.axis, &after);
        EXPECT_EQ(code == -1, c.claimed);
        // The two comparisons subtract to +1, -1 or 0, the sign of the change in position.
        EXPECT_EQ((after.pos > before.pos) - (after.pos < before.pos), c.direction);
    }
}

}  // namespace
