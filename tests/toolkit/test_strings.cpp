// The string helpers: comparisons, "|" escapes, sizes as text, replacement and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolkit/base/heap.h"
#include "toolkit/base/strings.h"

namespace {

// Only the sign counts: zero when equal ignoring case, negative when the first sorts first, and a
// prefix sorts before the longer string.
TEST(Strings, CaseFoldingComparisons)
{
    EXPECT_EQ(tk_stricmp("Sprite", "SPRITE"), 0);
    EXPECT_LT(tk_stricmp("apple", "Banana"), 0);
    EXPECT_GT(tk_stricmp("b", "A"), 0);
    EXPECT_LT(tk_stricmp("ab", "abc"), 0);
    // Folding to upper case puts "_" (95) after letters, as the RISC OS comparison does.
    EXPECT_GT(tk_stricmp("a_", "aZ"), 0);
    // With n of 3 the differing fourth characters are ignored, with 4 they count, and a limit
    // beyond both ends still matches; tk_strcmp keeps case.
    EXPECT_EQ(tk_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_NE(tk_strnicmp("abcX", "ABCy", 4), 0);
    EXPECT_EQ(tk_strnicmp("ab", "AB", 10), 0);
    EXPECT_NE(tk_strcmp("a", "A"), 0);
}

TEST(Strings, Gstrans)
{
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"|M|J", "\r\n"},
        {"|G", "\x07"},
        {"|?", "\x7f"},
        {"||", "|"},
        {"|a", "a"},  // only codes 64-95 become control characters
        {"|!A", "\xc1"},
        {"|!|G", "\x87"},  // the character after "|!" may itself be an escape
        {"a|@b", "a"},     // a zero ends the result
        {"end|", "end|"},
        {"|\"x", "\"x"},
    };
    for (const Case& c : cases) {
        char out[32];
        int length = -1;
        EXPECT_EQ(tk_gstrans(out, sizeof out, c.text, &length), nullptr) << c.text;
        EXPECT_EQ(std::string(out), c.expected) << c.text;
        EXPECT_EQ(length, static_cast<int>(c.expected.size())) << c.text;
    }
    // Four bytes hold three codes and a terminator, so "|D" cannot fit: error 30 comes back with
    // the three codes kept, terminated, and length 3.
    char small[4];
    int length = 0;
    tk_err err = tk_gstrans(small, sizeof small, "|A|B|C|D", &length);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 30);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(small), "\x01\x02\x03");
}

// Counts below 1024 stay in bytes, whole K run up to 1023K, and then M is shown with two decimals
// only when they are non-zero; 1059839 still reads 1M, one byte more reads 1.01M, and 5 GiB reads
// 5120M.
TEST(Strings, SizeText)
{
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0"},          {1000, "1000"},       {1023, "1023"},        {1024, "1K"},
        {2048, "2K"},      {1048575, "1023K"},   {1048576, "1M"},       {1572864, "1.50M"},
        {1049600, "1M"},   {1059839, "1M"},      {1059840, "1.01M"},    {5368709120ull, "5120M"},
    };
    for (const Case& c : cases) EXPECT_STREQ(tk_size_text(c.bytes), c.text) << c.bytes;
}

TEST(Strings, ReplaceCopyCountDuplicate)
{
    char text[16] = "one two one";
    EXPECT_EQ(tk_replace_first(text, sizeof text, "one", "three"), nullptr);
    EXPECT_STREQ(text, "three two one");
    EXPECT_EQ(tk_replace_first(text, sizeof text, "absent", "x"), nullptr);
    EXPECT_STREQ(text, "three two one");
    // Swapping "two" for "longer" makes 16 characters, which need 17 bytes against 16, so the call
    // fails and the text is unchanged.
    EXPECT_NE(tk_replace_first(text, sizeof text, "two", "longer"), nullptr);  // would not fit
    EXPECT_STREQ(text, "three two one");
    EXPECT_EQ(tk_replace_first(text, sizeof text, "three ", ""), nullptr);
    EXPECT_STREQ(text, "two one");

    char line[8];
    // The copy stops at the CR and returns the count; in 8 bytes a longer line keeps 7 characters
    // plus the terminator.
    EXPECT_EQ(tk_copy_line(line, "first\r\nsecond", sizeof line), 5u);
    EXPECT_STREQ(line, "first");
    EXPECT_EQ(tk_copy_line(line, "a long line", sizeof line), 7u);
    EXPECT_STREQ(line, "a long ");

    // An empty string ends the list, so "spr" and "ff9" count 2.
    EXPECT_EQ(tk_count_strings("spr\0ff9\0\0"), 2);
    EXPECT_EQ(tk_count_strings(""), 0);

    char* copy = nullptr;
    ASSERT_EQ(tk_strdup("heap text", &copy), nullptr);
    EXPECT_STREQ(copy, "heap text");
    // The heap block holds the 9 characters plus the terminator.
    EXPECT_EQ(tk_heap_size(&copy), 10);
    tk_heap_free(&copy);
}

}  // namespace
