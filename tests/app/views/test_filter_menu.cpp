// The Filter menu in a view: Median and the User submenu's filters as menu choices, the "Add
// noise" dialog, and the Histogram dialog (its graph drawn, Expand and Equalise as undo steps,
// Save data, closing with its view), offscreen and, with pictures, on a real X screen
// (tests/e2e/filter_dialogs.sh).
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/process/command.h"
#include "app/process/filters.h"
#include "app/views/view_menu.h"
#include "platform/os_dc.h"
#include "tests/app/views/dialog_driver.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/qx_test.h"
#include "tests/support/x_shots.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/graphics/sprites.h"

namespace qx_test {
namespace {

class FilterMenuTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        process_clear();
        user_filters_clear();
        ASSERT_EQ(filters_init(), nullptr);
        *histogram_remembered() = {7, 16, 25, 230};
        *noise_remembered() = {0, 0};
        choices.undo_steps = 4;
    }
    void TearDown() override
    {
        tk_close_dialogue(histogram_dialogue(), TK_REASON_FORCED_CANCEL);
        tk_close_dialogue(noise_dialogue(), TK_REASON_FORCED_CANCEL);
        tk_close_dialogue(user_filter_dialogue(), TK_REASON_FORCED_CANCEL);
        drain_queue();
        user_filters_set_path(nullptr);
        process_clear();
        user_filters_clear();
        ViewTest::TearDown();
    }
    static os_hwnd histogram() { return histogram_dialogue()->window; }
    // The colour of pixel (X, Y) of the histogram's graph as drawn.
    static uint32_t graph_pixel(int32_t x, int32_t y)
    {
        os_hwnd graph = os_get_dlg_item(histogram(), 3);
        os_dc dc = os_get_dc(graph);
        const uint32_t colour = os_get_pixel(dc, x, y);
        os_release_dc(graph, dc);
        return colour;
    }

    // Filter > Histogram on a picture of two reds, Expand and Equalise, Save data, and the view
    // closing; with SHOTS, pictures of the dialog.
    void histogram_walk(bool shots)
    {
        Document* doc = document_with(picture(64, 32, 24, 90, [](int32_t x, int32_t) { return x < 16 ? 0x40u : 0xC0u; }));
        View* view = open_view(doc);
        ASSERT_EQ(view_command(view, VIEW_CMD_HISTOGRAM), nullptr);
        drain_queue();
        ASSERT_NE(histogram(), nullptr);
        char title[64] = "";
        os_get_window_text(histogram(), title, sizeof title);
        EXPECT_STREQ(title, "Histogram");
        EXPECT_EQ(dialog_shows(histogram(), 12), "16");
        EXPECT_TRUE(dialog_checked(histogram(), 20) && dialog_checked(histogram(), 21) && dialog_checked(histogram(), 22));
        const HistogramCounts* counts = histogram_shown();
        EXPECT_EQ(counts->count[0][4], 16 * 32);
        EXPECT_EQ(counts->count[0][12], 48 * 32);
        EXPECT_EQ(counts->count[1][0], 64 * 32);
        settle_if(shots, "histogram-open");

        // The bar of bin 12 stands in the red of its level (green and blue ticked too, but they
        // hold nothing there); the graph's top left corner is the white ground.
        os_rect client;
        os_get_client_rect(os_get_dlg_item(histogram(), 3), &client);
        const int32_t width = client.right - 32;
        const int32_t x12 = 16 + (12 * width / 16 + 13 * width / 16) / 2;
        EXPECT_EQ(graph_pixel(x12, client.bottom - 20), uint32_t(12 * 255 / 15) * 0x010101u);
        EXPECT_EQ(graph_pixel(2, 2), 0xFFFFFFu);

        // Red alone, then no channel at all: an empty graph.
        dialog_click(histogram(), 21);
        dialog_click(histogram(), 22);
        EXPECT_EQ(histogram_remembered()->channels, 1);
        EXPECT_EQ(graph_pixel(x12, client.bottom - 20), uint32_t(12 * 255 / 15));
        settle_if(shots, "histogram-red");
        dialog_click(histogram(), 20);
        EXPECT_EQ(graph_pixel(x12, client.bottom - 20), 0xFFFFFFu);
        dialog_click(histogram(), 20);

        // Expand between the markers 25 and 230 (red only): one undo step.
        FrameState* before = view_frame_state(view);
        dialog_click(histogram(), 1);
        ASSERT_NE(view_frame_state(view), before);
        Image* expanded = view_frame_state(view)->image;
        const uint8_t* row = nullptr;
        ASSERT_EQ(image_row_read(expanded, 0, &row), nullptr);
        EXPECT_EQ(row[0], (0x40 - 25) * 255 / 205);
        EXPECT_EQ(row[3 * 20], (0xC0 - 25) * 255 / 205);
        EXPECT_EQ(histogram_shown()->count[0][(0x40 - 25) * 255 / 205 * 16 / 256], 16 * 32);
        ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
        drain_queue();
        EXPECT_EQ(view_frame_state(view), before);

        // Save data: three lines of the 16 counts the graph shows (those of the expanded picture:
        // only Recalc. counts again), each ended by a carriage return.
        const std::string path = temp_dir() + "/counts";
        dialog_answers().push_back({path});
        dialog_click(histogram(), 4);
        std::ifstream file(path, std::ios::binary);
        std::stringstream saved;
        saved << file.rdbuf();
        EXPECT_EQ(saved.str(), "0,0,0,512,0,0,0,0,0,0,0,0,1536,0,0,0\r2048,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r"
                               "2048,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r");
        ASSERT_FALSE(dialogs_seen().empty());
        EXPECT_TRUE(dialogs_seen().back().save);

        // Closing the view closes the dialog.
        view_remove(view);
        drain_queue();
        EXPECT_EQ(histogram(), nullptr);
    }
    void settle_if(bool shots, const char* name)
    {
        if (!shots) return;
        settle(30);
        snap(histogram(), name);
    }
};

TEST_F(FilterMenuTest, HistogramDialog) { histogram_walk(false); }

// Median from the menu, and the User submenu's entries (one per filter of the list) as commands
// that run the filter on the view's selection; each one undo step.
TEST_F(FilterMenuTest, MenuCommandsAndUserFilters)
{
    Document* doc = document_with(picture(24, 16, 24, 90, colourful));
    View* view = open_view(doc);
    const std::vector<uint8_t> before = image_bytes(view_frame_state(view)->image);
    EXPECT_TRUE(view_command_available(view, VIEW_CMD_MAXIMUM + 2));
    ASSERT_EQ(view_command(view, VIEW_CMD_MAXIMUM + 2), nullptr);
    drain_queue();
    EXPECT_NE(image_bytes(view_frame_state(view)->image), before);
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();

    UserFilter names[2] = {};
    std::strcpy(names[0].name, "Unity");
    names[0].kernel[12] = 1, names[0].scale = 1;
    std::strcpy(names[1].name, "Black");
    names[1].scale = 1;
    user_filters_clear();
    ASSERT_EQ(user_filter_add(&names[0]), nullptr);
    ASSERT_EQ(user_filter_add(&names[1]), nullptr);
    EXPECT_TRUE(view_command_available(view, VIEW_CMD_USER_EDIT + 2));
    EXPECT_FALSE(view_command_available(view, VIEW_CMD_USER_EDIT + 3));
    view->selection_set = 1;
    view->selection[0] = 2 * 800, view->selection[1] = 3 * 800, view->selection[2] = 2 * 800, view->selection[3] = 2 * 800;
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILTER, VIEW_CMD_USER_EDIT + 2), nullptr);
    drain_queue();
    const std::vector<uint8_t> after = image_bytes(view_frame_state(view)->image);
    Image* image = view_frame_state(view)->image;
    int32_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_LE(changed, 4 * 3);
    const uint8_t* row = nullptr;
    ASSERT_EQ(image_row_read(image, 3, &row), nullptr);
    EXPECT_EQ(row[6] | row[7] | row[8] | row[9] | row[10] | row[11], 0);
    ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
    drain_queue();
    EXPECT_EQ(image_bytes(view_frame_state(view)->image), before);
}

// Add Noise: the amount typed, White noise ticked, OK adds grey noise to a grey picture and the
// dialog remembers the settings; Cancel changes nothing.
TEST_F(FilterMenuTest, NoiseDialog)
{
    Document* doc = document_with(picture(20, 10, 24, 90, [](int32_t, int32_t) { return 0x808080u; }));
    View* view = open_view(doc);
    FrameState* before = view_frame_state(view);
    ASSERT_EQ(view_command(view, VIEW_CMD_NOISE), nullptr);
    drain_queue();
    os_hwnd dialog = noise_dialogue()->window;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog_shows(dialog, 5), "0");
    dialog_click(dialog, 2);
    EXPECT_EQ(view_frame_state(view), before);

    ASSERT_EQ(view_command(view, VIEW_CMD_NOISE), nullptr);
    drain_queue();
    dialog = noise_dialogue()->window;
    ASSERT_EQ(tk_set_gadget_text(dialog, 5, "30"), nullptr);
    dialog_click(dialog, 11);
    dialog_click(dialog, 3);
    EXPECT_EQ(dialog_shows(dialog, 5), "31");
    dialog_click(dialog, 1);
    EXPECT_EQ(noise_dialogue()->window, nullptr);
    EXPECT_EQ(noise_remembered()->amount, 31);
    EXPECT_EQ(noise_remembered()->white, 1);
    ASSERT_NE(view_frame_state(view), before);
    const std::vector<uint8_t> bytes = image_bytes(view_frame_state(view)->image);
    bool moved = false;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        ASSERT_TRUE(bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2]);
        ASSERT_TRUE(bytes[i] >= 128 - 31 && bytes[i] <= 128 + 30);
        moved = moved || bytes[i] != 128;
    }
    EXPECT_TRUE(moved);
}

// Edit user filter: opening on an empty list makes "Unity"; a kernel typed and OK'd is written to
// Filters.txt; New refuses a name too long or taken and otherwise copies the filter under its new
// name; Rename; a scale of 0 is refused in its field.
TEST_F(FilterMenuTest, EditUserFilterDialog)
{
    const std::string path = temp_dir() + "/Filters.txt";
    user_filters_set_path(path.c_str());
    user_filters_clear();
    View* view = open_view(document_with(picture(8, 8, 24, 90, colourful)));
    ASSERT_EQ(view_command(view, VIEW_CMD_USER_EDIT), nullptr);
    drain_queue();
    os_hwnd editor = user_filter_dialogue()->window;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(dialog_shows(editor, 101), "Unity");
    EXPECT_EQ(dialog_shows(editor, 7 + 12), "1");
    EXPECT_EQ(dialog_shows(editor, 32), "1");

    // New: a name of 15 characters, then one taken, then a good one.
    auto new_named = [&](const char* name) {
        dialog_click(editor, 6);
        os_hwnd named = new_filter_dialogue()->window;
        EXPECT_NE(named, nullptr);
        if (!named) return;
        EXPECT_EQ(dialog_shows(named, 3), "Unity");
        EXPECT_EQ(tk_set_gadget_text(named, 12, name), nullptr);
        dialog_click(named, 1);
    };
    ASSERT_EQ(tk_set_gadget_text(editor, 7, "2"), nullptr);
    new_named("Fifteen letters");
    EXPECT_NE(new_filter_dialogue()->window, nullptr);  // refused: still open
    tk_close_dialogue(new_filter_dialogue(), TK_REASON_CANCEL);
    new_named("Unity");
    EXPECT_NE(new_filter_dialogue()->window, nullptr);
    tk_close_dialogue(new_filter_dialogue(), TK_REASON_CANCEL);
    new_named("Sharp");
    EXPECT_EQ(new_filter_dialogue()->window, nullptr);
    ASSERT_EQ(user_filter_count(), 2);
    EXPECT_EQ(dialog_shows(editor, 101), "Sharp");
    EXPECT_EQ(user_filter_at(0)->kernel[0], 2);  // the typed weight went with both
    EXPECT_EQ(user_filter_at(1)->kernel[0], 2);

    // A scale of 0 keeps the dialog open; 4 is taken.
    ASSERT_EQ(tk_set_gadget_text(editor, 32, "0"), nullptr);
    dialog_click(editor, 1);
    EXPECT_NE(user_filter_dialogue()->window, nullptr);
    ASSERT_EQ(tk_set_gadget_text(editor, 32, "4"), nullptr);

    // Rename.
    dialog_click(editor, 36);
    ASSERT_NE(rename_filter_dialogue()->window, nullptr);
    EXPECT_EQ(dialog_shows(rename_filter_dialogue()->window, 3), "Sharp");
    ASSERT_EQ(tk_set_gadget_text(rename_filter_dialogue()->window, 12, "Sharper"), nullptr);
    dialog_click(rename_filter_dialogue()->window, 1);
    EXPECT_STREQ(user_filter_at(1)->name, "Sharper");
    EXPECT_EQ(user_filter_at(1)->scale, 4);

    dialog_click(editor, 1);
    EXPECT_EQ(user_filter_dialogue()->window, nullptr);
    std::ifstream file(path, std::ios::binary);
    std::stringstream saved;
    saved << file.rdbuf();
    EXPECT_EQ(saved.str(), "//\n//\nUnity\n2,0,0,0,0\n0,0,0,0,0\n0,0,1,0,0\n0,0,0,0,0\n0,0,0,0,0\n0,1\n"
                           "//\n//\nSharper\n2,0,0,0,0\n0,0,0,0,0\n0,0,1,0,0\n0,0,0,0,0\n0,0,0,0,0\n0,4\n");
}

class FilterDialogsUnderX : public FilterMenuTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/filter_dialogs.sh)";
        FilterMenuTest::SetUp();
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    }
    void TearDown() override
    {
        if (shots_dir().empty()) return;
        FilterMenuTest::TearDown();
    }
};

TEST_F(FilterDialogsUnderX, HistogramWithPictures) { histogram_walk(true); }

TEST_F(FilterDialogsUnderX, NoiseDialogPicture)
{
    View* view = open_view(document_with(picture(20, 10, 24, 90, colourful)));
    *noise_remembered() = {48, 1};
    ASSERT_EQ(view_command(view, VIEW_CMD_NOISE), nullptr);
    drain_queue();
    settle(30);
    snap(noise_dialogue()->window, "noise");
    user_filters_clear();
    ASSERT_EQ(view_command(view, VIEW_CMD_USER_EDIT), nullptr);
    drain_queue();
    settle(30);
    snap(user_filter_dialogue()->window, "user-filter");
}

}  // namespace
}  // namespace qx_test
