// The protocol's units, layout values and resolutions, and its decoded error texts.
#include <gtest/gtest.h>

#include <cmath>

#include "app/acquire/twain.h"
#include "tests/toolkit/with_messages.h"

namespace {

// Builds a 16.16 fixed-point value by rounding value × 65536 to the nearest integer and splitting
// its 32 bits: the high half is the signed Whole and the low half the Frac. For 75.5 this is
// 0x4B8000, so Whole 75 and Frac 32768; for -0.5 it is 0xFFFF8000, so Whole -1 and Frac 32768.
TW_FIX32 fix(double value)
{
    auto bits = static_cast<uint32_t>(static_cast<int32_t>(std::llround(value * 65536.0)));
    return TW_FIX32{static_cast<TW_INT16>(bits >> 16), static_cast<TW_UINT16>(bits & 0xFFFF)};
}

TEST(TwainUnits, ResolutionsBecomeDotsPerInchInEveryUnit)
{
    struct Case {
        int32_t units;
        double resolution;
        int32_t dpi;
    };
    // Worked values: 75.5 rounds up to 76; 118.11 per centimetre × 2.54 = 299.9994 gives 300; 50
    // picas × 6 = 300; 4.1666 points × 72 = 299.995 and 0.2083 twips × 1440 = 299.952 both round
    // to 300.
    const Case cases[] = {
        {TWUN_INCHES, 300, 300},          {TWUN_INCHES, 75.5, 76},
        {TWUN_CENTIMETERS, 118.11, 300},  // 32-bit arithmetic would give 298
        {TWUN_CENTIMETERS, 39.37, 100},   {TWUN_PICAS, 50, 300},
        {TWUN_POINTS, 4.1666, 300},       {TWUN_TWIPS, 0.2083, 300},
        {99, 300, 300 * 72000},  // an unknown unit is taken as a millipoint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        int64_t num = 0, den = 0;
        twain_unit_scale(c.units, &num, &den);
        EXPECT_EQ(twain_fix32_to_dpi(fix(c.resolution), num, den), c.dpi);
    }
}

TEST(TwainUnits, LayoutValuesGoToMillipointsAndBack)
{
    for (int32_t units : {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PICAS, TWUN_POINTS, TWUN_TWIPS}) {
        SCOPED_TRACE(units);
        int64_t num = 0, den = 0;
        twain_unit_scale(units, &num, &den);
        for (int64_t millipoints : {0LL, 36000LL, 72000LL, 595276LL, 841890LL}) {
            TW_FIX32 value = twain_millipoints_to_fix32(millipoints, num, den);
            // The two-millipoint tolerance absorbs the rounding of each trip through a fraction of
            // 1/65536 of a unit.
            EXPECT_NEAR(static_cast<double>(twain_fix32_to_millipoints(value, num, den)), static_cast<double>(millipoints), 2.0);
        }
    }
    int64_t num = 0, den = 0;
    twain_unit_scale(TWUN_INCHES, &num, &den);
    // 8.5 inches × 72000 millipoints per inch = 612000; going the other way, 36000 millipoints is
    // half an inch, so the fraction is 0.5 × 65536 = 32768.
    EXPECT_EQ(twain_fix32_to_millipoints(fix(8.5), num, den), 612000);
    TW_FIX32 half = twain_millipoints_to_fix32(36000, num, den);
    EXPECT_EQ(half.Whole, 0);
    EXPECT_EQ(half.Frac, 32768);
}

TEST(TwainUnits, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(twain_mul_div(5, 1, 2), 3);
    EXPECT_EQ(twain_mul_div(-5, 1, 2), -3);
    // 7209 × 285750 = 2059971750, and divided by 7372800000 that is about 0.28, which rounds to 0;
    // the next line shows that a zero divisor also gives 0.
    EXPECT_EQ(twain_mul_div(7209, 285750, 7372800000LL), 0);
    EXPECT_EQ(twain_mul_div(1, 1, 0), 0);
}

class TwainDecode : public WithMessages {};

TEST_F(TwainDecode, DecodedErrorsNameTheOperationAndBothCodes)
{
    char text[252];
    twain_decode("DG_IMAGE/DAT_IMAGEINFO/MSG_GET", TWRC_FAILURE, TWCC_SEQERROR, text, sizeof text);
    EXPECT_STREQ(text, "Operation: DG_IMAGE/DAT_IMAGEINFO/MSG_GET\r\nReturn Code: TWRC_FAILURE\r\nCondition Code: TWCC_SEQERROR");
    EXPECT_STREQ(twain_return_name(TWRC_DATANOTAVAILABLE), "TWRC_DATANOTAVAILABLE");
    // A code with no name gives an empty string, not null.
    EXPECT_STREQ(twain_return_name(10), "");
    EXPECT_STREQ(twain_condition_name(TWCC_CAPSEQERROR), "TWCC_CAPSEQERROR");
    EXPECT_STREQ(twain_condition_name(7), "");
}

}  // namespace
