// Palette files from a view: Export and Import through the file dialogs, and a palette file opened
// or dropped on a view applied to the frame it shows.
#include <gtest/gtest.h>

#include <string>

#include "app/core/undo.h"
#include "app/formats/load.h"
#include "app/image/palette.h"
#include "app/views/view_palette_file.h"
#include "tests/app/views/view_fixture.h"

namespace qx_test {
namespace {

// Gives each test a view on a small picture saved in the test directory, with undo turned on.
class PaletteFileDialogTest : public ViewTest {
protected:
    View* view_on_grey_picture()
    {
        // The pixel at (x, y) has value x + 4y, so the 4 by 2 picture uses values 0 to 7.
        Document* doc = document_with(picture(4, 2, 4, 90, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x + 4 * y); }));
        // Naming the document inside dir is what makes the export dialog start in dir/Palette, as
        // checked below.
        tk_strncpy_quiet(doc->name, (dir + "/pic.spr").c_str(), sizeof doc->name);
        // Undo steps are allowed so that the import leaves a step that undo_step can take back.
        choices.undo_steps = 4;
        return open_view(doc);
    }
};

TEST_F(PaletteFileDialogTest, ExportThenImportThroughTheDialogs)
{
    View* view = view_on_grey_picture();
    ASSERT_NE(view, nullptr);
    Image* image = view->document->frames[0].state->image;
    const uint32_t grey3 = image->palette[3];
    const std::string path = dir + "/grey,fed";
    dialog_answers().push_back({.path = path});
    ASSERT_EQ(view_palette_export(view), nullptr);
    ASSERT_EQ(dialogs_seen().size(), 1u);
    EXPECT_TRUE(dialogs_seen()[0].save);
    EXPECT_EQ(dialogs_seen()[0].start, dir + "/Palette");
    EXPECT_EQ(dialogs_seen()[0].filters, std::vector<std::string>{"RISC OS Palette (*.pal)|*.pal;*.fed;*,fed"});
    std::string bytes = read_file(path);
    // Export writes 16 entries of 6 bytes each. Entry 3 starts at byte 18 (3 × 6), and its last
    // three bytes are the red, green and blue of the frame's colour 3.
    ASSERT_EQ(bytes.size(), 16 * 6u);
    EXPECT_EQ(bytes.substr(18, 6), std::string({19, 3, 16, static_cast<char>(palette_red(grey3)),
                                                static_cast<char>(palette_green(grey3)), static_cast<char>(palette_blue(grey3))}));

    // Colour 3 made red in the file comes back into the frame; the rest stays.
    bytes[21] = static_cast<char>(255), bytes[22] = 0, bytes[23] = 0;
    ASSERT_TRUE(write_file(path, bytes.substr(0, 24)));
    dialog_answers().push_back({.path = path});
    ASSERT_EQ(view_palette_import(view), nullptr);
    EXPECT_FALSE(dialogs_seen()[1].save);
    image = view->document->frames[0].state->image;
    EXPECT_EQ(image->palette[3], palette_word(255, 0, 0));
    EXPECT_NE(image->palette[15], palette_word(255, 0, 0));
    // The import made one undo step, and taking it back gives colour 3 its earlier grey.
    EXPECT_TRUE(undo_step(view->document, 0, view, false));
    EXPECT_EQ(view->document->frames[0].state->image->palette[3], grey3);

    // Cancel does nothing.
    ASSERT_EQ(view_palette_import(view), nullptr);
    EXPECT_EQ(view->document->frames[0].state->image->palette[3], grey3);
}

TEST_F(PaletteFileDialogTest, APaletteFileOpenedOnAViewIsAppliedToItsFrame)
{
    View* view = view_on_grey_picture();
    ASSERT_NE(view, nullptr);
    const std::string path = dir + "/one,fed";
    // A file of a single 6-byte entry that sets colour 1 to red 10, green 20, blue 30.
    ASSERT_TRUE(write_file(path, std::string({19, 1, 16, 10, 20, 30})));
    const int32_t documents = doc_count();
    // Because the view is passed, the palette goes onto that view's frame instead of opening a new
    // document, so the document count must not change.
    ASSERT_EQ(load_new_document(path.c_str(), FILE_TYPE_PALETTE, view, 0), nullptr);
    EXPECT_EQ(doc_count(), documents) << "no document is made for a palette";
    EXPECT_EQ(view->document->frames[0].state->image->palette[1], palette_word(10, 20, 30));
}

}  // namespace
}  // namespace qx_test
