// File types from names, the chain of file type tables and the toolkit's hook.
#include <gtest/gtest.h>

#include <string>

#include "app/formats/filetypes.h"
#include "tests/support/qx_test.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/dirscan.h"

namespace {

// A stand-in for the formats table that the format dispatch builds after its modules register.
const FileTypeEntry formats[] = {
    {0xFF9, "spr", "Sprite"}, {0xFF9, "ff9", "Sprite"}, {0xAFF, "aff", "Draw"}, {0xAFF, "drw", "Draw"},
    {0xC85, "jpg", "JPEG"},   {0xC85, "jpeg", "JPEG"},  {0xFED, "pal", "Palette override"}, {-1, nullptr, nullptr},
};

class FileTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        filetypes_clear();
        filetypes_register_base();
        filetypes_register_base();  // a second registration changes nothing
        filetypes_register(formats, &link);
    }
    void TearDown() override { filetypes_clear(); }
    FileTypeTableLink link;
};

TEST_F(FileTypes, TypesFromNames)
{
    struct Case {
        const char* path;
        int type;
    } cases[] = {
        {"picture,ff9", 0xFF9},
        {"picture.SPR", 0xFF9},
        {"/home/ann/picture.spr", 0xFF9},
        {"picture", 0xFFD},
        {"picture.xyz", 0xFFD},
        {"/home/ann/my,ff9/picture", 0xFFD},  // a comma in a folder name is no type suffix
        {"/home/ann/my.spr/picture", 0xFFD},  // nor is a dot in one
        {"C:\\dir,ff9\\picture", 0xFFD},
        {"draw-demo,AFF", 0xAFF},
        {"notes.txt", 0xFFF},
        {"notes,fff", 0xFFF},
        {"table.CSV", 0xDFE},
        {"colours.pal", 0xFED},  // the newest table wins: the formats stand-in also says 0xFED
        {"image.jpeg", 0xC85},
        {"archive.tar,ff9", 0xFFD},  // the extension decides when there is a dot
        {"unknown,123", 0xFFD},
        {"trailing.", 0xFFD},
        {".hidden", 0xFFD},
        {"", 0xFFD},
    };
    for (const Case& c : cases) EXPECT_EQ(type_from_name(c.path), c.type) << c.path;
    EXPECT_EQ(type_from_name(nullptr), 0xFFD);
}

TEST_F(FileTypes, FirstExtensions)
{
    struct Case {
        int type;
        const char* extension;
    } cases[] = {
        {0xFF9, "spr"}, {0xC85, "jpg"}, {0xFFF, "txt"}, {0xFFD, "dat"}, {0xFED, "pal"},
        {0xB2F, "b2f"}, {0x103, "*"},   {0x123, "dat"},
    };
    for (const Case& c : cases) EXPECT_STREQ(first_extension(c.type), c.extension) << std::hex << c.type;
}

TEST_F(FileTypes, NewestTableIsSearchedFirst)
{
    static const FileTypeEntry newer[] = {{0x695, "txt", "GIF in disguise"}, {-1, nullptr, nullptr}};
    static FileTypeTableLink newer_link;
    filetypes_register(newer, &newer_link);
    EXPECT_EQ(type_from_name("a.txt"), 0x695);
    EXPECT_STREQ(first_extension(0x695), "txt");
}

// Real RISC OS files carry their type as a suffix; the catalogue information of each agrees.
TEST_F(FileTypes, RealFilesFromRiscOs)
{
    std::string folder = qx_test::shared_fixtures() + "/riscos";
    QX_REQUIRE_FILE(folder);
    int checked = 0;
    for (;;) {
        tk_dir_entry entry;
        bool done = false;
        ASSERT_EQ(tk_dir_scan(folder.c_str(), "*,*", &entry, &done), nullptr);
        if (done) break;
        std::string name = entry.name;
        std::string suffix = name.substr(name.rfind(',') + 1);
        int expected = suffix == "ff9" ? 0xFF9 : suffix == "aff" ? 0xAFF : suffix == "fed" ? 0xFED : 0xFFD;
        EXPECT_EQ(type_from_name((folder + "/" + name).c_str()), expected) << name;
        EXPECT_EQ(entry.info.file_type, expected) << name;
        EXPECT_EQ(entry.info.load >> 8 & 0xFFF, static_cast<uint32_t>(expected)) << name;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(FileTypes, TheToolkitAsksTheApplication)
{
    EXPECT_EQ(tk_type_from_name("x,ff9"), 0xFF9);
    filetypes_clear();
    EXPECT_EQ(tk_type_from_name("x,ff9"), 0xFFD);
}

}  // namespace
