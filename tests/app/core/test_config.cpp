// The configuration file: reading lines into the registered keys, writing them back, line ends,
// broken files, and the start-up step that reads the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/longproc.h"
#include "app/image/tempfile.h"
#include "tests/app/core/core_fixture.h"
#include "toolkit/files/files.h"

namespace {

using qx_test::CoreTest;

// A test section with every key type the MAIN section does not use.
struct Entry {
    // Entry is read and written as one record; with no padding its fields sit at offsets 0, 4 and
    // 20.
    int32_t number;
    char label[16];
    int32_t flags;
};
static_assert(sizeof(Entry) == 24);
Entry entries[3];
char profile[128];
int32_t colour_model;
const CfgEnum models[] = {{"RGB", 0}, {"HSV", 1}, {"CMYK", 2}, {nullptr, 0}};
// Three records, whose field string lists an integer, a 16-byte string and an integer, in Entry's
// order.
const CfgRecords entry_records = {3, "IS16I"};
// A string key whose variable is a number written in hexadecimal.
int32_t code;
// Writes the variable as 0x followed by upper-case hex when producing text, and otherwise parses
// the text in base 16, which also accepts the 0x prefix: 0xBEEF goes to "0xBEEF" and back to
// 48879.
tk_err hex_converter(const CfgKey* key, int32_t produce, char* text, size_t capacity)
{
    auto* value = static_cast<int32_t*>(key->variable);
    if (produce) std::snprintf(text, capacity, "0x%X", static_cast<unsigned>(*value));
    else *value = static_cast<int32_t>(std::strtoul(text, nullptr, 16));
    return nullptr;
}
const CfgKey test_keys[] = {
    cfg_string("Profile", profile, sizeof profile),
    {"Code", CFG_STRING, &code, 0, nullptr, nullptr, hex_converter},
    cfg_enum("ColourModel", &colour_model, models),
    cfg_records("Entry", entries, &entry_records),
    cfg_end(),
};
CfgSection test_section = {"Test", nullptr, nullptr};

class ConfigTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // These variables outlive each test, so they are cleared before the section is registered
        // again.
        std::memset(entries, 0, sizeof entries);
        std::memset(profile, 0, sizeof profile);
        colour_model = 0;
        code = 0;
        cfg_register(test_keys, &test_section);
        choices_register();  // MAIN is written first, as after start-up
    }

    static std::string written()
    {
        std::string text;
        // A fixed time string keeps the header the same on every run; the text goes to a string,
        // not a file.
        tk_err err = cfg_write_text("config.txt", "3:07PM 5 Mar 07", &text);
        EXPECT_EQ(err, nullptr) << (err ? err->text : "");
        return text;
    }
    static void read(const std::string& text) { cfg_read_text(text.data(), text.size()); }
};

TEST_F(ConfigTest, LinesOfThePart)
{
    struct Case {
        const char* name;
        const char* text;
        int32_t undo_steps;
        int32_t units;
        const char* scrap_path;
    };
    // A path of 260 characters is refused and leaves ScrapPath empty, while 259 characters are
    // taken in full.
    const std::string long_path(260, 'p');
    const std::string longest_path(259, 'q');
    const std::string long_line = "MAIN ScrapPath " + long_path;
    const std::string longest_line = "MAIN ScrapPath " + longest_path;
    const Case cases[] = {
        {"a MAIN UndoSteps line", "MAIN UndoSteps 5\r\n", 5, UNITS_PX, ""},
        {"section names are case-sensitive", "main UndoSteps 5\r\n", 0, UNITS_PX, ""},
        {"key names are case-sensitive", "MAIN undosteps 5\r\n", 0, UNITS_PX, ""},
        {"a listed unit", "MAIN DefaultUnits mm\r\n", 0, UNITS_MM, ""},
        {"an unknown unit", "MAIN DefaultUnits cm\r\n", 0, UNITS_PX, ""},
        {"a 260-character path", long_line.c_str(), 0, UNITS_PX, ""},
        {"a 259-character path", longest_line.c_str(), 0, UNITS_PX, longest_path.c_str()},
        {"a path with spaces", "MAIN ScrapPath /tmp/my scrap\n", 0, UNITS_PX, "/tmp/my scrap"},
        {"comments and empty lines", "// MAIN UndoSteps 7\r\n\r\n   \r\n//\tMAIN UndoSteps 8\r\n", 0, UNITS_PX, ""},
        {"no number", "MAIN UndoSteps many\r\n", 0, UNITS_PX, ""},
        {"a number beyond 32 bits", "MAIN UndoSteps 4294967301\r\n", 0, UNITS_PX, ""},
        {"a negative number and spaces", "  MAIN   UndoSteps   -2  \r\n", -2, UNITS_PX, ""},
        {"the last line wins", "MAIN UndoSteps 1\nMAIN UndoSteps 9\n", 9, UNITS_PX, ""},
        {"no final line end", "MAIN DefaultUnits in\nMAIN UndoSteps 4", 4, UNITS_IN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Defaults are reset for each case so that every value comes only from that case's text.
        choices_set_defaults();
        read(c.text);
        EXPECT_EQ(choices.undo_steps, c.undo_steps);
        EXPECT_EQ(choices.default_units, c.units);
        EXPECT_STREQ(choices.scrap_path, c.scrap_path);
    }
}

TEST_F(ConfigTest, WrittenFileHasTheHeaderAndOneLinePerKey)
{
    choices.tools_x = -150;
    std::string text = written();
    const std::string header =
        "//->config.txt\r\n// Produced by Quorix at 3:07PM 5 Mar 07\r\n//\r\n//\r\n\r\n\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    std::string body = text.substr(header.size());
    // The body starts with MaxMemory at its default of 134217728 (128 × 1024 × 1024), followed by
    // DefaultRulers.
    EXPECT_EQ(body.rfind("MAIN MaxMemory 134217728\r\nMAIN DefaultRulers 0\r\n", 0), 0u) << body;
    EXPECT_NE(body.find("MAIN DefaultUnits px\r\n"), std::string::npos);
    EXPECT_NE(body.find("MAIN Filter Nearest\r\n"), std::string::npos);
    EXPECT_NE(body.find("MAIN LongProcess Hourglass\r\n"), std::string::npos);
    EXPECT_NE(body.find("MAIN ScrapPath \r\n"), std::string::npos);
    EXPECT_NE(body.find("MAIN ToolsX -150\r\n"), std::string::npos);
    // MAIN was registered last, so it comes first; each section ends with an empty line.
    EXPECT_NE(body.find("MAIN InfoY 200\r\n\r\nTest Profile \r\n"), std::string::npos);
    EXPECT_EQ(body.substr(body.size() - 4), "\r\n\r\n");
    // The first LF in the body must come right after a CR.
    EXPECT_EQ(body.find('\n'), body.find("\r\n") + 1) << "every line ends CR LF";
}

TEST_F(ConfigTest, ShippedFileHoldsTheDefaults)
{
    std::string shipped = qx_test::read_file(std::string(QX_SOURCE_DIR) + "/resources/data/config.txt");
    ASSERT_FALSE(shipped.empty());
    std::string defaults = written();
    // Everything away from the defaults, then the shipped file puts them back.
    choices.max_memory = 1;
    choices.undo_steps = 9;
    choices.default_units = UNITS_PT;
    std::strcpy(choices.scrap_path, "/elsewhere");
    read(shipped);
    EXPECT_EQ(written(), defaults);
    // Its MAIN lines are exactly what the program writes (the formats' own lines follow them).
    size_t main_start = shipped.find("MAIN ");
    // The MAIN block runs from the first MAIN line to the CR LF that ends the last one.
    size_t main_end = shipped.find("\r\n", shipped.rfind("MAIN ")) + 2;
    // The shipped MAIN block must appear in the written text exactly where the written MAIN lines
    // begin.
    EXPECT_EQ(defaults.find(shipped.substr(main_start, main_end - main_start)), defaults.find("MAIN "));
}

TEST_F(ConfigTest, SaveThenReadGivesBackEveryKey)
{
    // Every MAIN key away from its default, and the test section's strings with spaces and
    // backslashes.
    int32_t value = 1;
    // Eight-byte integer keys get 5000000000, which does not fit in 32 bits; the others get -7,
    // -14, -21 and so on, so no two share a value.
    for (const CfgKey* key = cfg_sections()->table; key->name; key++) {
        if (key->type == CFG_INTEGER && key->size == 8) *static_cast<int64_t*>(key->variable) = 5000000000LL;
        else if (key->type == CFG_INTEGER) *static_cast<int32_t*>(key->variable) = value++ * -7;
    }
    choices.default_units = UNITS_PT;
    choices.filter = FILTER_LANCZOS;
    choices.long_process = LP_MULTITASK;
    std::strcpy(choices.scrap_path, "/var/tmp/scrap dir");
    std::strcpy(profile, "sRGB IEC61966-2.1");
    colour_model = 2;
    code = 0xBEEF;
    entries[0] = {12, "two words", -1};
    entries[1] = {0, "back\\slash\\s", 7};
    entries[2] = {-9, "", 3};
    std::string saved = written();

    choices_set_defaults();
    std::memset(entries, 0, sizeof entries);
    std::memset(profile, 0, sizeof profile);
    colour_model = 0;
    code = 0;
    read(saved);
    // Reading the saved text and writing again must give the same text byte for byte.
    EXPECT_EQ(written(), saved);
    EXPECT_EQ(choices.max_memory, 5000000000LL);
    EXPECT_STREQ(choices.scrap_path, "/var/tmp/scrap dir");
    EXPECT_STREQ(entries[0].label, "two words");
    EXPECT_STREQ(entries[1].label, "back\\slash\\s");
    EXPECT_EQ(entries[2].number, -9);
    EXPECT_STREQ(entries[2].label, "");
    EXPECT_EQ(entries[2].flags, 3);
    // A space inside a record string is written as \s, so "two words" becomes two\swords.
    EXPECT_NE(saved.find("Test Entry 12 two\\swords -1\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Test Code 0xBEEF\r\n"), std::string::npos) << "the converter makes the text";
    EXPECT_EQ(code, 0xBEEF) << "and takes it back";
}

TEST_F(ConfigTest, RecordLines)
{
    // Records fill in line order: a\sb reads as "a b", and 40 x's are cut to 15 plus the
    // terminator in the 16-byte field.
    read("Test Entry 1 a\\sb 2\r\n"
         "Test Entry 3 " + std::string(40, 'x') + " 4\r\n"  // cut to the field
         "Test Entry 5 \\q\\\\ oops\r\n"                     // a bad integer leaves the record
         "Test Entry 6 last 6\r\n");                         // beyond the third record
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_STREQ(entries[0].label, "a b");
    EXPECT_EQ(entries[0].flags, 2);
    EXPECT_STREQ(entries[1].label, std::string(15, 'x').c_str());
    EXPECT_EQ(entries[1].flags, 4);
    // The third line still uses up the third slot, so the fourth line falls beyond the last record
    // and entries[2] stays zero.
    EXPECT_EQ(entries[2].number, 0);
    EXPECT_STREQ(entries[2].label, "");
}

TEST_F(ConfigTest, LineEndsOfEveryKindReadTheSame)
{
    const char* lines[] = {"MAIN UndoSteps 3", "// a comment", "MAIN DefaultUnits in", "MAIN ScrapPath /s p",
                           "Test ColourModel HSV", "Test Entry 4 four 4"};
    std::string expected;
    for (const char* end : {"\r\n", "\n", "\r", "\n\r"}) {
        // The trace names each ending: CR2, LF1, CR1 or LF2.
        SCOPED_TRACE(testing::Message() << "line end " << (end[0] == '\r' ? "CR" : "LF") << std::strlen(end));
        choices_set_defaults();
        std::memset(entries, 0, sizeof entries);
        colour_model = 0;
        std::string text;
        for (const char* line : lines) text.append(line).append(end);
        read(text);
        EXPECT_EQ(choices.undo_steps, 3);
        EXPECT_STREQ(choices.scrap_path, "/s p");
        // The first ending's output is the reference that the other three must match.
        if (expected.empty()) expected = written();
        EXPECT_EQ(written(), expected);
    }
}

TEST_F(ConfigTest, BrokenFilesKeepEveryUnreadKey)
{
    const std::string defaults = written();
    // Binary garbage, with and without plausible words in it.
    std::mt19937 random(1234);
    for (int round = 0; round < 20; round++) {
        std::string garbage(4096, '\0');
        for (char& c : garbage) c = static_cast<char>(random());
        // Odd rounds add lines that start with real section names but carry invalid bytes.
        if (round % 2) garbage.insert(garbage.size() / 2, "\nMAIN \xff\x01 7\nTest Entry \x80\x80\n");
        read(garbage);
    }
    EXPECT_EQ(written(), defaults);

    // An over-long line is skipped whole, even where a piece of it looks like a line.
    std::string over_long = "MAIN ScrapPath /" + std::string(1100, 'a') + " MAIN UndoSteps 6\n";
    std::string tail = std::string(1023 - 16, ' ') + "MAIN UndoSteps 8";
    read(over_long + tail + "x\nMAIN UndoSteps 2");
    EXPECT_STREQ(choices.scrap_path, "");
    EXPECT_EQ(choices.undo_steps, 2);
    read(tail);
    EXPECT_EQ(choices.undo_steps, 8) << "a line of exactly 1023 characters is read";
}

TEST_F(ConfigTest, ReadsAndWritesFiles)
{
    const std::string dir = qx_test::temp_dir();
    const std::string path = dir + "/config.txt";
    choices.undo_steps = 4;
    ASSERT_EQ(cfg_write(path.c_str()), nullptr);
    std::string text = qx_test::read_file(path);
    EXPECT_EQ(text.rfind("//->config.txt\r\n// Produced by Quorix at ", 0), 0u);
    // A successful write leaves no .new file next to the config file.
    EXPECT_FALSE(qx_test::file_exists(path + ".new"));
    choices.undo_steps = 0;
    ASSERT_EQ(cfg_read(path.c_str()), nullptr);
    EXPECT_EQ(choices.undo_steps, 4);

    // Files are read in pieces: a line across a piece boundary is still one line.
    ASSERT_TRUE(qx_test::write_file(path, "//" + std::string(4090, '-') + "\nMAIN UndoSteps 6\nMAIN ChunkSize 1\n"));
    ASSERT_EQ(cfg_read(path.c_str()), nullptr);
    EXPECT_EQ(choices.undo_steps, 6);
    EXPECT_EQ(choices.chunk_size, 1);

    tk_err err = cfg_read((dir + "/missing.txt").c_str());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 2);  // ENOENT, the file-not-found code
    // The text carries the failing call, its code and the path.
    EXPECT_NE(std::string(err->text).find("(CreateFile) (2) (" + dir + "/missing.txt)"), std::string::npos)
        << err->text;
}

TEST_F(ConfigTest, FailedWriteLeavesTheOldFile)
{
    const std::string dir = qx_test::temp_dir();
    const std::string path = dir + "/config.txt";
    ASSERT_TRUE(qx_test::write_file(path, "MAIN UndoSteps 1\r\n"));

    // A value that has no name fails before anything is written.
    choices.default_units = 17;
    tk_err err = cfg_write(path.c_str());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 19);
    EXPECT_EQ(qx_test::read_file(path), "MAIN UndoSteps 1\r\n");
    choices.default_units = UNITS_PX;

    // A file that cannot take the place of the old one (here a folder stands there).
    const std::string folder = dir + "/taken";
    // The target path is a folder with something inside it, so the new file cannot replace it.
    ASSERT_EQ(tk_dir_ensure((folder + "/inside").c_str()), nullptr);
    err = cfg_write(folder.c_str());
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(qx_test::file_exists(folder + "/inside"));
    EXPECT_FALSE(qx_test::file_exists(folder + ".new")) << "the new file is removed";

    // A folder that does not exist.
    EXPECT_NE(cfg_write((dir + "/no/such/config.txt").c_str()), nullptr);
}

// Start-up: the file is read, modules hear of it, and the choices reach their modules.
int loaded_broadcasts = 0;
// Counts the choices-loaded broadcasts.
tk_err count_loaded(int32_t, void*, void*, intptr_t)
{
    loaded_broadcasts++;
    return nullptr;
}

TEST_F(ConfigTest, StartupReadsFileBroadcastsAndSetsTheLimit)
{
    cfg_clear();
    loaded_broadcasts = 0;
    ASSERT_EQ(tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, count_loaded), nullptr);
    const std::string dir = qx_test::temp_dir();
    const std::string path = dir + "/config.txt";
    // A MaxMemory of 0 with 65536-byte bands is raised to eight bands, 8 × 65536 = 524288.
    ASSERT_TRUE(qx_test::write_file(path, "MAIN MaxMemory 0\r\nMAIN ChunkSize 65536\r\nMAIN LongProcess Fast\r\n"
                                          "MAIN ScrapPath " + scrap_base + "\r\n"));
    ASSERT_EQ(choices_init_from(path.c_str()), nullptr);
    EXPECT_EQ(loaded_broadcasts, 1);
    EXPECT_EQ(image_chunk_size(), 65536);
    EXPECT_EQ(lp_style(), LP_FAST);
    EXPECT_STREQ(temp_scrap_path(), scrap_base.c_str());
    EXPECT_EQ(mem_limit(), 8 * 65536) << "the limit is never below eight bands";
    EXPECT_EQ(choices.max_memory, 8 * 65536) << "and is written back into MaxMemory";
    // Puts back the default style so that later tests do not run in Fast.
    lp_set_style(LP_HOURGLASS);

    tk_err err = choices_init_from((dir + "/absent.txt").c_str());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(loaded_broadcasts, 1) << "nothing is broadcast when the file cannot be read";
}

}  // namespace
