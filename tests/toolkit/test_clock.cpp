// Date stamps and RISC OS style time formatting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "toolkit/files/clock.h"

namespace {

// Centiseconds since 1601 of a UTC moment.
int64_t stamp_of(int year, int month, int day, int hour, int minute, int second, int centiseconds)
{
    // The struct is zeroed so unset fields such as the daylight flag start at 0, and timegm reads
    // the fields as UTC whatever TZ says.
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Multiplying by 10000000 turns centiseconds into the nanoseconds the second argument takes;
    // 42 centiseconds become 420000000.
    return tk_stamp_from_unix(timegm(&t), centiseconds * 10000000);
}

class Clock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string at once, because the pointer getenv returns may be
        // invalidated by the later setenv.
        const char* tz = std::getenv("TZ");
        saved_tz = tz ? tz : "";
        had_tz = tz != nullptr;
        // With TZ at UTC the expected texts below do not depend on the zone of the machine running
        // the tests.
        setenv("TZ", "UTC", 1);
        // Nulls for both patterns give the formats CurrentTimeText relies on, whatever an earlier
        // test left set.
        tk_time_set_formats(nullptr, nullptr);
    }
    void TearDown() override
    {
        if (had_tz)
            setenv("TZ", saved_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tk_time_set_formats(nullptr, nullptr);
    }
    std::string format(const char* pattern, int64_t stamp)
    {
        char out[256];
        // The output is cut to fit the buffer, as LocalTimeAndBoundedOutput checks with a six-byte
        // buffer.
        tk_time_format(out, sizeof out, pattern, stamp);
        return out;
    }
    std::string saved_tz;
    bool had_tz = false;
};

TEST_F(Clock, StampsCountCentisecondsSince1601)
{
    EXPECT_EQ(tk_stamp_from_unix(0, 0), 1164447360000LL);
    // One second adds 100 centiseconds, and 999999999 nanoseconds add 99 because the fraction is
    // truncated rather than rounded, giving 1164447360199.
    EXPECT_EQ(tk_stamp_from_unix(1, 999999999), 1164447360199LL);
    EXPECT_EQ(stamp_of(1601, 1, 1, 0, 0, 0, 0), 0);
}

TEST_F(Clock, Patterns)
{
    int64_t afternoon = stamp_of(2007, 3, 5, 15, 7, 9, 42);  // a Monday
    int64_t morning = stamp_of(2023, 12, 22, 0, 5, 0, 0);     // a Friday, just after midnight
    int64_t third = stamp_of(1999, 1, 3, 12, 0, 0, 0);        // a Sunday, noon
    // The cases show that %Z drops a leading zero (%ZDY gives 5 where %DY gives 05) and that %ST
    // picks the suffix from the day (11th, 23rd, 31st). Unknown codes such as %Q and %ZQ are
    // copied as written, a trailing % is kept, and %0 ends the output.
    struct Case {
        const char* pattern;
        int64_t stamp;
        const char* expected;
    } cases[] = {
        {"%Z12:%MI%AM %ZDY %M3 %YR", afternoon, "3:07PM 5 Mar 07"},
        {"%24:%MI:%SE.%CS", afternoon, "15:07:09.42"},
        {"%W3 %WE %DY%ST %MO %MN %CE%YR %CE %YR", afternoon, "Mon Monday 05th March 03 2007 20 07"},
        {"%dy%st %w3 %pm", morning, "22nd Fri AM"},
        {"%ZDY%ST", third, "3rd"},
        {"%12%AM", morning, "12AM"},
        {"%12%PM", third, "12PM"},
        {"%ZCE%YR %ZMN %ZMI", morning, "2023 12 5"},
        {"%DY%ST", stamp_of(2001, 1, 1, 0, 0, 0, 0), "01st"},
        {"%ZDY%ST %ZDY%ST %ZDY%ST", stamp_of(2001, 1, 31, 0, 0, 0, 0), "31st 31st 31st"},
        {"%ZDY%ST", stamp_of(2001, 1, 11, 0, 0, 0, 0), "11th"},
        {"%ZDY%ST", stamp_of(2001, 1, 23, 0, 0, 0, 0), "23rd"},
        {"100%Q done", afternoon, "100%Q done"},
        {"%ZQ", afternoon, "%ZQ"},
        {"50%", afternoon, "50%"},
        {"cut%0here", afternoon, "cut"},
        {"", afternoon, ""},
    };
    // Streaming the pattern names the failing case, since all cases share one line.
    for (const Case& c : cases) EXPECT_EQ(format(c.pattern, c.stamp), c.expected) << c.pattern;
}

TEST_F(Clock, LocalTimeAndBoundedOutput)
{
    // EST5 is five hours behind UTC, so 03:07 on the 5th shows as 22:07 on the 4th.
    setenv("TZ", "EST5", 1);
    EXPECT_EQ(format("%24:%MI %DY", stamp_of(2007, 3, 5, 3, 7, 0, 0)), "22:07 04");
    setenv("TZ", "UTC", 1);

    // Six bytes hold five characters and the terminator, so "Wednesday" comes out as "Wedne".
    char small[6];
    tk_time_format(small, sizeof small, "%WE", stamp_of(2007, 3, 7, 0, 0, 0, 0));
    EXPECT_STREQ(small, "Wedne");
}

TEST_F(Clock, CurrentTimeText)
{
    int64_t before;
    tk_time_now(&before);
    EXPECT_GT(before, stamp_of(2020, 1, 1, 0, 0, 0, 0));

    // The first pattern is the date and the second the time. With both flags set the result is the
    // time "T", a space, then a four-digit year, six characters in all. The second flag alone
    // gives just the time, and neither flag gives an empty string.
    tk_time_set_formats("%CE%YR", "T");
    char out[129];
    tk_time_text(out, sizeof out, true, true);
    EXPECT_EQ(std::string(out).substr(0, 2), "T ");
    EXPECT_EQ(std::string(out).size(), 6u);
    tk_time_text(out, sizeof out, false, true);
    EXPECT_STREQ(out, "T");
    tk_time_text(out, sizeof out, false, false);
    EXPECT_STREQ(out, "");
    tk_time_set_formats(nullptr, "%24");
    tk_time_text(out, sizeof out, true, false);
    // The default date pattern is expected to be as long as "5 Mar 07" for a one-digit day, plus
    // one when the second character is not a space, which means a two-digit day.
    EXPECT_EQ(std::string(out).size(), std::string("5 Mar 07").size() + (out[1] == ' ' ? 0 : 1));
    // Patterns that grow beyond 128 characters are cut there.
    std::string long_format(200, 'x');
    tk_time_set_formats(long_format.c_str(), nullptr);
    // 200 literal characters would fit 129 bytes less than fully; the text stops at 128 even
    // though the buffer has room for a terminator past that.
    tk_time_text(out, sizeof out, true, false);
    EXPECT_EQ(std::string(out).size(), 128u);
}

}  // namespace
