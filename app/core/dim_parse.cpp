// The dimension expression parser: recursive descent over the text, exact rational arithmetic in
// 64 bits (products in 128) with every result checked, and the unit table.
#include <cstring>

#include "app/core/dimension.h"

namespace {

// The names are the words that may follow a factor. numerator / denominator is an exact ratio of
// millipoints per unit, so one millimetre is 360000/127 (about 2834.6) millipoints. The pixel
// entry's denominator is replaced by the resolution in dim_unit_scale.
struct UnitEntry {
    const char* names[5];  // the first is the display name; null ends the list
    int64_t numerator;     // millipoints per unit (pixels: set from the resolution)
    int64_t denominator;
};

// Indexed by the DIM_* unit numbers, so the order must follow that enum. The pixel entry's empty
// display name is skipped when words are matched, so only "px" selects pixels. For example, a
// centimetre is 3600000/127 millipoints and an inch is 72000/1.
const UnitEntry unit_table[DIM_UNIT_COUNT] = {
    {{"", "px", nullptr}, 72000, 0},
    {{"mm", "m", "M", nullptr}, 360000, 127},
    {{"in", "i", "\"", "I", nullptr}, 72000, 1},
    {{"pt", "p", "P", nullptr}, 1000, 1},
    {{"pi", "PI", nullptr}, 12000, 1},
    {{"cm", "c", "C", nullptr}, 3600000, 127},
    {{"di", "d", "D", nullptr}, 10656, 10},
    {{"ci", "CI", nullptr}, 127872, 10},
    {{"ft", "'", nullptr}, 864000, 1},
    {{"yd", nullptr}, 2592000, 1},
    {{"tw", nullptr}, 50, 1},
};

// Numbers in the application's error table, with the meanings listed in dimension.h.
constexpr int32_t err_repeated_point = 257;
constexpr int32_t err_bad_value = 259;
constexpr int32_t err_unknown_unit = 277;
constexpr int32_t err_missing_bracket = 279;
constexpr int32_t err_illegal_dimension = 280;
constexpr int32_t err_cast_percent = 281;
constexpr int32_t err_percent_left = 282;

using wide = __int128;

// Brackets nest no deeper than this, so that a hostile text cannot exhaust the stack.
constexpr int32_t deepest = 64;
// Nine decimal places keep the denominator at 10^9 at most (16^9 in hexadecimal), well inside 64
// bits.
constexpr int32_t max_places = 9;

// These characters both separate factors and end a unit word.
bool operator_char(char c) { return c == '(' || c == ')' || c == '*' || c == '/' || c == '+' || c == '-'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for any other character, which ends the digit loop in number.
int32_t hex_digit(char c)
{
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The state the recursive descent shares. at only moves forward, depth counts open brackets, and
// error keeps the first failure so that callers failing as they unwind do not replace it.
struct Parser {
    const char* at;
    int32_t resolution;
    int32_t depth;
    tk_err error;

    // Leaves at on the next character that is not a blank; callers then test or step over that
    // character.
    char peek()
    {
        while (*at == ' ' || *at == '\t') ++at;
        return *at;
    }
    bool fail(tk_err err)
    {
        if (!error) error = err;
        return false;
    }
    bool fail(int32_t number) { return fail(tk_make_error(number)); }
};

// Puts NUMERATOR / DENOMINATOR into VALUE in lowest terms, the sign on the numerator; fails when
// it does not fit 64 bits or the denominator is zero.
bool store(Parser& p, DimValue& value, wide numerator, wide denominator)
{
    // A zero divisor, as in "1/0", ends here with error 259.
    if (denominator == 0) return p.fail(err_bad_value);
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    wide a = numerator < 0 ? -numerator : numerator;
    wide b = denominator;
    // Euclid's algorithm on the magnitudes, so 6/4 becomes 3/2. A zero numerator leaves a equal to
    // the denominator, giving 0/1.
    while (b != 0) {
        const wide t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) numerator /= a, denominator /= a;
    constexpr wide most = INT64_MAX;
    // Refusing -INT64_MAX - 1 as well means that negating a stored numerator, as factor does,
    // always stays in range.
    if (numerator > most || numerator < -most || denominator > most) return p.fail(tk_make_error_text(0, "{EDIMBIG}"));
    value.numerator = static_cast<int64_t>(numerator);
    value.denominator = static_cast<int64_t>(denominator);
    return true;
}

// Converts a plain number to millipoints of UNIT.
bool to_length(Parser& p, DimValue& value, int32_t unit)
{
    int64_t numerator = 0;
    int64_t denominator = 0;
    // The number is multiplied by the unit's ratio: 10 in millimetres becomes 10 × 360000/127 =
    // 3600000/127 millipoints.
    if (!dim_unit_scale(unit, p.resolution, &numerator, &denominator)) return p.fail(err_bad_value);
    if (!store(p, value, wide{value.numerator} * numerator, wide{value.denominator} * denominator)) return false;
    value.kind = DIM_KIND_LENGTH;
    value.unit = unit;
    return true;
}

// Each digit after the point also multiplies the denominator by the base, so "2.5" reads as 25/10
// and is stored as 5/2. After "#" both sides of the point are hexadecimal, so "#1.8" is 24/16,
// which is 3/2.
bool number(Parser& p, DimValue& out)
{
    p.peek();
    int64_t base = 10;
    if (*p.at == '#') {
        base = 16;
        ++p.at;
    }
    wide numerator = 0;
    wide denominator = 1;
    bool any = false;
    bool point = false;
    int32_t places = 0;
    for (;; ++p.at) {
        const char c = *p.at;
        if (c == '.' || c == ',') {
            if (point) return p.fail(err_repeated_point);
            point = true;
            continue;
        }
        const int32_t d = base == 16 ? hex_digit(c) : digit(c) ? c - '0' : -1;
        if (d < 0) break;
        any = true;
        // Places past the ninth are finer than any length can be kept; they are read and dropped.
        if (point && ++places > max_places) continue;
        numerator = numerator * base + d;
        if (point) denominator *= base;
        // Checked after each digit, so the next multiplication by at most 16 cannot overflow 128
        // bits.
        if (numerator > INT64_MAX) return p.fail(tk_make_error_text(0, "{EDIMBIG}"));
    }
    // Empty text, or a point with no digits, has no number.
    if (!any) return p.fail(tk_make_error_text(0, "{EMISSNUM}"));
    out.kind = DIM_KIND_NUMBER;
    out.unit = DIM_NO_UNIT;
    return store(p, out, numerator, denominator);
}

bool expression(Parser& p, DimValue& out);

// The unit word or "%" after a factor, when there is one.
bool suffix(Parser& p, DimValue& value)
{
    // Each "%" divides by 100, so "50%" is the percentage 1/2; "10mm%" fails with 281.
    const char c = p.peek();
    if (c == '%') {
        ++p.at;
        if (value.kind == DIM_KIND_LENGTH) return p.fail(err_cast_percent);
        if (!store(p, value, value.numerator, wide{value.denominator} * 100)) return false;
        value.kind = DIM_KIND_PERCENT;
        return true;
    }
    const char* start = p.at;
    while (*p.at && !digit(*p.at) && !operator_char(*p.at) && !std::strchr(".,#% \t", *p.at)) ++p.at;
    const size_t length = static_cast<size_t>(p.at - start);
    if (length == 0) return true;
    for (int32_t unit = 0; unit < DIM_UNIT_COUNT; ++unit)
        for (const char* const* name = unit_table[unit].names; *name; ++name)
            if (**name && std::strlen(*name) == length && std::strncmp(*name, start, length) == 0)
                return value.kind == DIM_KIND_NUMBER ? to_length(p, value, unit) : true;
    // A word that names no unit, as in "10xx", gives error 277.
    return p.fail(err_unknown_unit);
}

bool factor(Parser& p, DimValue& out)
{
    bool negative = false;
    const char c = p.peek();
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++p.at;
    }
    if (p.peek() == '(') {
        ++p.at;
        // More than 64 open brackets give error 259 before any deeper call.
        if (++p.depth > deepest) return p.fail(err_bad_value);
        if (!expression(p, out)) return false;
        --p.depth;
        if (p.peek() != ')') return p.fail(err_missing_bracket);
        ++p.at;
    } else if (!number(p, out)) {
        return false;
    }
    // The sign applies before the suffix, so "-10mm" converts -10.
    if (negative) out.numerator = -out.numerator;
    // A unit word may be followed by "%" (which a length refuses).
    for (const char* before = nullptr; before != p.at;) {
        before = p.at;
        if (!suffix(p, out)) return false;
    }
    return true;
}

// Multiplies or divides LEFT by RIGHT, with the kinds the two may have.
bool multiply(Parser& p, DimValue& left, const DimValue& right, bool divide)
{
    const int32_t a = left.kind, b = right.kind;
    int32_t kind = -1;
    int32_t unit = left.unit;
    // The kind table: a number times a length takes the length's unit, and length / length gives a
    // plain number. Any pair not listed fails with 280, such as length × length or anything
    // divided by a percentage.
    if (a == DIM_KIND_NUMBER && b == DIM_KIND_NUMBER) kind = DIM_KIND_NUMBER;
    else if (a == DIM_KIND_PERCENT && b == DIM_KIND_PERCENT) kind = DIM_KIND_NUMBER;
    else if (a == DIM_KIND_PERCENT && b == DIM_KIND_NUMBER) kind = DIM_KIND_PERCENT;
    else if (a == DIM_KIND_NUMBER && b == DIM_KIND_PERCENT && !divide) kind = DIM_KIND_PERCENT;
    else if (a == DIM_KIND_LENGTH && b == DIM_KIND_NUMBER) kind = DIM_KIND_LENGTH;
    else if (a == DIM_KIND_NUMBER && b == DIM_KIND_LENGTH && !divide) kind = DIM_KIND_LENGTH, unit = right.unit;
    else if (a == DIM_KIND_LENGTH && b == DIM_KIND_LENGTH && divide) kind = DIM_KIND_NUMBER;
    if (kind < 0) return p.fail(err_illegal_dimension);
    // Division is done by cross-multiplying, so a zero divisor leaves a zero denominator and store
    // reports 259.
    const wide numerator = divide ? wide{left.numerator} * right.denominator : wide{left.numerator} * right.numerator;
    const wide denominator = divide ? wide{left.denominator} * right.numerator : wide{left.denominator} * right.denominator;
    if (!store(p, left, numerator, denominator)) return false;
    left.kind = kind;
    left.unit = kind == DIM_KIND_LENGTH ? unit : DIM_NO_UNIT;
    return true;
}

// Adds RIGHT to (or takes it from) LEFT.
bool add(Parser& p, DimValue& left, DimValue right, bool subtract)
{
    // A percentage is only a share of the left side, so it cannot stand on the left of + or -.
    if (left.kind == DIM_KIND_PERCENT) return p.fail(err_percent_left);
    if (right.kind == DIM_KIND_PERCENT) {
        // A percentage of the left side: ten millimetres plus ten percent is eleven millimetres.
        DimValue share = left;
        // share keeps the left side's kind and unit. 10mm + 10% adds 10mm × 1/10 = 1mm.
        if (!store(p, share, wide{left.numerator} * right.numerator, wide{left.denominator} * right.denominator))
            return false;
        right = share;
    } else if (left.kind != right.kind) {
        // The unitless side takes the other's unit.
        if (!to_length(p, left.kind == DIM_KIND_NUMBER ? left : right,
                       left.kind == DIM_KIND_NUMBER ? right.unit : left.unit))
            return false;
    }
    // The sum is cross-multiplied over the product of the two denominators, and store reduces it
    // again. The result keeps the left side's kind and unit.
    const wide scaled_right = wide{right.numerator} * left.denominator;
    const wide numerator = wide{left.numerator} * right.denominator + (subtract ? -scaled_right : scaled_right);
    return store(p, left, numerator, wide{left.denominator} * right.denominator);
}

bool term(Parser& p, DimValue& out)
{
    if (!factor(p, out)) return false;
    // * and / are consumed here, inside one term, so they bind tighter than + and -.
    for (char c = p.peek(); c == '*' || c == '/'; c = p.peek()) {
        ++p.at;
        DimValue right{};
        if (!factor(p, right) || !multiply(p, out, right, c == '/')) return false;
    }
    return true;
}

bool expression(Parser& p, DimValue& out)
{
    if (!term(p, out)) return false;
    for (char c = p.peek(); c == '+' || c == '-'; c = p.peek()) {
        ++p.at;
        DimValue right{};
        if (!term(p, right) || !add(p, out, right, c == '-')) return false;
    }
    return true;
}

}  // namespace

// Pixels are 72000 / resolution millipoints each, so at 90 dpi one pixel is 800 millipoints.
bool dim_unit_scale(int32_t unit, int32_t resolution, int64_t* out_numerator, int64_t* out_denominator)
{
    if (unit < 0 || unit >= DIM_UNIT_COUNT || (unit == DIM_PX && resolution <= 0)) return false;
    *out_numerator = unit_table[unit].numerator;
    *out_denominator = unit == DIM_PX ? resolution : unit_table[unit].denominator;
    return true;
}

const char* dim_unit_name(int32_t unit) { return unit >= 0 && unit < DIM_UNIT_COUNT ? unit_table[unit].names[0] : ""; }

tk_err dim_parse(const char* text, DimValue* out_value, int32_t axis_unit, int32_t resolution)
{
    // A null text is read as empty, which fails with "Missing number".
    Parser p{text ? text : "", resolution, 0, nullptr};
    DimValue value{0, 1, DIM_KIND_NUMBER, DIM_NO_UNIT};
    if (!expression(p, value)) return p.error;
    // Text left after a complete expression, as in "10mm)", is error 259.
    if (p.peek() != '\0') return tk_make_error(err_bad_value);
    // Only a plain number takes the axis unit. DIM_NO_UNIT, being outside the table, leaves it a
    // number, and a percentage stays a percentage.
    if (value.kind == DIM_KIND_NUMBER && axis_unit >= 0 && axis_unit < DIM_UNIT_COUNT && !to_length(p, value, axis_unit))
        return p.error;
    *out_value = value;
    return nullptr;
}

tk_err dim_parse_scaled(const char* text, int32_t* out_value, int32_t decimals, int32_t axis_unit, int32_t resolution)
{
    DimValue value{};
    TK_TRY(dim_parse(text, &value, axis_unit, resolution));
    wide numerator = value.numerator;
    // At most 18 factors of ten, so the product stays within 128 bits. "2.5" with 2 decimals gives
    // 250.
    for (int32_t i = 0; i < decimals && i < 18; ++i) numerator *= 10;
    const wide result = numerator / value.denominator;
    if (result > INT32_MAX || result < INT32_MIN) return tk_make_error_text(0, "{EDIMBIG}");
    *out_value = static_cast<int32_t>(result);
    return nullptr;
}

bool dim_times(DimValue* value, int64_t factor)
{
    // A scratch parser lets store run; its error is dropped and only false is returned.
    Parser p{"", 0, 0, nullptr};
    DimValue result = *value;
    if (!store(p, result, wide{value->numerator} * factor, value->denominator)) return false;
    *value = result;
    return true;
}

int64_t dim_nearest(const DimValue* value)
{
    // Computes (2n + d) / 2d, so 5/2 gives 3, -5/2 gives -3 and 7/3 gives 2.
    const wide twice = wide{value->numerator} * 2;
    const wide denominator = wide{value->denominator} * 2;
    return static_cast<int64_t>(twice >= 0 ? (twice + value->denominator) / denominator
                                           : -((-twice + value->denominator) / denominator));
}

tk_err dim_parse_length(const char* text, int32_t* out_millipoints, int32_t axis_unit, int32_t resolution)
{
    DimValue value{};
    TK_TRY(dim_parse(text, &value, axis_unit, resolution));
    // A percentage is refused here, and so is a plain number, which is left only when the axis
    // unit is outside the table.
    if (value.kind != DIM_KIND_LENGTH) return tk_make_error(err_illegal_dimension);
    // "1mm" is 360000/127 millipoints, which rounds to 2835.
    const int64_t nearest = dim_nearest(&value);
    if (nearest > INT32_MAX || nearest < INT32_MIN) return tk_make_error_text(0, "{EDIMBIG}");
    *out_millipoints = static_cast<int32_t>(nearest);
    return nullptr;
}
