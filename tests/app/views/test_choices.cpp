// The Choices dialogue driven through its gadgets as a user would: the File type strip and the
// formats' options panes, the Page, Memory, Windows and General panes, Save writing everything at
// once and Cancel or a bad value changing nothing.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/config.h"
#include "app/core/core_tables.h"
#include "app/formats/assoc.h"
#include "app/formats/bmp.h"
#include "app/formats/format.h"
#include "app/formats/sprite.h"
#include "app/formats/sprite_format.h"
#include "app/image/memory.h"
#include "app/views/choices_dialog.h"
#include "app/views/choices_internal.h"
#include "app/views/options.h"
#include "app/views/view_menu.h"
#include "platform/os_folder_dialog.h"
#include "platform/os_simulate.h"
#include "tests/app/views/view_fixture.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/files/reg_paths.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/poll.h"
#include "toolkit/windows/scroll.h"

namespace qx_test {
namespace {

// Gadgets of the Choices window.
constexpr int32_t save_button = 24, cancel_button = 2, left_arrow = 10, right_arrow = 11;
constexpr int32_t page_button = 20, memory_button = 21, windows_button = 22, general_button = 23;

// Fixture for the dialogue's tests. Each test starts with clamped settings, no registry
// associations for the two formats' extensions, a temporary installation folder to receive the
// configuration file, and one open view whose Choices command opens the dialogue. TearDown cancels
// any dialogue left open and restores the choices, Sprite and BMP defaults, so no test sees
// another's settings.
class ChoicesTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        app_register_errors();
        choices_register();
        choices_clamp();  // as after reading the configuration file
        // Save writes the configuration file of the installation.
        install_dir_ = temp_dir();
        // Pointing the installation key at the temporary folder makes Save write its configuration
        // file there, where config() reads it.
        ASSERT_EQ(tk_reg_write_path("HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\", install_dir_.c_str()), nullptr);
        // Earlier tests in this process may have associated extensions; start with none.
        for (int32_t type : {0xFF9, 0x69C}) forget_associations(find_format(type));
        ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);  // the formats re-read them
        // The picture's pixels are all 0. The view exists because the dialogue is opened through a
        // view command.
        view_ = open_view(document_with(picture(8, 8, 8, 90, [](int32_t, int32_t) { return 0u; })));
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override
    {
        // Cancel comes before the resets so that a dialogue left open by a failed test drops its
        // edits rather than saving them. Draining the queue lets it finish closing.
        if (os_hwnd window = choices_window()) click(window, cancel_button);
        drain_queue();
        choices_set_defaults();
        sprite_settings_reset();
        bmp_settings = BMP_DEFAULTS;
        ViewTest::TearDown();
    }

    // The dialogue only exists once the queued messages have run, so the queue is drained before
    // asking for the window. The result is null if it did not open.
    os_hwnd open_choices()
    {
        EXPECT_EQ(view_command(view_, VIEW_CMD_CHOICES), nullptr);
        drain_queue();
        return choices_window();
    }
    // Left-clicks inside the gadget's control and drains the queue, so its handlers have run
    // before the caller checks anything. A failed ASSERT only leaves this helper, not the test.
    static void click(os_hwnd window, int32_t gadget)
    {
        os_hwnd button = os_get_dlg_item(window, gadget);
        ASSERT_NE(button, nullptr) << gadget;
        os_simulate_click(button, 4, 4);
        drain_queue();
    }
    // The pane shown now after a click on a pane button.
    static os_hwnd pane_after(int32_t button)
    {
        click(choices_window(), button);
        return choices_pane_window();
    }
    // Strip buttons are counted from 0. In these tests 0 is BMP and 1 is Sprite.
    static os_hwnd format_pane(int32_t n)
    {
        click(choices_strip_window(), choices_strip_button(n));
        return choices_pane_window();
    }
    // The buffer starts empty, so a gadget that cannot be read gives "". Longer texts are cut to
    // 255 characters.
    static std::string text_of(os_hwnd window, int32_t gadget)
    {
        char text[256] = "";
        tk_gadget_text_into(window, gadget, text, sizeof text);
        return text;
    }
    // Sets the text directly, without key presses. Nothing typed is taken until Save.
    static void type(os_hwnd window, int32_t gadget, const char* text)
    {
        ASSERT_EQ(tk_set_gadget_text(window, gadget, text), nullptr) << gadget;
    }
    static bool checked(os_hwnd window, int32_t gadget)
    {
        bool on = false;
        EXPECT_EQ(tk_gadget_checked(window, gadget, &on), nullptr);
        return on;
    }
    // What an abx gadget shows (its s text).
    static std::string abx_text(os_hwnd window, int32_t gadget)
    {
        tk_icon_state state{};
        EXPECT_EQ(tk_get_icon_state(window, gadget, &state), nullptr);
        return state.text;
    }
    // Opens the pop-up of BUTTON and chooses its item N.
    static void choose(os_hwnd window, int32_t button, int32_t menu_key, int32_t command)
    {
        click(window, button);
        // The pop-up is looked up by its menu key after the click, and checking it is open shows
        // the button opened it before its command is chosen.
        const tk_menu_entry* entry = tk_menu_find(menu_key);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(os_menu_is_open(entry->menu));
        ASSERT_TRUE(os_menu_choose(entry->menu, static_cast<uint32_t>(command)));
        drain_queue();
    }
    // The pop-ups here use menu key 22 and command 40950 + N, so item 6 is command 40956.
    static void choose_item(os_hwnd window, int32_t button, int32_t n) { choose(window, button, 22, 40950 + n); }
    // Choosing an extension's entry in the association menu turns it on or off in the pane.
    // Nothing reaches the registry before Save.
    static void toggle_extension(os_hwnd window, int32_t n)
    {
        choose(window, OPTIONS_ASSOC_MENU, OPTIONS_ASSOC_MENU_KEY, OPTIONS_ASSOC_FIRST_COMMAND + n);
    }
    static void forget_associations(const FileFormat* found)
    {
        if (!found) return;
        // extensions holds NUL-terminated strings ended by an empty one, so stepping strlen + 1
        // visits each. For example "spr\0ff9\0\0" visits spr, then ff9.
        for (const char* extension = found->extensions; *extension; extension += std::strlen(extension) + 1) {
            char key[64];
            std::snprintf(key, sizeof key, "HKEY_CLASSES_ROOT\\.%s\\", extension);
            ASSERT_EQ(tk_reg_write_path(key, ""), nullptr) << key;
        }
    }
    static std::string registry_value(const char* extension)
    {
        char key[64], value[64] = "";
        std::snprintf(key, sizeof key, "HKEY_CLASSES_ROOT\\.%s\\", extension);
        size_t size = sizeof value;
        // A failed read gives "", so an extension never associated compares the same as one whose
        // value was blanked in SetUp.
        if (!tk_reg_read_path(key, value, &size)) return "";
        return value;
    }
    // Tests compare this with "" to show that nothing was written.
    std::string config() const { return read_file(install_dir_ + "/config.txt"); }

    std::string install_dir_;
    View* view_ = nullptr;
};

TEST_F(ChoicesTest, TheStripHasAButtonPerFormatWithOptionsThatOpensItsPane)
{
    os_hwnd window = open_choices();
    ASSERT_NE(window, nullptr);
    char title[64] = "";
    os_get_window_text(window, title, sizeof title);
    EXPECT_STREQ(title, "Quorix configuration");
    // Comparing the pane shown before and after pressing Page shows that Page was already showing
    // when the dialogue opened.
    EXPECT_EQ(choices_pane_window(), pane_after(page_button)) << "the Page pane comes first";
    EXPECT_TRUE(checked(window, page_button));

    // BMP and Sprite have options, in the order of their names; DIB has none.
    ASSERT_EQ(choices_strip_button(2), -1);
    os_hwnd strip = choices_strip_window();
    EXPECT_EQ(abx_text(strip, choices_strip_button(0)), "BMP");
    EXPECT_EQ(abx_text(strip, choices_strip_button(1)), "Sprite");
    os_hwnd sprite = format_pane(1);
    int32_t type = 0;
    // choices_pane_window can also report the file type of the format pane shown.
    EXPECT_EQ(choices_pane_window(&type), sprite);
    EXPECT_EQ(type, 0xFF9);
    EXPECT_TRUE(os_is_window_visible(sprite));
    EXPECT_TRUE(checked(strip, choices_strip_button(1)));
    EXPECT_FALSE(checked(window, page_button));
    EXPECT_EQ(text_of(sprite, 6), "25") << "the Sprite settings are shown";
    os_hwnd page = pane_after(page_button);
    EXPECT_FALSE(os_is_window_visible(sprite));
    EXPECT_TRUE(os_is_window_visible(page));

    // The arrows move the strip by one button while there is more of it to see.
    tk_window_state state;
    ASSERT_EQ(tk_get_window_state(strip, &state), nullptr);
    const int32_t visible = state.visible.xmax - state.visible.xmin;
    // Widening the extent to 300 past the visible width gives the strip room to scroll. Steps of
    // 120 then give 120 and 240, then 360 is held at 300, and one step left gives 180.
    ASSERT_EQ(tk_set_extent(strip, 0, state.visible.ymin - state.visible.ymax, visible + 300, 0), nullptr);
    click(window, right_arrow);
    ASSERT_EQ(tk_get_window_state(strip, &state), nullptr);
    EXPECT_EQ(state.scroll_x, 120);
    click(window, right_arrow);
    click(window, right_arrow);
    ASSERT_EQ(tk_get_window_state(strip, &state), nullptr);
    EXPECT_EQ(state.scroll_x, 300) << "stopped at the end";
    click(window, left_arrow);
    ASSERT_EQ(tk_get_window_state(strip, &state), nullptr);
    EXPECT_EQ(state.scroll_x, 180);

    // Opening it again brings the same dialogue to the front.
    EXPECT_EQ(open_choices(), window);
}

TEST_F(ChoicesTest, SaveTakesEveryPaneAndWritesTheConfigurationAndAssociations)
{
    os_hwnd window = open_choices();
    ASSERT_NE(window, nullptr);
    os_hwnd sprite = format_pane(1);
    // Edits in three panes plus the Windows pane, so that Save has to gather every pane at once.
    type(sprite, 14, "1");
    click(sprite, 18);
    toggle_extension(sprite, 0);
    EXPECT_EQ(abx_text(sprite, OPTIONS_ASSOC_FIELD), "spr");
    os_hwnd bmp = format_pane(0);
    type(bmp, 5, "300");
    os_hwnd general = pane_after(general_button);
    type(general, 8, "5");
    os_hwnd windows = pane_after(windows_button);
    click(windows, 3);
    EXPECT_TRUE(checked(windows, 3));
    // Before Save the live settings and the association mask are unchanged.
    EXPECT_EQ(sprite_settings.rect_modes[0], SPRITE_DEFAULTS.rect_modes[0]) << "nothing is taken before Save";
    EXPECT_EQ(sprite_association_mask, 0);

    // Save closes the dialogue and applies every pane together.
    click(window, save_button);
    EXPECT_EQ(choices_window(), nullptr);
    EXPECT_EQ(sprite_settings.rect_modes[0], 1);
    EXPECT_EQ(sprite_settings.deep_sprites, 1);
    EXPECT_EQ(bmp_settings.default_x_res, 300);
    EXPECT_EQ(choices.undo_steps, 5);
    EXPECT_EQ(choices.default_tools, 1);
    EXPECT_EQ(sprite_association_mask, 1);
    EXPECT_EQ(registry_value("spr"), "Quorix.ff9");
    // Only the first extension was toggled, so the second keeps the empty value from SetUp.
    EXPECT_EQ(registry_value("ff9"), "");
    const std::string text = config();
    // Each configuration line is a section, a key and a value, ended by CR LF.
    EXPECT_NE(text.find("MAIN UndoSteps 5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MAIN DefaultTools 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sprite Rc1bpp 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("BMP DefaultXRes 300\r\n"), std::string::npos);
    // The view's place and its palettes' offsets are kept for new views.
    tk_window_state state;
    // Save also records the view window's current position for new views.
    ASSERT_EQ(tk_get_window_state(view_->window, &state), nullptr);
    EXPECT_EQ(choices.window_x0, state.visible.xmin);
    EXPECT_EQ(choices.window_y1, state.visible.ymax);
    EXPECT_NE(text.find("MAIN WindowX1 " + std::to_string(state.visible.xmax) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("MAIN ToolsX -150\r\n"), std::string::npos);

    // A restart reads it back.
    choices_set_defaults();
    sprite_settings_reset();
    ASSERT_EQ(cfg_read(CHOICES_FILE), nullptr);
    EXPECT_EQ(choices.undo_steps, 5);
    EXPECT_EQ(sprite_settings.rect_modes[0], 1);
}

TEST_F(ChoicesTest, CancelAndEscapeDropEveryChange)
{
    // Runs the same edits twice, closing once with Cancel and once with key 27 raised in the
    // General pane.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        os_hwnd window = open_choices();
        ASSERT_NE(window, nullptr);
        os_hwnd bmp = format_pane(0);
        type(bmp, 5, "300");
        click(bmp, 3);
        toggle_extension(bmp, 0);
        os_hwnd general = pane_after(general_button);
        type(general, 8, "7");
        if (escape) {
            int32_t key = 27;
            tk_raise_key(general, &key);
            drain_queue();
        } else {
            click(window, cancel_button);
        }
        EXPECT_EQ(choices_window(), nullptr);
        // The values after closing are the defaults from SetUp. The config file stays empty
        // because Save was never pressed.
        EXPECT_EQ(bmp_settings.default_x_res, 90);
        EXPECT_EQ(bmp_settings.os2, 0);
        EXPECT_EQ(bmp_association_mask, 0);
        EXPECT_EQ(choices.undo_steps, 0);
        EXPECT_EQ(registry_value("bmp"), "");
        EXPECT_EQ(config(), "") << "nothing written";
    }
    // Opening again starts from the settings, not from what was typed.
    open_choices();
    // The BMP resolution field shows the setting, 90, rather than the 300 typed before closing.
    EXPECT_EQ(text_of(format_pane(0), 5), "90");
}

TEST_F(ChoicesTest, ABadValueInAnyPaneKeepsTheDialogueOpenAndChangesNothing)
{
    // strip >= 0 picks a format pane by its strip index. Otherwise button picks a main pane.
    struct Case {
        const char* name;
        int32_t strip;   // the format pane (-1: a main pane by its button)
        int32_t button;
        int32_t gadget;
        const char* text;
    } cases[] = {
        {"resolution 0", 0, 0, 5, "0"},
        {"resolution not a number", 0, 0, 7, "abc"},
        {"mode above 127", 1, 0, 17, "128"},
        {"negative undo steps", -1, general_button, 8, "-1"},
        {"weights adding up to 0", -1, general_button, 5, "-701"},
        {"Max RAM not a number", -1, memory_button, 3, "12x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os_hwnd window = open_choices();
        ASSERT_NE(window, nullptr);
        // A good change in another pane first, then the bad value.
        os_hwnd windows = pane_after(windows_button);
        click(windows, 4);
        os_hwnd pane = c.strip >= 0 ? format_pane(c.strip) : pane_after(c.button);
        type(pane, c.gadget, c.text);
        os_hwnd elsewhere = pane_after(page_button);
        ASSERT_NE(elsewhere, pane);
        MessageBoxRecorder boxes;
        click(window, save_button);
        EXPECT_EQ(boxes.boxes().size(), 1u) << "the error is shown";
        EXPECT_EQ(choices_window(), window) << "the dialogue stays for a correction";
        EXPECT_EQ(choices_pane_window(), pane) << "showing the pane of the bad value";
        // default_rulers is still 0, so the valid Windows change was dropped along with the bad
        // one.
        EXPECT_EQ(choices.default_rulers, 0) << "the good change is not taken either";
        EXPECT_EQ(bmp_settings.default_x_res, 90);
        EXPECT_EQ(sprite_settings.rect_modes[3], SPRITE_DEFAULTS.rect_modes[3]);
        EXPECT_EQ(config(), "");
        // Cancel closes the dialogue so the next case opens a fresh one.
        click(window, cancel_button);
        EXPECT_EQ(choices_window(), nullptr);
    }
}

TEST_F(ChoicesTest, ClosingItsViewCancelsTheDialogue)
{
    os_hwnd window = open_choices();
    ASSERT_NE(window, nullptr);
    type(pane_after(general_button), 8, "9");
    MessageBoxRecorder boxes;
    // Removing the view closes its dialogue as if Cancel had been pressed. view_ is cleared
    // because the view no longer exists.
    ASSERT_EQ(view_remove(view_), nullptr);
    view_ = nullptr;
    drain_queue();
    EXPECT_EQ(choices_window(), nullptr);
    EXPECT_EQ(choices.undo_steps, 0);
    // The live figures stopped with it: polling reports nothing.
    os_post_message(nullptr, WM_NULL, 0, 0);
    tk_poll();
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ChoicesTest, FormatSettingsNoPaneCouldGiveAreClampedWhenLoaded)
{
    // Out-of-range values that no pane would accept, set directly as a bad configuration file
    // could.
    sprite_settings.rect_modes[0] = 300;
    sprite_settings.square_modes[2] = -1;
    sprite_settings.new_format = 7;
    bmp_settings.default_x_res = 0;
    bmp_settings.default_y_res = -45;
    ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);
    EXPECT_EQ(sprite_settings.rect_modes[0], SPRITE_DEFAULTS.rect_modes[0]);
    EXPECT_EQ(sprite_settings.square_modes[2], SPRITE_DEFAULTS.square_modes[2]);
    // new_format is brought to 1 rather than to a SPRITE_DEFAULTS value.
    EXPECT_EQ(sprite_settings.new_format, 1);
    EXPECT_EQ(bmp_settings.default_x_res, BMP_DEFAULTS.default_x_res);
    EXPECT_EQ(bmp_settings.default_y_res, BMP_DEFAULTS.default_y_res);
}

TEST_F(ChoicesTest, PagePopUpsChooseTheDefaultsOfNewDocuments)
{
    open_choices();
    os_hwnd page = pane_after(page_button);
    // The pop-up fields start from the defaults shown here.
    EXPECT_EQ(abx_text(page, 3), "A4 Portrait");
    EXPECT_EQ(abx_text(page, 5), "pix");
    EXPECT_EQ(abx_text(page, 7), "90");
    choose_item(page, 4, 1);  // Landscape
    EXPECT_EQ(abx_text(page, 3), "A4 Landscape");
    choose_item(page, 4, 2 + 9);  // Letter, kept on its side
    EXPECT_EQ(abx_text(page, 3), "Letter Land");
    choose_item(page, 6, 1);
    EXPECT_EQ(abx_text(page, 5), "mm");
    choose_item(page, 8, 6);  // 300 dpi
    EXPECT_EQ(abx_text(page, 7), "300");
    os_hwnd general = pane_after(general_button);
    EXPECT_EQ(abx_text(general, 3), "Nearest");
    choose_item(general, 4, 3);
    EXPECT_EQ(abx_text(general, 3), "Lanczos");
    type(general, 5, "30");
    type(general, 6, "59");
    type(general, 7, "11");
    click(choices_window(), save_button);
    // Letter on its side gives a width greater than its height.
    EXPECT_EQ(choices.default_width, 792000);
    EXPECT_EQ(choices.default_height, 612000);
    EXPECT_EQ(choices.default_units, UNITS_MM);
    EXPECT_EQ(choices.default_x_res, 300);
    EXPECT_EQ(choices.filter, FILTER_LANCZOS);
    EXPECT_EQ(choices.green_weight, 59);
}

TEST_F(ChoicesTest, TheMemoryPaneShowsLiveFiguresAndAppliesTheLimit)
{
    // max_memory is held in bytes and the field shows kilobytes: 262144 * 1024 bytes shows as
    // "262144".
    choices.max_memory = int64_t{262144} * 1024;
    open_choices();
    os_hwnd memory = pane_after(memory_button);
    EXPECT_EQ(text_of(memory, 3), "262144");
    int32_t ram = 0, disc = 0;
    choices_memory_figures(&ram, &disc);
    EXPECT_EQ(abx_text(memory, 7), std::to_string(ram));

    // The figures follow the memory in use, read before every poll.
    MemBlock* block = nullptr;
    // 4 << 20 bytes is 4194304, which is 4096 in the figure's kilobytes.
    ASSERT_EQ(mem_alloc(&block, 4 << 20), nullptr);
    // A message to the pane makes tk_poll run, and the figures are read before the poll.
    os_post_message(memory, WM_NULL, 0, 0);
    tk_poll();
    EXPECT_EQ(abx_text(memory, 7), std::to_string(ram + 4096));
    mem_release(&block);

    click(memory, 5);
    EXPECT_EQ(text_of(memory, 3), "393216") << "the up arrow adds 128 M";
    // The folder chooser fills the field.
    static std::string offered;
    os_folder_dialog_hook previous = os_set_folder_dialog_hook([](const char*, const char* start, char* out, size_t size) {
        offered = start ? start : "";
        std::snprintf(out, size, "/tmp/quorix-scrap");
        return int{OS_FOLDER_CHOSEN};
    });
    click(memory, 12);
    os_set_folder_dialog_hook(previous);
    EXPECT_EQ(text_of(memory, 11), "/tmp/quorix-scrap");

    click(choices_window(), save_button);
    EXPECT_EQ(choices.max_memory, int64_t{393216} * 1024);
    // Save passes the new maximum on to the memory module's limit as well as the choices.
    EXPECT_EQ(mem_limit(), int64_t{393216} * 1024);
    EXPECT_STREQ(choices.scrap_path, "/tmp/quorix-scrap");

    // 0 gives the smallest limit: eight bands.
    open_choices();
    type(pane_after(memory_button), 3, "0");
    click(choices_window(), save_button);
    // A typed 0 is raised to eight chunks, and the stored maximum follows that limit.
    EXPECT_EQ(mem_limit(), 8 * int64_t{choices.chunk_size});
    EXPECT_EQ(choices.max_memory, mem_limit());
    // Resets the memory limit so later tests do not inherit the eight-chunk one.
    ASSERT_EQ(mem_set_limit(134217728), nullptr);
}

}  // namespace
}  // namespace qx_test
