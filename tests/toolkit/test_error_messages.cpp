// Error blocks, error tables, the messages file and token expansion.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/os_error.h"
#include "platform/os_msgbox.h"
#include "tests/support/qx_test.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"

namespace {

// Maps application error numbers to message tokens, expanded through the messages file. The table
// ends at a zero number, and app_link is the node that chains it into the registry.
const tk_error_entry app_errors[] = {
    {256, "{ENOTTYPE}"}, {384, "{FS11}"}, {512, "{EBADBITS}"}, {768, "{EVM00}"}, {0, nullptr},
};
tk_error_table_link app_link;

class Messages : public ::testing::Test {
protected:
    // The order matters: old messages and tables are cleared, then the toolkit table is registered
    // before the application's. As NewestTableWins shows, a table registered later is searched
    // first.
    void SetUp() override
    {
        tk_msg_clear();
        tk_clear_errors();
        tk_register_toolkit_errors();
        tk_register_errors(app_errors, &app_link);
        ASSERT_EQ(tk_msg_load(nullptr, "Messages.txt", nullptr), nullptr);
    }
    void TearDown() override { tk_msg_clear(); }
};

// A number in no table reads "Error not found." A token with no text in the file reads as its own
// name, as 20 and 23 show.
TEST_F(Messages, ErrorsFromNumbers)
{
    struct Case {
        int32_t number;
        const char* text;
    } cases[] = {
        {768, "Not enough RAM (no blocks to swop out)."},
        {99999, "Error not found."},
        {1, "Not enough memory, or not within *desktop world."},
        {2, "Not enough memory."},
        {20, "ENOEVENT"},  // tokens the file lacks read as their names
        {23, "EREP"},
        {25, "Error not found."},
        {512, "Image has too many bits resolution for file format."},
    };
    for (const Case& c : cases) {
        tk_err err = tk_make_error(c.number);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->number, c.number);
        EXPECT_STREQ(err->text, c.text) << c.number;
    }
    // Number 0 means no error, so no block is made.
    EXPECT_EQ(tk_make_error(0), nullptr);
}

TEST_F(Messages, AKeptErrorOutlivesTheErrorsMadeAfterIt)
{
    tk_error_block kept;
    // The error is copied into kept, and the result points at kept, so it no longer depends on any
    // later error block.
    tk_err first = tk_error_keep(&kept, nullptr, tk_os_error(EACCES, "CreateFile", "%s", "/out.bmp"));
    ASSERT_EQ(first, &kept);
    const std::string text = first->text;
    // Clean-up that fails in the same family of errors neither changes nor replaces the first.
    tk_err later = tk_os_error(ENOENT, "GetFileAttributes", "%s", "/out.bmp.tmp");
    EXPECT_EQ(tk_error_keep(&kept, first, later), first);
    EXPECT_EQ(std::string(first->text), text);
    EXPECT_EQ(first->number, EACCES);
    EXPECT_EQ(tk_error_keep(&kept, first, nullptr), first);
    // Nothing to keep yet: success stays success, a kept block may be kept again.
    EXPECT_EQ(tk_error_keep(&kept, nullptr, nullptr), nullptr);
    // Handing the kept block itself back as the new error leaves it unchanged and returns it.
    EXPECT_EQ(tk_error_keep(&kept, nullptr, &kept), &kept);
    EXPECT_EQ(std::string(kept.text), text);
}

TEST_F(Messages, NewestTableWins)
{
    static const tk_error_entry newer[] = {{256, "newer"}, {0, nullptr}};
    static tk_error_table_link link;
    tk_register_errors(newer, &link);
    EXPECT_STREQ(tk_make_error(256)->text, "newer");
    EXPECT_STREQ(tk_make_error(512)->text, "Image has too many bits resolution for file format.");
}

TEST_F(Messages, FormattedErrors)
{
    // The argument fills the %s of the expanded text. Below, an over-long argument is cut so the
    // whole text stays at 251 characters.
    EXPECT_STREQ(tk_make_error_f(384, "/tmp/missing.png")->text, "File not found (/tmp/missing.png).");
    EXPECT_STREQ(tk_make_error_text(7, "{ETEMP}", "Confirm")->text, "Template Confirm not found.");
    EXPECT_STREQ(tk_make_error_f(21, 99)->text, "Bad template tag 99.");
    // A long argument is cut at 251 characters, never overrun.
    std::string long_path(600, 'x');
    tk_err err = tk_make_error_f(384, long_path.c_str());
    EXPECT_EQ(std::strlen(err->text), 251u);
}

TEST_F(Messages, Expansion)
{
    struct Case {
        const char* input;
        size_t capacity;
        const char* expected;
    } cases[] = {
        {"{{EME}", 64, "{EME}"},
        {"{EME} and {NOSUCH}", 64, "Not enough memory. and NOSUCH"},
        {"{EME", 64, "{EME"},
        {"x{}y", 64, "xy"},  // an empty name is looked up and expands to itself: nothing
        {"{EME}", 18, "{EME}"},  // "Not enough memory." is 18 characters: would reach the capacity
        {"{EME}", 19, "Not enough memory."},
        {"{FS11}", 64, "File not found (%s)."},
        {"{ABCDEFGHIJKLMNOPQRSTUVWXYZABCD}", 64, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},  // 30 characters: a reference
        {"{ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE}", 64, "{ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE}"},  // 31: literal
        {"{{{{", 64, "{{"},
    };
    // A doubled "{{" gives one literal brace, so "{{{{" becomes "{{". An unclosed brace is left as
    // it is. The capacity counts the terminator, so an 18-character result needs 19. Names of up
    // to 30 characters are looked up, and a 31-character one is left literal.
    for (const Case& c : cases) {
        char buffer[128];
        std::strcpy(buffer, c.input);
        tk_msg_expand(buffer, c.capacity);
        EXPECT_STREQ(buffer, c.expected) << c.input;
    }
}

TEST_F(Messages, NestedReferencesAndSelfReference)
{
    const char extra[] = "OUTER:<{INNER}>\r\nINNER:in\r\nLOOP:{LOOP}\r\n";
    tk_msg_clear();
    // Loaded on its own after clearing, so only these three entries exist while the nested and
    // looping references are expanded.
    ASSERT_EQ(tk_msg_load_data(extra, sizeof extra - 1), nullptr);
    char buffer[64] = "{OUTER}";
    tk_msg_expand(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "<in>");
    // A text that refers to itself must end, not loop.
    std::strcpy(buffer, "{LOOP}");
    tk_msg_expand(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "{LOOP}");
}

TEST_F(Messages, LoadingRules)
{
    tk_msg_clear();
    const char data[] =
        "// a comment line\r\n"
        "A:first\r\n\r\n\n"
        "B:two: colons\n"
        "//another\n"
        "A:second\r"
        "C:\r\n"
        "D:last";
    // Lines may end in CR, LF or CRLF. Lines starting with // are skipped, and only the first
    // colon splits token from text.
    ASSERT_EQ(tk_msg_load_data(data, sizeof data - 1), nullptr);
    EXPECT_STREQ(tk_msg_lookup("A"), "first");
    EXPECT_STREQ(tk_msg_lookup("B"), "two: colons");
    EXPECT_STREQ(tk_msg_lookup("C"), "");  // an empty text is kept when it is not the last entry
    EXPECT_STREQ(tk_msg_lookup("D"), "last");
    EXPECT_STREQ(tk_msg_lookup("a"), "a");  // tokens match case exactly

    // A second file appends; the first file's entries are still found first.
    const char more[] = "A:later\r\nE:new\r\n";
    ASSERT_EQ(tk_msg_load_data(more, sizeof more - 1), nullptr);
    // The first definition of a token wins, even across files loaded later.
    EXPECT_STREQ(tk_msg_lookup("A"), "first");
    EXPECT_STREQ(tk_msg_lookup("E"), "new");
}

TEST_F(Messages, EmptyLastEntryIsDropped)
{
    tk_msg_clear();
    const char data[] = "A:one\r\nB:";
    ASSERT_EQ(tk_msg_load_data(data, sizeof data - 1), nullptr);
    EXPECT_STREQ(tk_msg_lookup("A"), "one");
    EXPECT_STREQ(tk_msg_lookup("B"), "B");
}

TEST_F(Messages, ShippedFileHoldsEveryEntryInOrder)
{
    EXPECT_STREQ(tk_msg_lookup("NEWNAME"), "Image");
    EXPECT_STREQ(tk_msg_lookup("DRAWF"), "DrawFile");
    EXPECT_STREQ(tk_msg_lookup("FS09"), "files modified.");
    EXPECT_STREQ(tk_msg_lookup("ABOUT"), "About Quorix");
    EXPECT_STREQ(tk_msg_lookup("NAME"), "Quorix");
}

TEST_F(Messages, DirectoryFormReportsMissingFile)
{
    std::string dir = qx_test::temp_dir();
    tk_err err = tk_msg_load(dir.c_str(), "Nothing.txt", nullptr);
    ASSERT_NE(err, nullptr);
    // The messages file is loaded but has no text for error 28, so the token name shows.
    EXPECT_EQ(err->number, 28);
    EXPECT_STREQ(err->text, "ENOTFOUND");  // the file defines no text for error 28

    tk_msg_clear();
    err = tk_msg_load(dir.c_str(), "Nothing.txt", nullptr);
    ASSERT_NE(err, nullptr);
    // With every message cleared, the error falls back to a text that does not come from the file.
    EXPECT_STREQ(err->text, "Messages file not found.");

    ASSERT_TRUE(qx_test::write_file(dir + "/M.txt", "X:from disk\r\n"));
    EXPECT_EQ(tk_msg_load(dir.c_str(), "M.txt", nullptr), nullptr);
    EXPECT_STREQ(tk_msg_lookup("X"), "from disk");
    // A missing resource adds nothing and is not an error.
    EXPECT_EQ(tk_msg_load(nullptr, "NoSuchResource", nullptr), nullptr);
}

TEST_F(Messages, BoundedCopiesAndFormatting)
{
    char small[8];
    // The capacity includes the terminator: 7 characters fit in 8 bytes, 8 do not. On failure the
    // copy is still cut and terminated, and error 30 names the function.
    EXPECT_EQ(xzstrncpy(small, "1234567", sizeof small), nullptr);
    EXPECT_STREQ(small, "1234567");
    tk_err err = xzstrncpy(small, "12345678", sizeof small);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 30);
    EXPECT_STREQ(err->text, "String too long (xzstrncpy).");
    EXPECT_STREQ(small, "1234567");
    EXPECT_STREQ(xzstrncpyu(small, "123456789", sizeof small)->text, "String too long (xzstrncpyu).");

    int length = -1;
    EXPECT_EQ(tk_snprintf(sizeof small, &length, small, "%d", 1234567), nullptr);
    EXPECT_EQ(length, 7);
    // An overflowing format is cut to capacity minus one characters, and its error quotes the
    // format string itself.
    err = tk_snprintf(sizeof small, &length, small, "%s!", "abcdefgh");
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err->text, "String too long (%s!).");
    EXPECT_STREQ(small, "abcdefg");

    char out[64];
    EXPECT_EQ(tk_msg_format(sizeof out, out, "%d {FS09}", 2), nullptr);
    EXPECT_STREQ(out, "2 files modified.");
    // A capacity of 12 keeps the first 11 characters of "1 file modified." and is not reported as
    // an error.
    EXPECT_EQ(tk_msg_format(12, out, "{FS10}"), nullptr);
    EXPECT_STREQ(out, "1 file modi");
}

// Whatever the input, the bounded operations never write past their capacity. Run under
// AddressSanitizer with canaries around the buffer.
TEST_F(Messages, RandomisedBoundsNeverOverrun)
{
    // A fixed seed makes any failing round repeatable. Capacities run from 1 to 40 and inputs may
    // run up to 19 characters past the capacity. The buffer sits 8 bytes into a string of '#', so
    // 8 guard bytes lie on each side.
    std::mt19937 random(12345);
    const char alphabet[] = "{}{}EMEFS1109%sdx ";
    for (int round = 0; round < 20000; ++round) {
        size_t capacity = 1 + random() % 40;
        std::string input;
        size_t length = random() % (capacity + 20);
        for (size_t i = 0; i < length; ++i) input += alphabet[random() % (sizeof alphabet - 1)];
        std::string guarded(capacity + 16, '#');
        char* buffer = guarded.data() + 8;
        // Expansion starts from a text that fits.
        tk_strncpy_quiet(buffer, input.c_str(), capacity);
        tk_msg_expand(buffer, capacity);
        ASSERT_LT(std::strlen(buffer), capacity);
        xzstrncpy(buffer, input.c_str(), capacity);
        ASSERT_LT(std::strlen(buffer), capacity);
        tk_snprintf(capacity, nullptr, buffer, "%s", input.c_str());
        ASSERT_LT(std::strlen(buffer), capacity);
        ASSERT_EQ(guarded.substr(0, 8), "########");
        ASSERT_EQ(guarded.substr(8 + capacity, 8), "########");
    }
}

TEST_F(Messages, OperatingSystemErrors)
{
    // The text is the system description, then the call in brackets, the code, and the formatted
    // detail.
    tk_err err = tk_os_error(2, "CreateFile", "%s", "/no/such/file");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 2);
    EXPECT_STREQ(err->text, "No such file or directory (CreateFile) (2) (/no/such/file)");

    // The plain form leaves out the system description, and a null detail leaves out its bracket.
    EXPECT_STREQ(tk_os_error_plain(25, "IntersectClipRect", " - Error")->text, "(IntersectClipRect) (25) ( - Error)");
    EXPECT_STREQ(tk_os_error_plain(25, "SetBkMode", nullptr)->text, "(SetBkMode) (25)");

    os_set_last_error(0);
    // A last error of 0 gives no error, except through the _always form, which still makes a block
    // numbered 0.
    EXPECT_EQ(tk_os_last_error("ReadFile", nullptr), nullptr);
    EXPECT_EQ(tk_os_last_error_always("ReadFile", nullptr)->number, 0);
    EXPECT_EQ(tk_os_error_compat(0, "StartDoc", nullptr), nullptr);
    os_set_last_error(13);
    EXPECT_STREQ(tk_os_last_error("DeleteFile", "%s", "x")->text, "Permission denied (DeleteFile) (13) (x)");
    // With a nonzero first argument the number is taken from the last error (13), not from the
    // argument (25).
    EXPECT_EQ(tk_os_error_compat(25, "StartDoc", nullptr)->number, 13);
    os_set_last_error(0);

    // The whole text is cut to 251 characters.
    std::string detail(400, 'd');
    EXPECT_EQ(std::strlen(tk_os_error(2, "CreateFile", "%s", detail.c_str())->text), 251u);
}

TEST_F(Messages, ShowingErrors)
{
    // The first name given here becomes the title of every box shown below.
    tk_set_names("Quorix", "Quorix", "!quorix");
    qx_test::MessageBoxRecorder recorder;
    // Neither a null error nor error 23 puts up a box.
    tk_report_error(nullptr);
    tk_report_error(tk_make_error_text(23, "already dealt with"));
    EXPECT_TRUE(recorder.boxes().empty());

    tk_report_error(tk_make_error(2));
    tk_warn("{EWR}");
    ASSERT_EQ(recorder.boxes().size(), 2u);
    EXPECT_EQ(recorder.boxes()[0].title, "Quorix");
    EXPECT_EQ(recorder.boxes()[0].text, "Not enough memory.");
    // Errors are shown task-modal with the hand icon, and the warning below with the exclamation
    // icon.
    EXPECT_EQ(recorder.boxes()[0].flags, unsigned(OS_MB_TASKMODAL | OS_MB_ICONHAND));
    EXPECT_EQ(recorder.boxes()[1].text, "Error writing data.");
    EXPECT_EQ(recorder.boxes()[1].flags, unsigned(OS_MB_TASKMODAL | OS_MB_ICONEXCLAMATION));
}

}  // namespace
