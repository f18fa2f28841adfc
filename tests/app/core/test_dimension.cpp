// Dimension expressions: a table of texts with their exact values or their errors, the integer
// forms, and formatting that reads back through the parser in every unit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/core_tables.h"
#include "app/core/dimension.h"
#include "toolkit/base/messages.h"

namespace qx_test {
namespace {

// Each test starts from an empty message table and error registry, registers the toolkit's and the
// application's errors, and loads Messages.txt, so that errors carry the texts the cases below
// search for.
class DimensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tk_msg_clear();
        tk_clear_errors();
        tk_register_toolkit_errors();
        app_register_errors();
        ASSERT_EQ(tk_msg_load(nullptr, "Messages.txt", nullptr), nullptr);
    }
};

// One successful parse: the text, the unit a bare number takes, and the exact fraction and kind
// expected.
struct Good {
    const char* text;
    int32_t axis_unit;
    int64_t numerator, denominator;
    int32_t kind;
};

TEST_F(DimensionTest, ExpressionsGiveExactValues)
{
    // Lengths are exact fractions of millipoints. An inch is 72000, so 10mm is 720000*10/254 =
    // 3600000/127, and 1in+10% is 72000*1.1 = 79200. A point is 1000. At 90 dpi a pixel is 800, so
    // 45px = 36000. 20tw = 1000 makes a twip 50.
    const Good cases[] = {
        {"10mm", DIM_NO_UNIT, 3600000, 127, DIM_KIND_LENGTH},
        {"1in+10%", DIM_NO_UNIT, 79200, 1, DIM_KIND_LENGTH},
        {"10mm + 10 %", DIM_NO_UNIT, 3960000, 127, DIM_KIND_LENGTH},  // eleven millimetres
        {"2*3mm", DIM_NO_UNIT, 2160000, 127, DIM_KIND_LENGTH},
        {"3mm/1mm", DIM_NO_UNIT, 3, 1, DIM_KIND_NUMBER},
        {"10mm+2in", DIM_NO_UNIT, 3600000 + 144000 * 127, 127, DIM_KIND_LENGTH},
        {"1+1in", DIM_NO_UNIT, 144000, 1, DIM_KIND_LENGTH},  // the bare 1 takes the inch
        {"50%", DIM_NO_UNIT, 1, 2, DIM_KIND_PERCENT},
        {"50%", DIM_IN, 1, 2, DIM_KIND_PERCENT},  // a percentage keeps its kind
        {"50%*50%", DIM_NO_UNIT, 1, 4, DIM_KIND_NUMBER},
        {"(3/4)in", DIM_NO_UNIT, 54000, 1, DIM_KIND_LENGTH},
        {"#1F", DIM_NO_UNIT, 31, 1, DIM_KIND_NUMBER},
        {"1,5", DIM_NO_UNIT, 3, 2, DIM_KIND_NUMBER},
        {"-(2+1)*-2", DIM_NO_UNIT, 6, 1, DIM_KIND_NUMBER},
        {"12", DIM_PT, 12000, 1, DIM_KIND_LENGTH},  // a bare number in the box's unit
        {"90", DIM_PX, 72000, 1, DIM_KIND_LENGTH},  // pixels at 90 dpi
        {"45px", DIM_NO_UNIT, 36000, 1, DIM_KIND_LENGTH},
        {"1di", DIM_NO_UNIT, 5328, 5, DIM_KIND_LENGTH},
        {"20tw", DIM_NO_UNIT, 1000, 1, DIM_KIND_LENGTH},
        {"1yd-2ft-12\"", DIM_NO_UNIT, 0, 1, DIM_KIND_LENGTH},
        {"1.0000000001", DIM_NO_UNIT, 1, 1, DIM_KIND_NUMBER},  // places past the ninth are dropped
    };
    for (const Good& c : cases) {
        DimValue value{};
        tk_err err = dim_parse(c.text, &value, c.axis_unit, 90);
        // The streamed message is built only when the assertion fails, so err->text is read only
        // when err is non-null.
        ASSERT_EQ(err, nullptr) << c.text << ": " << err->text;
        EXPECT_EQ(value.numerator, c.numerator) << c.text;
        EXPECT_EQ(value.denominator, c.denominator) << c.text;
        EXPECT_EQ(value.kind, c.kind) << c.text;
    }
}

TEST_F(DimensionTest, BadExpressionsGiveTheirErrors)
{
    // Two hundred opening brackets, more nesting than the parser takes; it gives the same error as
    // other bad input.
    const std::string deep(200, '(');
    const struct {
        const char* text;
        int32_t number;
        const char* words;
    } cases[] = {
        {"10%+1in", 282, "Can't have % on left of expression"},
        {"3mm*2mm", 280, "Illegal dimension in expression"},
        {"3/4 in", 280, "Illegal dimension in expression"},  // the inch belongs to the 4 alone
        {"1.2.3", 257, "Repeated decimal point"},
        {"(1+2", 279, "Missing ')' in expression"},
        {"3 furlongs", 277, "Unknown type of units"},
        {"2 furlongs", 277, "Unknown type of units"},
        {"1e3", 277, "Unknown type of units"},
        {"10mm%", 281, "Attempt to cast units to %"},
        {"", 0, "Missing number"},
        {"mm", 0, "Missing number"},
        {"3*", 0, "Missing number"},
        {"4)", 259, "Bad input value"},
        {"1/0", 259, "Bad input value"},
        {"1/(2-2)", 259, "Bad input value"},
        {"99999999999999999999", 0, "too large"},
        {"4000000000*4000000000*4000000000", 0, "too large"},
        {"9000000000000000000in", 0, "too large"},
        {deep.c_str(), 259, "Bad input value"},  // nesting beyond reason
    };
    for (const auto& c : cases) {
        // Filled with 7s so that a failed parse which wrote into the result would show in the
        // check below.
        DimValue value{7, 7, 7, 7};
        tk_err err = dim_parse(c.text, &value, DIM_NO_UNIT, 90);
        ASSERT_NE(err, nullptr) << c.text;
        EXPECT_EQ(err->number, c.number) << c.text;
        EXPECT_NE(std::string(err->text).find(c.words), std::string::npos) << c.text << ": " << err->text;
        EXPECT_EQ(value.numerator, 7) << c.text << ": the value is left alone";
    }
    // Pixels need a resolution.
    DimValue value{};
    // A resolution of zero or below makes any pixel length fail, whether px is written or comes
    // from the box's unit.
    EXPECT_NE(dim_parse("10px", &value, DIM_NO_UNIT, 0), nullptr);
    EXPECT_NE(dim_parse("10", &value, DIM_PX, -5), nullptr);
}

TEST_F(DimensionTest, IntegerForms)
{
    int32_t value = 0;
    // The third argument is a count of decimal places. With 0, 10mm gives whole millipoints:
    // 3600000/127 = 28346.46, so 28346. With 2, 1.25 scales to 125.
    ASSERT_EQ(dim_parse_scaled("10mm", &value, 0, DIM_NO_UNIT, 90), nullptr);
    EXPECT_EQ(value, 28346);
    ASSERT_EQ(dim_parse_scaled("1.25", &value, 2, DIM_NO_UNIT, 90), nullptr);
    EXPECT_EQ(value, 125);
    ASSERT_EQ(dim_parse_length("10mm", &value, DIM_NO_UNIT, 90), nullptr);
    EXPECT_EQ(value, 28346);  // 28346.46 to the nearest
    // In a millimetre box -1 is -28346.46/10 = -2834.6 millipoints, which rounds to -2835.
    ASSERT_EQ(dim_parse_length("-1", &value, DIM_MM, 90), nullptr);
    EXPECT_EQ(value, -2835);
    // The length form refuses a percentage and, with no unit to give it, a bare number.
    EXPECT_NE(dim_parse_length("50%", &value, DIM_MM, 90), nullptr);
    EXPECT_NE(dim_parse_length("3", &value, DIM_NO_UNIT, 90), nullptr);
    // 1000yd is 1000*36*72000 = 2592000000 millipoints, past the 2147483647 an int32_t holds;
    // 3000000000 fails the scaled form for the same reason.
    EXPECT_NE(dim_parse_length("1000yd", &value, DIM_NO_UNIT, 90), nullptr) << "beyond 32 bits of millipoints";
    EXPECT_NE(dim_parse_scaled("3000000000", &value, 0, DIM_NO_UNIT, 90), nullptr);
}

TEST_F(DimensionTest, FormattingRoundsToHundredths)
{
    // Each case is a length in millipoints, a unit and the text expected at 90 dpi. 1417 is
    // 0.49989mm yet shows 0.5mm, so values are rounded, not cut. -1 is -0.00035mm and shows 0mm
    // with no sign. The tie 12.345pt comes out 12.34pt. Pixels show no unit: 36000 at 90 dpi is
    // 45.
    const struct {
        int64_t millipoints;
        int32_t unit;
        const char* text;
    } cases[] = {
        {28346, DIM_MM, "10mm"},  {1417, DIM_MM, "0.5mm"},   {-1417, DIM_MM, "-0.5mm"}, {29, DIM_MM, "0.01mm"},
        {-1, DIM_MM, "0mm"},      {72000, DIM_IN, "1in"},    {50, DIM_TW, "1tw"},       {75, DIM_TW, "1.5tw"},
        {10656, DIM_DI, "10di"},  {1066, DIM_DI, "1di"},      {36000, DIM_PX, "45"},     {12345, DIM_PT, "12.34pt"},
    };
    for (const auto& c : cases) {
        char text[32];
        dim_format(c.millipoints, c.unit, 90, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.millipoints << " in unit " << c.unit;
    }
}

TEST_F(DimensionTest, FormattedLengthsReadBackInEveryUnit)
{
    // The lengths run from zero and one millipoint up to 2000000000, near the top of an int32_t,
    // and include negatives. Each is formatted at 300 dpi and read back in the same unit.
    const int64_t lengths[] = {0, 1, 29, 1417, 28346, 72000, 99999, 1234567, -28346, -500001, 2000000000};
    for (int32_t unit = 0; unit < DIM_UNIT_COUNT; ++unit) {
        for (int64_t length : lengths) {
            char text[48];
            dim_format(length, unit, 300, text, sizeof text);
            int32_t back = 0;
            tk_err err = dim_parse_length(text, &back, unit, 300);
            ASSERT_EQ(err, nullptr) << text << ": " << err->text;
            // Within a hundredth of the unit, plus the millipoint lost to rounding.
            DimValue one{};
            // A hundredth of the unit in millipoints comes from parsing 0.01 in that unit, since
            // two places of formatting can move a length by up to that much.
            ASSERT_EQ(dim_parse("0.01", &one, unit, 300), nullptr);
            const double hundredth = static_cast<double>(one.numerator) / static_cast<double>(one.denominator);
            EXPECT_LE(std::abs(static_cast<double>(back - length)), hundredth + 1) << text << " for " << length;
        }
    }
}

}  // namespace
}  // namespace qx_test
