// The install log: entries split at any control byte, kinds by prefix in any case, and logs that
// cannot be used refused whole with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/qx_test.h"
#include "uninstall/install_log.h"

namespace {

// Renders a parsed log as "kind=text;" pairs, so a whole log can be compared with a single string.
std::string kinds_and_texts(const un_log& log)
{
    // Indexed by entry.kind, so this order must follow the values of the entry kinds.
    static const char* const names[] = {"file", "dir", "dirw", "key", "link"};
    std::string out;
    for (const un_entry& entry : log.entries) out += std::string(names[entry.kind]) + "=" + entry.text + ";";
    return out;
}

TEST(InstallLog, AnyLineEndsAndStrayControlBytesGiveTheSameEntries)
{
    const std::string expected = "file=/a/b;dir=/a;key=HKLM\\Software\\Q\\;";
    // The same three entries end with CR LF, with LF and no final break, with CR alone, and amid
    // blank lines, a line of spaces, a tab and bytes 0x01, 0x1a and 0x1b; literals are split after
    // a hex escape so that escape cannot swallow the "d" of "dir".
    const std::string logs[] = {
        "file:/a/b\r\ndir:/a\r\nkey:HKLM\\Software\\Q\\\r\n",
        "file:/a/b\ndir:/a\nkey:HKLM\\Software\\Q\\",
        "file:/a/b\rdir:/a\rkey:HKLM\\Software\\Q\\\r",
        "\n\n  \nfile:/a/b\n\n\x01\x1a" "dir:/a\t\x1b" "key:HKLM\\Software\\Q\\\n\n",
    };
    for (const std::string& text : logs) {
        un_log log;
        un_log_parse(text.data(), text.size(), &log);
        // A line of spaces is an entry of no known kind, and so ignored like any other.
        EXPECT_EQ(kinds_and_texts(log), expected) << text;
    }
}

TEST(InstallLog, KindsMatchInAnyCaseAndDirwIsNeverDir)
{
    // "folder:" is an unknown kind, and "file/y" and "remark" have no colon, so none of the three
    // gives an entry.
    const std::string text = "FILE:/f\nDiR:/d\ndIrW:/w\nKey:HKCU\\X\\v\nLINK:/l.desktop\nfolder:/x\nfile/y\nremark\n";
    un_log log;
    un_log_parse(text.data(), text.size(), &log);
    // "dIrW:" must come out as dirw, not as dir with the text "w:/w", so the longer prefix is
    // matched first.
    EXPECT_EQ(kinds_and_texts(log), "file=/f;dir=/d;dirw=/w;key=HKCU\\X\\v;link=/l.desktop;");
}

TEST(InstallLog, UnusableLogsAreRefusedWholeWithTheReason)
{
    std::string dir = qx_test::temp_dir();
    ASSERT_TRUE(qx_test::write_file(dir + "/good.log", "file:/x\n"));
    // The explicit length of 14 keeps the NUL byte and the bytes after it, which a C string would
    // end at; the log stops at the "\r".
    ASSERT_TRUE(qx_test::write_file(dir + "/binary.log", std::string("file:/x\n\0\x89PNG\r\n", 14)));
    ASSERT_TRUE(qx_test::write_file(dir + "/empty.log", ""));
    ASSERT_TRUE(qx_test::write_file(dir + "/nothing.log", "# a comment\nremark\n"));
    ASSERT_TRUE(qx_test::write_file(dir + "/huge.log", "file:/x\n"));
    // Extended with zero bytes to one past the limit; the expected reason is "too large", so size
    // is judged before content.
    ASSERT_EQ(truncate((dir + "/huge.log").c_str(), UN_LOG_MAX_BYTES + 1), 0);
    // A folder with a log's name gives "is not a file"; missing.log is never made.
    std::filesystem::create_directory(dir + "/folder.log");

    struct Case {
        const char* name;
        const char* reason;  // a part of the reason, "" for a usable log
    } cases[] = {
        {"good.log", ""},
        {"binary.log", "binary data"},
        {"empty.log", "lists nothing"},
        {"nothing.log", "lists nothing"},
        {"huge.log", "too large"},
        {"folder.log", "is not a file"},
        {"missing.log", "does not exist"},
    };
    for (const Case& c : cases) {
        un_log log;
        std::string reason = un_log_read(dir + "/" + c.name, &log);
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "") << c.name;
            EXPECT_EQ(log.entries.size(), 1u);
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
            // Every reason names the log it refers to.
            EXPECT_NE(reason.find(c.name), std::string::npos) << reason;
            // Refused whole: even binary.log, whose first line is a valid entry, yields no
            // entries.
            EXPECT_TRUE(log.entries.empty()) << c.name;
        }
    }
}

}  // namespace
