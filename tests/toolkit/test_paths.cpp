// Path expansion, registry paths and the path helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/os_error.h"
#include "tests/support/qx_test.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/reg_paths.h"

namespace {

// SetUp points QUORIX_REGISTRY at a file in a fresh temp directory, so the registry reads and
// writes in these tests touch only that file.
class PathExpand : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qx_test::temp_dir();
        setenv("QUORIX_REGISTRY", (dir + "/registry").c_str(), 1);
        // The key text ends in a backslash; the cases below read the same path back under other
        // spellings.
        ASSERT_EQ(tk_reg_write_path("HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\", "/opt/quorix"), nullptr);
        // An empty value, which expansion must treat as no expansion.
        ASSERT_EQ(tk_reg_write_path("HKCU\\Software\\Test\\Empty", ""), nullptr);
        setenv("QX_TEST_VAR", "/env/value", 1);
        // A variable whose name contains ">", for the case that passes over an early ">".
        setenv("QX_TEST>END", "/ok", 1);
        unsetenv("QX_TEST_UNSET");
    }
    std::string expand(const char* path)
    {
        char out[512];
        // A failed expansion is recorded here, but the buffer's text is still returned for the
        // comparison.
        EXPECT_EQ(tk_path_expand(path, out, sizeof out), nullptr) << path;
        return out;
    }
    std::string dir;
};

TEST_F(PathExpand, Rules)
{
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"<HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\>/config.txt", "/opt/quorix/config.txt"},
        {"<hkey_local_machine\\Software\\Tarnwick\\Quorix\\>/config.txt", "/opt/quorix/config.txt"},
        {"<HKLM\\software\\tarnwick\\quorix\\>", "/opt/quorix"},
        {"<<HKLM\\Software\\Tarnwick\\Quorix\\>/x", "<HKLM\\Software\\Tarnwick\\Quorix\\>/x"},
        {"/a \"quoted\" name", "/a quoted name"},
        {"<HKLM\\Software\\Tarnwick\\Quorix\\Missing>/x", "<HKLM\\Software\\Tarnwick\\Quorix\\Missing>/x"},
        {"<HKCU\\Software\\Test\\Empty>/x", "<HKCU\\Software\\Test\\Empty>/x"},  // empty: not an expansion
        {"<HKXX\\Software\\Tarnwick\\Quorix\\>/x", "<HKXX\\Software\\Tarnwick\\Quorix\\>/x"},
        {"<%QX_TEST_VAR%>/name", "/env/value/name"},
        {"<%QX_TEST_VAR%/sub>/name", "/env/value/sub/name"},
        {"<%QX_TEST_UNSET%>/name", "<%QX_TEST_UNSET%>/name"},
        {"<%QX_TEST_VAR>/name", "<%QX_TEST_VAR>/name"},
        {"<%%>", "<%%>"},
        {"<%QX_TEST_VAR%>x>y", "/env/valuex>y"},
        // An end that gives no expansion is passed over for a later ">" that does.
        {"<%QX_TEST>END%>/n", "/ok/n"},
        {"<HKLM\\Software\\Tarnwick>x\\Quorix\\>/y", "<HKLM\\Software\\Tarnwick>x\\Quorix\\>/y"},
        {"<", "<"},
        {"a<b", "a<b"},
        {">", ">"},
        {"", ""},
        // The expansion is not expanded again.
        {"<%QX_TEST_VAR%><%QX_TEST_VAR%>", "/env/value/env/value"},
    };
    // The cases show these rules. Root names match in any case and in short form. A doubled "<"
    // leaves one literal "<". Quotes are dropped. Missing, empty or unknown keys, unset variables
    // and unclosed names stay as written. The first ">" that closes a working expansion ends it.
    for (const Case& c : cases) EXPECT_EQ(expand(c.path), c.expected) << c.path;

    // The variable now holds its own reference; a single pass yields that text, with no second
    // expansion and no loop.
    setenv("QX_TEST_VAR", "<%QX_TEST_VAR%>", 1);
    EXPECT_EQ(expand("<%QX_TEST_VAR%>"), "<%QX_TEST_VAR%>");
}

TEST_F(PathExpand, HomeFromTheEnvironment)
{
    const char* home = std::getenv("HOME");
    if (!home) GTEST_SKIP() << "HOME is not set";
    EXPECT_EQ(expand("<%HOME%>/Pictures"), std::string(home) + "/Pictures");
}

TEST_F(PathExpand, ShortcutsResolveToTheirTarget)
{
    std::string target = dir + "/picture.png";
    ASSERT_TRUE(qx_test::write_file(target, "x"));
    // A link name with the extension in capitals, then a relative target, which resolves against
    // the link's own directory.
    ASSERT_EQ(symlink(target.c_str(), (dir + "/Picture.LNK").c_str()), 0);
    ASSERT_EQ(symlink("picture.png", (dir + "/relative.lnk").c_str()), 0);
    // A regular file with the extension, like the missing one below, comes back unchanged.
    ASSERT_TRUE(qx_test::write_file(dir + "/plain.lnk", "not a link"));
    EXPECT_EQ(expand((dir + "/Picture.LNK").c_str()), target);
    EXPECT_EQ(expand((dir + "/relative.lnk").c_str()), target);
    EXPECT_EQ(expand((dir + "/plain.lnk").c_str()), dir + "/plain.lnk");
    EXPECT_EQ(expand((dir + "/missing.lnk").c_str()), dir + "/missing.lnk");
}

TEST_F(PathExpand, ResultIsCutToItsBufferWithAnError)
{
    char out[12];
    // A capacity of 12 fits 11 characters and the terminator, so "/env/value/long/name" is cut to
    // "/env/value/" and error 30 is returned.
    tk_err err = tk_path_expand("<%QX_TEST_VAR%>/long/name", out, sizeof out);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 30);
    EXPECT_STREQ(out, "/env/value/");
}

// Whatever the input, expansion never writes past its capacity (run under AddressSanitizer with
// canaries around the buffer).
TEST_F(PathExpand, RandomisedBoundsNeverOverrun)
{
    // A fixed seed lets a failing input be reproduced.
    std::mt19937 random(2024);
    const char* pieces[] = {"<", ">", "<<", "\"", "%", "%QX_TEST_VAR%", "HKLM\\", "Software\\Tarnwick\\Quorix\\",
                            "x", "/", ".lnk", "\\", "<%QX_TEST_UNSET%>"};
    for (int round = 0; round < 5000; ++round) {
        std::string input;
        int count = random() % 12;
        for (int i = 0; i < count; ++i) input += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        // Capacities run from 1 to 48 and inputs from 0 to 11 pieces.
        size_t capacity = 1 + random() % 48;
        // Eight '#' sit on each side of the buffer; any write outside it changes them.
        std::string guarded(capacity + 16, '#');
        char* buffer = guarded.data() + 8;
        tk_path_expand(input.c_str(), buffer, capacity);
        // The result must be terminated inside the buffer, whatever text or error comes back.
        ASSERT_LT(std::strlen(buffer), capacity) << input;
        ASSERT_EQ(guarded.substr(0, 8), "########");
        ASSERT_EQ(guarded.substr(8 + capacity, 8), "########") << input;
    }
}

TEST_F(PathExpand, RegistryPaths)
{
    char out[64];
    size_t size = sizeof out;
    EXPECT_TRUE(tk_reg_read_path("HKLM\\Software\\Tarnwick\\Quorix\\", out, &size));
    EXPECT_STREQ(out, "/opt/quorix");
    // 12 is the 11 characters of "/opt/quorix" plus the terminator.
    EXPECT_EQ(size, 12u);

    // Failures leave an empty text of size 0.
    const char* failing[] = {"HKLM\\Software\\Tarnwick\\Quorix\\Nothing", "HKLM\\No\\Such\\Key\\", "HKXX\\A\\",
                             "no backslash", ""};
    for (const char* text : failing) {
        size = sizeof out;
        // The buffer is prefilled so the check proves that the failure emptied it.
        std::strcpy(out, "junk");
        EXPECT_FALSE(tk_reg_read_path(text, out, &size)) << text;
        EXPECT_STREQ(out, "") << text;
        EXPECT_EQ(size, 0u) << text;
    }
    size = 5;  // too small for "/opt/quorix"
    EXPECT_FALSE(tk_reg_read_path("HKLM\\Software\\Tarnwick\\Quorix\\", out, &size));
    EXPECT_STREQ(out, "");

    // Writing with a text that names no key, or an unknown root, does nothing.
    EXPECT_EQ(tk_reg_write_path("nobackslash", "x"), nullptr);
    EXPECT_EQ(tk_reg_write_path("HKXX\\A\\B", "x"), nullptr);
    EXPECT_EQ(qx_test::read_file(dir + "/registry").find("HKXX"), std::string::npos);

    tk_hkey key = nullptr;
    // A text with no backslash opens nothing, without an error, and the key stays null.
    EXPECT_EQ(tk_reg_open("nobackslash", &key, "r"), nullptr);
    EXPECT_EQ(key, nullptr);
    tk_err err = tk_reg_open("HKLM\\No\\Such", &key, "r");
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err->text, "No such file or directory (RegOpenKey) (2) (No\\Such)");

    ASSERT_EQ(tk_reg_write_path("HKCU\\Software\\Test\\Second", "2"), nullptr);
    ASSERT_EQ(tk_reg_open("HKCU\\Software\\Test", &key, "r"), nullptr);
    uint32_t index = 0;
    std::string names;
    for (;;) {
        char name[32], data[32];
        size_t data_size = sizeof data;
        uint32_t type;
        // Each call reads the value at index and moves index on; the loop stops at the first
        // error.
        err = tk_reg_enum_value(key, name, sizeof name, &type, data, &data_size, &index);
        if (err) break;
        names += std::string(name) + "=" + data + ";";
    }
    EXPECT_EQ(err->number, OS_ERROR_NO_MORE_ITEMS);
    // Two values were read, yet the index is 3, so the failing call moved it on once more.
    EXPECT_EQ(index, 3u);
    // The empty value comes back with empty data, and only the two values written under
    // HKCU\Software\Test appear.
    EXPECT_EQ(names, "Empty=;Second=2;");
    EXPECT_EQ(tk_reg_close(&key, nullptr), nullptr);
    // Closing clears the key, which makes a second close a no-op.
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(tk_reg_close(&key, nullptr), nullptr);  // no key: nothing to close
}

TEST(PathHelpers, JoinAndLeaf)
{
    struct Join {
        const char* directory;
        const char* leaf;
        const char* expected;
    } joins[] = {
        {"/a/b", "c.txt", "/a/b/c.txt"},
        {"/a/b/", "c.txt", "/a/b/c.txt"},
        {"", "c", "/c"},
        {"/", "c", "/c"},
    };
    // A separator is added only when the directory does not already end in one; an empty directory
    // gives "/c".
    for (const Join& j : joins) {
        char out[32];
        EXPECT_EQ(tk_path_join(out, sizeof out, j.directory, j.leaf), nullptr);
        EXPECT_STREQ(out, j.expected);
    }
    char small[8] = "/abc";
    // Eight bytes hold "/abc". Adding a separator and "defgh" would need 11, so the text is cut to
    // 7 characters, "/abc/de", and error 30 is returned.
    tk_err err = fs_strcat(small, sizeof small, "defgh");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 30);
    EXPECT_STREQ(small, "/abc/de");
    char full[5] = "/abc";
    // "/abc" already fills all five bytes, so nothing is added and the text is unchanged.
    EXPECT_NE(fs_strcat(full, sizeof full, "x"), nullptr);
    EXPECT_STREQ(full, "/abc");

    struct Leaf {
        const char* path;
        const char* leaf;
    } leaves[] = {
        {"/a/b/c.png", "c.png"}, {"C:\\dir\\pic.bmp", "pic.bmp"}, {"a\\b/c", "c"}, {"a/b\\c", "c"},
        {"disc:name", "name"},   {"plain", "plain"},             {"/dir/", ""},    {"/x/a:b", "a:b"},
    };
    // Both slash kinds split off the leaf. A colon does too in "disc:name", but one after the last
    // slash stays in the leaf, as in "/x/a:b". A trailing separator gives an empty leaf.
    for (const Leaf& l : leaves) EXPECT_STREQ(tk_leaf_name(l.path), l.leaf) << l.path;
}

TEST(PathHelpers, Extensions)
{
    EXPECT_STREQ(tk_extension("/a/pic.tar.gz"), "gz");
    // A dot in a directory name is not an extension, so there is none here.
    EXPECT_EQ(tk_extension("/a.b/pic"), nullptr);
    EXPECT_TRUE(tk_has_extension("x.TIF", "tif"));
    EXPECT_FALSE(tk_has_extension("x", "tif"));
    // The whole extension must match, with case ignored; "tiff" is not "tif".
    EXPECT_FALSE(tk_has_extension("x.tiff", "tif"));

    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    } sets[] = {
        {"a.bmp", "tif", "a.tif"}, {"a", "tif", "a.tif"}, {"a.TIF", "tif", "a.TIF"}, {"/d.x/a", "tif", "/d.x/a.tif"},
    };
    for (const Case& c : sets) {
        char path[32];
        std::strcpy(path, c.path);
        // An extension is replaced, added when missing, kept as it is when it already matches in
        // another case, and a dot in a directory is ignored.
        EXPECT_EQ(tk_set_extension(path, sizeof path, c.extension), nullptr);
        EXPECT_STREQ(path, c.expected);
    }
    Case inserts[] = {{"Sprites.spr", "22", "Sprites22.spr"}, {"Sprites", "22", "Sprites22"}, {"/d.x/s", "1", "/d.x/s1"}};
    for (const Case& c : inserts) {
        char path[32];
        std::strcpy(path, c.path);
        // The text goes before the extension, or at the end when there is none.
        EXPECT_EQ(tk_insert_before_extension(path, sizeof path, c.extension), nullptr);
        EXPECT_STREQ(path, c.expected);
    }
    char tight[6] = "a.bmp";
    // "a.tiff" and "a1.bmp" each need 7 bytes, one more than the 6 available, so both calls fail
    // and leave the path untouched.
    EXPECT_NE(tk_set_extension(tight, sizeof tight, "tiff"), nullptr);
    EXPECT_STREQ(tight, "a.bmp");
    EXPECT_NE(tk_insert_before_extension(tight, sizeof tight, "1"), nullptr);
    EXPECT_STREQ(tight, "a.bmp");
}

}  // namespace
