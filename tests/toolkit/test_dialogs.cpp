// Dialog templates: the text form and its errors, the registry, windows made from templates, and
// every template of the program made and checked for a tidy layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "platform/os_font.h"
#include "tests/toolkit/dialog_fixture.h"
#include "toolkit/dialogs/dlgtemplate.h"
#include "toolkit/dialogs/gadgets.h"

namespace {

using qx_test::DialogTest;

// Every template parsed here is named "Test", which is why damage errors below read "Resource Test
// is damaged at line N."
tk_err parse(const char* text, tk_dialog_template* out)
{
    return tk_dialog_template_parse("Test", text, std::strlen(text), out);
}

TEST(DialogTemplate, ReadsTheWindowAndItsGadgets)
{
    // The first line is a comment and is ignored. "dialog" gives width, height, x and y, and a
    // doubled quote inside a string stands for one quote. Style words are ORed with plain numbers.
    // Each gadget line is kind, id, text, x, y, width, height and flags. An unknown kind such as
    // "abx" is kept as the class name. An edit gets WS_BORDER, and push and edit gadgets get
    // WS_TABSTOP, without either being written.
    const char* text =
        "# a comment\n"
        "dialog 200 100 10 20\n"
        "title \"Say \"\"hi\"\"\"\n"
        "style popup caption 0x4\n"
        "font 9 \"Sans\"\n"
        "\n"
        "defpush 1 \"&OK\" 140 80 50 14\n"
        "abx 7 \"\\E3\\C\\s1200\" 8 8 40 12 tab\n"
        "edit 5 \"\" 8 30 60 13 right readonly\n"
        "combo 9 \"\" 8 50 60 13 edit ownerdraw\n"
        "text -1 \"A label\" 80 30 60 8 hidden\n";
    tk_dialog_template dialog;
    ASSERT_EQ(parse(text, &dialog), nullptr);
    EXPECT_EQ(dialog.width, 200);
    EXPECT_EQ(dialog.height, 100);
    EXPECT_EQ(dialog.x, 10);
    EXPECT_EQ(dialog.y, 20);
    EXPECT_EQ(dialog.title, "Say \"hi\"");
    EXPECT_EQ(dialog.style, WS_POPUP | WS_CAPTION | 0x4u);
    EXPECT_EQ(dialog.font_points, 9);
    EXPECT_EQ(dialog.font_face, "Sans");
    ASSERT_EQ(dialog.items.size(), 5u);
    EXPECT_EQ(dialog.items[0].class_name, "BUTTON");
    EXPECT_EQ(dialog.items[0].style, uint32_t{BS_DEFPUSHBUTTON} | WS_TABSTOP);
    EXPECT_EQ(dialog.items[1].class_name, "abx");
    EXPECT_EQ(dialog.items[1].text, "\\E3\\C\\s1200") << "backslashes are taken as they stand";
    EXPECT_EQ(dialog.items[1].style, uint32_t{WS_TABSTOP});
    EXPECT_EQ(dialog.items[2].style, uint32_t{ES_RIGHT | ES_READONLY | WS_BORDER} | WS_TABSTOP);
    // Masked because the combo type occupies the low two bits, while owner-draw is a separate bit
    // set alongside it.
    EXPECT_EQ(dialog.items[3].style & 0x3, uint32_t{CBS_DROPDOWN});
    EXPECT_TRUE(dialog.items[3].style & CBS_OWNERDRAWFIXED);
    EXPECT_EQ(dialog.items[4].id, -1);
    EXPECT_TRUE(dialog.items[4].hidden);
}

TEST(DialogTemplate, DamagedLinesAreNamedByNumber)
{
    tk_clear_errors();
    tk_register_toolkit_errors();
    tk_msg_clear();
    tk_msg_load(nullptr, "Messages.txt", nullptr);
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"", 1},
        {"title \"x\"\n", 1},                                   // the size comes first
        {"dialog 200\n", 1},
        {"dialog 0 10\n", 1},
        {"dialog 100 100\npush 1 \"OK 1 1 50 14\n", 2},          // no closing quote
        {"dialog 100 100\npush 1 \"OK\" 1 1 50\n", 2},           // a number short
        {"dialog 100 100\npush 1 \"OK\" 1 1 50 -14\n", 2},       // a negative size
        {"dialog 100 100\n\n# note\nwidget 1 \"x\" 1 1 5 5\n", 4},
        {"dialog 100 100\npush 1 \"OK\" 1 1 50 14 sideways\n", 2},
        {"dialog 100 100\nstyle caption wobbly\n", 2},
        {"dialog 100 100\npush 99999999 \"OK\" 1 1 50 14\n", 2},
        {"dialog 100 100\npush 1 \"OK\" 1 1 99999 14\n", 2},
        {"dialog 100 100\nfont 500\n", 2},
        {"dialog 100 100\ndialog 100 100\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tk_dialog_template dialog;
        tk_err err = parse(c.text, &dialog);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->number, TK_ERR_RESOURCE_DAMAGED);
        EXPECT_EQ(std::string(err->text), "Resource Test is damaged at line " + std::to_string(c.line) + ".");
    }
}

using TemplateRegistryTest = DialogTest;

TEST_F(TemplateRegistryTest, TheNewestTableWinsAndUnknownNumbersAndNamesFail)
{
    // Tables end at an all-zero entry. Both the table and its link are static because they stay
    // linked after this test returns.
    static tk_template_entry newer[] = {{1000, 0, nullptr, "cONFIRM"}, {0, 0, nullptr, nullptr}};
    static tk_template_link newer_link;
    ASSERT_EQ(tk_register_templates(newer, &newer_link), nullptr);
    EXPECT_STREQ(tk_template_name(1000), "cONFIRM");
    const void* found = nullptr;
    ASSERT_EQ(tk_find_template(1000, &found), nullptr);
    // The entry's name "cONFIRM" found the template named "Confirm", so the lookup ignores case.
    EXPECT_EQ(static_cast<const tk_dialog_template*>(found)->name, "Confirm") << "names are matched without case";
    tk_err err = tk_find_template(77, &found);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_TEMPLATE_TAG);
    EXPECT_STREQ(err->text, "Bad template tag 77.");
    static tk_template_entry missing[] = {{5, 0, nullptr, "NoSuchTemplate"}, {0, 0, nullptr, nullptr}};
    static tk_template_link missing_link;
    // No template has this name, so registration fails. The error text names the lookup that
    // failed, and tag 5 stays unknown afterwards.
    err = tk_register_templates(missing, &missing_link);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::strstr(err->text, "(FindResource)"), nullptr) << err->text;
    EXPECT_NE(tk_find_template(5, nullptr), nullptr) << "a table that failed is not linked in";
}

using CreateWindowTest = DialogTest;

TEST_F(CreateWindowTest, GadgetsStandWhereTheirDialogUnitsSay)
{
    // The title holds a token and a %s. The check below shows the token is expanded while the %s
    // is left as written.
    os_hwnd window = create("Noise", "{ABOUT} %s");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(os_is_window_visible(window)) << "made hidden";
    char title[128];
    os_get_window_text(window, title, sizeof title);
    EXPECT_STREQ(title, "About Quorix %s") << "tokens expanded, nothing formatted";
    os_font font = nullptr;
    ASSERT_EQ(tk_gadget_font(window, -1, &font), nullptr);
    ASSERT_NE(font, nullptr);
    int32_t base_x = 0, base_y = 0;
    tk_dialog_base_units(font, &base_x, &base_y);
    EXPECT_GT(base_x, 3);
    EXPECT_GT(base_y, 8);
    os_rect client;
    os_get_client_rect(window, &client);
    EXPECT_EQ(client.right, tk_dialog_units_x(font, 212));
    EXPECT_EQ(client.bottom, tk_dialog_units_y(font, 68));
    // Edit 5 of the template stands at (146, 8), 34 x 13 units.
    os_hwnd edit = os_get_dlg_item(window, 5);
    ASSERT_NE(edit, nullptr);
    os_rect outer;
    os_get_window_rect(edit, &outer);
    os_point at{outer.left, outer.top};
    os_screen_to_client(window, &at);
    // Horizontal units are quarters of base_x and vertical units eighths of base_y. With base_x 8,
    // x = 146 units gives 146 * 8 / 4 = 292 pixels; with base_y 16, y = 8 units gives 16 pixels.
    EXPECT_EQ(at.x, tk_muldiv(146, base_x, 4));
    EXPECT_EQ(at.y, tk_muldiv(8, base_y, 8));
    // The width is the difference of both edges converted separately, not 34 units converted
    // alone, so any rounding agrees with where each edge is placed.
    EXPECT_EQ(outer.right - outer.left, tk_dialog_units_x(font, 146 + 34) - tk_dialog_units_x(font, 146));
    os_font gadget_font = nullptr;
    ASSERT_EQ(tk_gadget_font(window, 5, &gadget_font), nullptr);
    EXPECT_EQ(gadget_font, font);
    ASSERT_EQ(tk_delete_window_var(&window), nullptr);
    EXPECT_EQ(window, nullptr);
    // Deleting through a variable already set to null is accepted and returns no error.
    EXPECT_EQ(tk_delete_window_var(&window), nullptr) << "a null window is left alone";
}

TEST_F(CreateWindowTest, AnUnknownNumberMakesNoWindow)
{
    // Preset to a non-null value so the check below shows that a failed create writes null back.
    os_hwnd window = reinterpret_cast<os_hwnd>(1);
    tk_err err = tk_create_window(4242, nullptr, &window, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_TEMPLATE_TAG);
    EXPECT_EQ(window, nullptr);
}

// The gadget kinds whose text is a label that must be readable in full, and the room their
// decoration takes (pixels).
int label_room(os_hwnd gadget)
{
    // The pixels a label needs beyond its text: 16 for a group box, 8 for a push or default push
    // button, 22 for every other button type and 0 for a static. Any other class returns -1, and
    // the caller then skips the label check.
    if (strcasecmp(os_get_class_name(gadget), "BUTTON") == 0) {
        uint32_t type = os_get_window_style(gadget) & BS_TYPEMASK;
        if (type == BS_GROUPBOX) return 16;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return 8;
        return 22;
    }
    if (strcasecmp(os_get_class_name(gadget), "STATIC") == 0) return 0;
    return -1;
}

// Every template: its gadgets lie inside the window, their labels fit, and gadgets do not overlap
// except group boxes round their contents, gadgets made hidden, and the confirmation dialog's
// buttons, of which each question keeps one set (checked with the dialog itself).
TEST_F(CreateWindowTest, EveryTemplateIsMadeWithATidyLayout)
{
    // Templates whose style has WS_CHILD are created inside this host window; the others get no
    // parent. The lower bound on the number of names keeps an empty list from passing without
    // checking anything.
    os_hwnd host = make_window(WS_OVERLAPPEDWINDOW, 0, 0, 800, 600);
    ASSERT_GE(names().size(), 50u);
    for (const std::string& name : names()) {
        SCOPED_TRACE(name);
        const void* found = nullptr;
        ASSERT_EQ(tk_find_template(key_of(name), &found), nullptr);
        const auto* dialog = static_cast<const tk_dialog_template*>(found);
        os_hwnd window = create(name, nullptr, (dialog->style & WS_CHILD) ? host : nullptr);
        ASSERT_NE(window, nullptr);
        os_rect client;
        os_get_client_rect(window, &client);
        os_font font = nullptr;
        tk_gadget_font(window, -1, &font);
        struct Placed {
            os_hwnd gadget;
            os_rect rect;
            bool group;
            bool hidden;
        };
        std::vector<Placed> placed;
        // Every gadget with its own id must exist. Id -1 is shared by labels, so a lookup by that
        // id could not tell them apart.
        for (const tk_dialog_item& item : dialog->items) {
            os_hwnd gadget = os_get_dlg_item(window, item.id);
            if (item.id == -1) continue;  // labels: found by position below
            ASSERT_NE(gadget, nullptr) << item.id;
        }
        struct Collect {
            os_hwnd window;
            std::vector<os_hwnd> children;
        } collect{window, {}};
        // Collects the windows whose parent is this dialog. The loop below pairs children[i] with
        // items[i], so it relies on enumeration giving the gadgets in template order.
        os_enum_windows(
            [](os_hwnd each, void* ref) {
                auto* state = static_cast<Collect*>(ref);
                if (os_get_parent(each) == state->window) state->children.push_back(each);
                return true;
            },
            &collect);
        ASSERT_EQ(collect.children.size(), dialog->items.size());
        for (size_t i = 0; i < collect.children.size(); ++i) {
            os_hwnd gadget = collect.children[i];
            os_rect outer;
            os_get_window_rect(gadget, &outer);
            os_point top_left{outer.left, outer.top};
            os_screen_to_client(window, &top_left);
            // The gadget's outer rectangle moved from screen to client coordinates, keeping its
            // size.
            os_rect rect{top_left.x, top_left.y, top_left.x + outer.right - outer.left,
                         top_left.y + outer.bottom - outer.top};
            EXPECT_GE(rect.left, 0) << "gadget " << i;
            EXPECT_GE(rect.top, 0) << "gadget " << i;
            EXPECT_LE(rect.right, client.right) << "gadget " << i;
            EXPECT_LE(rect.bottom, client.bottom) << "gadget " << i;
            const bool group = strcasecmp(os_get_class_name(gadget), "BUTTON") == 0 &&
                               (os_get_window_style(gadget) & BS_TYPEMASK) == BS_GROUPBOX;
            placed.push_back(Placed{gadget, rect, group, dialog->items[i].hidden});
            int room = label_room(gadget);
            if (room < 0) continue;
            char text[256];
            os_get_window_text(gadget, text, sizeof text);
            std::string shown;
            // Ampersands are stripped because they mark the mnemonic and are not drawn. Empty
            // texts and texts still starting with an unexpanded brace are not measured.
            for (const char* c = text; *c; ++c)
                if (*c != '&') shown += *c;
            if (shown.empty() || shown[0] == '{') continue;
            int32_t width = os_text_width(font, shown.c_str(), static_cast<int32_t>(shown.size()));
            // For example, a push button 50 pixels wide with 44 pixels of text fails, since 44 + 8
            // = 52.
            EXPECT_LE(width + room, rect.right - rect.left) << "the label \"" << shown << "\" does not fit";
        }
        // The confirmation dialog's button sets share places by design, so it is left out of the
        // overlap check only.
        if (name == "Confirm") continue;
        for (size_t a = 0; a < placed.size(); ++a) {
            for (size_t b = a + 1; b < placed.size(); ++b) {
                if (placed[a].group || placed[b].group || placed[a].hidden || placed[b].hidden) continue;
                const os_rect& p = placed[a].rect;
                const os_rect& q = placed[b].rect;
                // The comparisons are strict, so two gadgets that merely touch, with p.right equal
                // to q.left, do not count as overlapping.
                bool overlap = p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
                EXPECT_FALSE(overlap) << "gadgets " << a << " and " << b << " overlap";
            }
        }
    }
}

}  // namespace
