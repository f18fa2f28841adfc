// Save As from a view: the type list, the document's type chosen at the start, the extension that
// follows the type, the saved file as another program reads it, and every frame with Ctrl held.
#include <sys/stat.h>

#include "app/formats/load.h"
#include "app/views/file_filters.h"
#include "app/views/view_commands.h"
#include "app/views/view_menu.h"
#include "platform/os_message.h"
#include "tests/app/views/view_fixture.h"

namespace qx_test {
namespace {

using SaveTest = ViewTest;

uint32_t colours(int32_t x, int32_t y) { return static_cast<uint32_t>(x * 40) | (static_cast<uint32_t>(y * 60) << 8) | 0x200000; }

TEST_F(SaveTest, TheTypeListHoldsTheFormatsWithOptionsInNameOrder)
{
    Document* doc = document_with(picture(5, 4, 24, 90, colours));
    View* view = open_view(doc);
    ASSERT_EQ(view_command(view, VIEW_CMD_SAVE_AS), nullptr);
    ASSERT_EQ(dialogs_seen().size(), 1u);
    const DialogSeen& seen = dialogs_seen()[0];
    EXPECT_TRUE(seen.save);
    // DIB has no options and is never offered.
    EXPECT_EQ(seen.filters, (std::vector<std::string>{"Windows Bitmap|*.bmp;*.69c;*,69c",
                                                      "RISC OS/Acorn Sprite|*.spr;*.ff9;*,ff9"}));
    // A new picture has no type of its own: the first type is offered, and its extension.
    EXPECT_EQ(seen.filter_index, 0);
    EXPECT_EQ(seen.start, "Image0.bmp");

    // A sprite document starts with Sprite chosen and its own name.
    doc->file_type = 0xFF9;
    tk_strncpy_quiet(doc->name, "/tmp/pic,ff9", sizeof doc->name);
    ASSERT_EQ(view_save_dialog(view), nullptr);
    EXPECT_EQ(dialogs_seen()[1].filter_index, 1);
    EXPECT_EQ(dialogs_seen()[1].start, "/tmp/pic,ff9");
}

TEST_F(SaveTest, TheExtensionFollowsTheType)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"a.bmp", "tif", "a.tif"},
        {"a", "tif", "a.tif"},
        {"a.TIF", "tif", "a.TIF"},
        {"/x.y/picture", "spr", "/x.y/picture.spr"},
        {"/home/me/scan.tiff", "bmp", "/home/me/scan.bmp"},
        {"pic,ff9", "bmp", "pic,ff9.bmp"},
    };
    for (const Case& c : cases) {
        char name[64];
        tk_strncpy_quiet(name, c.name, sizeof name);
        EXPECT_TRUE(file_extension_switch(name, sizeof name, c.extension));
        EXPECT_STREQ(name, c.expected) << c.name;
    }
    char tight[6] = "a.bmp";
    EXPECT_FALSE(file_extension_switch(tight, sizeof tight, "tiff"));
    EXPECT_STREQ(tight, "a.bmp");
}

// A RISC OS type suffix is a name's type as much as an extension is: the type list follows it, and
// choosing another type replaces it as it replaces an extension.
TEST_F(SaveTest, TypeSuffixesFollowTheTypeAndTheTypeFollowsThem)
{
    const FileFormat* bmp = find_format(0x69C);
    const FileFormat* sprite = find_format(0xFF9);
    struct Case {
        const char* name;
        const FileFormat* format;
        const char* expected;
    };
    const Case cases[] = {
        {"pic,ff9", bmp, "pic,69c"},
        {"pic,ff9", sprite, "pic,ff9"},
        {"/home/me/pic,69C", sprite, "/home/me/pic,ff9"},
        {"pic.bmp", sprite, "pic.spr"},
        {"pic", sprite, "pic.spr"},
        {"Smith, John", bmp, "Smith, John.bmp"},  // not a type suffix
        {"/a,ff9/pic", bmp, "/a,ff9/pic.bmp"},
    };
    for (const Case& c : cases) {
        char name[64];
        tk_strncpy_quiet(name, c.name, sizeof name);
        EXPECT_TRUE(file_name_switch_type(name, sizeof name, c.format));
        EXPECT_STREQ(name, c.expected) << c.name;
    }
    const FileFormat* listed[] = {bmp, sprite};
    EXPECT_EQ(file_name_format("pic,ff9", listed, 2), 1);
    EXPECT_EQ(file_name_format("/x/pic,69c", listed, 2), 0);
    EXPECT_EQ(file_name_format("pic.SPR", listed, 2), 1);
    EXPECT_EQ(file_name_format("pic.xyz", listed, 2), -1);
    EXPECT_EQ(file_name_format("pic", listed, 2), -1);

    // Saved with BMP still chosen in the list, "pic,ff9" is written as a sprite.
    Document* doc = document_with(picture(3, 3, 8, 90, [](int32_t, int32_t) { return 1u; }));
    View* view = open_view(doc);
    dialog_answers().push_back({dir + "/pic,ff9", 0, 0, OS_FILE_CHOSEN});
    ASSERT_EQ(view_save_dialog(view), nullptr);
    const std::string saved = read_file(dir + "/pic,ff9");
    ASSERT_GE(saved.size(), 12u);
    EXPECT_EQ(saved.substr(0, 8), std::string("\x01\0\0\0\x10\0\0\0", 8));  // a sprite area
}

// What the save dialog is told: the list follows a typed name, and replacing the file the document
// reads its other frames from asks a question of its own.
std::string typed_index, question_there, question_elsewhere;
TEST_F(SaveTest, TheDialogFollowsTypedNamesAndWarnsOfTheOtherFrames)
{
    QX_REQUIRE_FILE(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    const std::string path = dir + "/three,ff9";
    ASSERT_TRUE(write_file(path, read_file(riscos_fixture("paint-moddemo-mode13-mode4,ff9"))));
    ASSERT_EQ(open_document_file(path.c_str()), nullptr);
    Document* doc = doc_first();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->views, nullptr);
    static std::string source;
    source = path;
    os_set_file_dialog_hook([](os_file_dialog* dialog) {
        typed_index = std::to_string(dialog->name_typed("new,69c", dialog->ref)) + " " +
                      std::to_string(dialog->name_typed("new.spr", dialog->ref)) + " " +
                      std::to_string(dialog->name_typed("new.txt", dialog->ref));
        const char* there = dialog->replace_question(source.c_str(), dialog->ref);
        question_there = there ? there : "(none)";
        const char* elsewhere = dialog->replace_question("/tmp", dialog->ref);
        question_elsewhere = elsewhere ? elsewhere : "(none)";
        tk_strncpy_quiet(dialog->path, source.c_str(), dialog->path_size);
        return static_cast<int>(OS_FILE_CHOSEN);
    });
    ASSERT_EQ(view_save_dialog(doc->views), nullptr);
    EXPECT_EQ(typed_index, "0 1 -1");
    EXPECT_EQ(question_there, "three,ff9 also holds the other 2 images of this document. Saving this image alone replaces "
                              "them all in that file (they stay open here until the document is closed). Replace it?");
    EXPECT_EQ(question_elsewhere, "(none)");
    // The frames are all there and the document says it is not saved as a whole.
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(doc->frames[i].state, nullptr);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(title_of(doc->views), "three,ff9 *");
}

TEST_F(SaveTest, SavingAsBmpWritesWhatAnotherProgramReadsBack)
{
    if (!imagemagick_available()) GTEST_SKIP() << "ImageMagick is not installed";
    Document* doc = document_with(picture(5, 4, 24, 90, colours));
    View* view = open_view(doc);
    doc->modified = 1;
    const std::string path = dir + "/saved.bmp";
    dialog_answers().push_back({path, 0, 0, OS_FILE_CHOSEN});
    ASSERT_EQ(view_save_dialog(view), nullptr);
    Picture read;
    ASSERT_TRUE(imagemagick_read(path, &read));
    ASSERT_EQ(read.width, 5);
    ASSERT_EQ(read.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t c = colours(x, y);
            EXPECT_EQ(read.at(x, y), (Rgba{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 255}))
                << x << "," << y;
        }
    // The document now carries the file's name and is no longer modified.
    EXPECT_EQ(doc->modified, 0);
    EXPECT_STREQ(doc->name, path.c_str());
    EXPECT_EQ(title_of(view), "saved.bmp");
}

TEST_F(SaveTest, ATypedExtensionOfAnotherListedTypeChoosesThatType)
{
    Document* doc = document_with(picture(3, 3, 8, 90, [](int32_t, int32_t) { return 1u; }));
    doc->file_type = 0xFF9;
    View* view = open_view(doc);
    // Sprite is still chosen in the list, the name says bitmap: a bitmap is written.
    dialog_answers().push_back({dir + "/typed.BMP", 1, 0, OS_FILE_CHOSEN});
    ASSERT_EQ(view_save_dialog(view), nullptr);
    EXPECT_EQ(read_file(dir + "/typed.BMP").substr(0, 2), "BM");
    // An extension no listed type has leaves the chosen type alone.
    dialog_answers().push_back({dir + "/typed.xyz", 1, 0, OS_FILE_CHOSEN});
    ASSERT_EQ(view_save_dialog(view), nullptr);
    EXPECT_NE(read_file(dir + "/typed.xyz").substr(0, 2), "BM");
    EXPECT_FALSE(read_file(dir + "/typed.xyz").empty());
}

TEST_F(SaveTest, CtrlSavesEveryFrameIntoADirectory)
{
    Document* doc = document_with(picture(3, 3, 8, 90, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }), "first");
    int32_t index = 0;
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
    doc->frames[index].state = picture(2, 2, 8, 90, [](int32_t, int32_t) { return 5u; });
    tk_strncpy_quiet(doc->frames[index].name, "second", sizeof doc->frames[index].name);
    View* view = open_view(doc);
    const std::string out = dir + "/frames";
    dialog_answers().push_back({out, 1, OS_INPUT_CONTROL, OS_FILE_CHOSEN});
    ASSERT_EQ(view_save_dialog(view), nullptr);
    struct stat info;
    EXPECT_EQ(stat((out + "/first.spr").c_str(), &info), 0);
    EXPECT_EQ(stat((out + "/second.spr").c_str(), &info), 0);
    // Saving frames one by one leaves the document as it was.
    EXPECT_STRNE(doc->name, out.c_str());
}

TEST_F(SaveTest, ACancelledOrFailedSaveChangesNothing)
{
    Document* doc = document_with(picture(3, 3, 8, 90, [](int32_t, int32_t) { return 1u; }));
    View* view = open_view(doc);
    doc->modified = 1;
    dialog_answers().push_back({"", -1, 0, OS_FILE_CANCELLED});
    EXPECT_EQ(view_save_dialog(view), nullptr);
    // A folder that cannot be written to: the error comes back and the document stays modified.
    dialog_answers().push_back({dir + "/missing/x.bmp", 0, 0, OS_FILE_CHOSEN});
    EXPECT_NE(view_save_dialog(view), nullptr);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_STRNE(doc->name, (dir + "/missing/x.bmp").c_str());
}

}  // namespace
}  // namespace qx_test
