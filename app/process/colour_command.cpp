// The colour operations as processing commands (Filter > Invert, the Colour menu; qxconvert --do),
// each one recorded edit, and the colour module's start-up.
#include <cctype>
#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "app/process/colour.h"
#include "app/process/colour_models.h"
#include "app/process/colour_settings.h"
#include "app/process/command.h"
#include "app/views/view_menu.h"

namespace {

// --- invert and the swaps --------------------------------------------------------------------------

struct CodeSettings {
    int32_t code;
};

// Only the code is set; the rest of the operation stays zeroed, which the invert and swap codes
// never read.
tk_err apply_code(Document* doc, int32_t index, View* view, const void* data)
{
    ColourOp op{};
    op.code = static_cast<const CodeSettings*>(data)->code;
    return apply_colour_op(doc, index, view, &op);
}

// Each invert and swap command is this function with its own code; it takes no keys, so the values
// are ignored.
template <int32_t Code>
tk_err fill_code(const ProcessValue*, void* out)
{
    static_cast<CodeSettings*>(out)->code = Code;
    return nullptr;
}

// --- Tint, Filter, Add, Subtract, Reverse Filter ---------------------------------------------------

struct ForeSettings {
    // KIND is one of the FORE_* codes chosen by the command, telling build_fore_tables which blend
    // to make.
    int32_t kind;
    int32_t red, green, blue, strength;
};

// The values are read by position in this order, so keys must not be reordered without changing
// fill_fore.
const ProcessKey fore_keys[] = {
    {.name = "red", .kind = PROCESS_INTEGER, .default_note = "{COLDOFORER}", .minimum = 0, .maximum = 255},
    {.name = "green", .kind = PROCESS_INTEGER, .default_note = "{COLDOFOREG}", .minimum = 0, .maximum = 255},
    {.name = "blue", .kind = PROCESS_INTEGER, .default_note = "{COLDOFOREB}", .minimum = 0, .maximum = 255},
    {.name = "strength", .kind = PROCESS_INTEGER, .default_note = "{COLDOFORET}", .minimum = 0, .maximum = 255},
    {},
};

template <int32_t Kind>
tk_err fill_fore(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<ForeSettings*>(out);
    const ColourSettings& s = colour_settings;
    // A key left out takes the current foreground colour or tint from the colour settings, so a
    // command-line run acts like the menu.
    auto value = [&](int32_t n, int32_t fallback) {
        return values[n].present ? static_cast<int32_t>(values[n].integer) : fallback;
    };
    *settings = {Kind, value(0, s.fore_red), value(1, s.fore_green), value(2, s.fore_blue), value(3, s.fore_tint)};
    return nullptr;
}

tk_err apply_fore(Document* doc, int32_t index, View* view, const void* data)
{
    const auto* s = static_cast<const ForeSettings*>(data);
    ColourTables tables;
    build_fore_tables(s->kind, s->red, s->green, s->blue, s->strength, &tables);
    return apply_colour_tables(doc, index, view, &tables);
}

// --- Grey Scale -------------------------------------------------------------------------------------

tk_err apply_grey(Document* doc, int32_t index, View* view, const void*) { return grey_scale(doc, index, view); }

// --- Balance ----------------------------------------------------------------------------------------

const ProcessKey balance_keys[] = {
    {.name = "contrast", .kind = PROCESS_INTEGER, .default_value = "0", .minimum = -100, .maximum = 100},
    {.name = "brightness", .kind = PROCESS_INTEGER, .default_value = "0", .minimum = -100, .maximum = 100},
    {.name = "hue", .kind = PROCESS_INTEGER, .default_value = "0", .minimum = -100, .maximum = 100},
    {.name = "saturation", .kind = PROCESS_INTEGER, .default_value = "0", .minimum = -100, .maximum = 100},
    {},
};

// Values arrive in the order of balance_keys; the command's 0 becomes the settings' 100, so
// -100..100 maps to 0..200.
tk_err fill_balance(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<BalanceSettings*>(out);
    // The dialog's number fields show each setting less 100.
    settings->contrast = static_cast<int32_t>(values[0].integer) + 100;
    settings->brightness = static_cast<int32_t>(values[1].integer) + 100;
    settings->hue = static_cast<int32_t>(values[2].integer) + 100;
    settings->saturation = static_cast<int32_t>(values[3].integer) + 100;
    return nullptr;
}

tk_err apply_balance_settings(Document* doc, int32_t index, View* view, const void* data)
{
    return apply_balance(doc, index, view, static_cast<const BalanceSettings*>(data));
}

// --- Non-linear -------------------------------------------------------------------------------------

const char* const curve_names[] = {"step", "line", "gamma", "threshold", nullptr};
const ProcessKey curve_keys[] = {
    {.name = "type", .kind = PROCESS_CHOICE, .default_value = "line", .names = curve_names},
    {.name = "levels", .kind = PROCESS_INTEGER, .default_value = "8", .minimum = 4, .maximum = 32},
    {.name = "gamma", .kind = PROCESS_NUMBER, .default_value = "1.5", .minimum = 0.05, .maximum = 5},
    {.name = "red", .kind = PROCESS_FLAG, .default_value = "1"},
    {.name = "green", .kind = PROCESS_FLAG, .default_value = "1"},
    {.name = "blue", .kind = PROCESS_FLAG, .default_value = "1"},
    {.name = "invert", .kind = PROCESS_FLAG, .default_value = "0"},
    {.name = "points", .kind = PROCESS_TEXT, .default_note = "{COLDOPOINTS}"},
    {},
};

// Reads "IN:OUT IN:OUT ..." (pairs apart by spaces or slashes) into the curve's points: 2 to 32
// points, each value 0..255, the in values from 0 to 255 and never going down.
bool read_points(const std::string& text, CurveSettings* curve)
{
    // Example: "0:0 128:200/255:255" gives three points, in 0, 128, 255 and out 0, 200, 255. The
    // in values may repeat but not go down.
    int32_t count = 0;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '/') {
            ++at;
            continue;
        }
        int32_t pair[2] = {0, 0};
        for (int32_t n = 0; n < 2; ++n) {
            // from_chars takes no leading spaces or plus sign, and a minus sign is read and then
            // rejected by the range check.
            const char* first = text.c_str() + at;
            const char* last = text.c_str() + text.size();
            auto [end, error] = std::from_chars(first, last, pair[n]);
            if (error != std::errc() || pair[n] < 0 || pair[n] > 255) return false;
            at = static_cast<size_t>(end - text.c_str());
            if (n == 0) {
                // The colon must follow the first number directly, so "12 :40" fails.
                if (at >= text.size() || text[at] != ':') return false;
                ++at;
            }
        }
        // The count is checked before writing, so at most CURVE_MOST_LEVELS points are stored.
        if (count == CURVE_MOST_LEVELS || (count > 0 && pair[0] < curve->in[count - 1])) return false;
        curve->in[count] = static_cast<uint8_t>(pair[0]);
        curve->out[count] = static_cast<uint8_t>(pair[1]);
        ++count;
    }
    // The curve must start at in 0 and end at in 255: "10:0 255:255" fails on its first point.
    if (count < 2 || curve->in[0] != 0 || curve->in[count - 1] != 255) return false;
    curve->levels = count;
    return true;
}

tk_err fill_curve(const ProcessValue* values, void* out)
{
    auto* curve = static_cast<CurveSettings*>(out);
    curve->type = static_cast<int32_t>(values[0].integer);
    curve->levels = static_cast<int32_t>(values[1].integer);
    // Gamma is kept in hundredths, rounded: 1.5 becomes 150, and the key's range 0.05..5 gives
    // 5..500.
    curve->gamma = static_cast<int32_t>(values[2].number * 100 + 0.5);
    // One bit per channel, red in bit 0, green in 1, blue in 2: red and blue alone give 5.
    curve->channels = static_cast<int32_t>(values[3].integer | values[4].integer << 1 | values[5].integer << 2);
    // Given points replace the generated ones and need a line or step curve; without them the
    // points are made from the type, levels and gamma.
    if (values[7].present) {
        if (curve->type != CURVE_LINE && curve->type != CURVE_STEP)
            return tk_make_error_text(0, "{COLDOPTYPE}");
        try {
            if (!read_points(values[7].text, curve)) return tk_make_error_text(0, "{COLDOPTBAD}", values[7].text.c_str());
        } catch (const std::bad_alloc&) {
            return tk_make_error(2);
        }
    } else {
        curve_make_points(curve);
    }
    // Inverting comes after either way of making the points, so it applies to given points too.
    if (values[6].integer) curve_invert(curve);
    return nullptr;
}

tk_err apply_curve(Document* doc, int32_t index, View* view, const void* data)
{
    ColourTables tables;
    curve_tables(static_cast<const CurveSettings*>(data), &tables);
    return apply_colour_tables(doc, index, view, &tables);
}

// --- a palette entry (the colour chooser) -------------------------------------------------------------

struct EntrySettings {
    // ENTRY is the palette index; the colour is held as bytes 0..255.
    int32_t entry;
    int32_t red, green, blue;
};

// The components of the three models, in percent as the chooser shows them.
const ProcessKey entry_keys[] = {
    {.name = "entry", .kind = PROCESS_INTEGER, .default_value = "0", .minimum = 0, .maximum = 255},
    {.name = "r", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "g", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "b", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "h", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "s", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "v", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "c", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "m", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "y", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {.name = "k", .kind = PROCESS_NUMBER, .default_note = "{COLDOZERO}", .minimum = 0, .maximum = 100},
    {},
};

tk_err fill_entry(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<EntrySettings*>(out);
    settings->entry = static_cast<int32_t>(values[0].integer);
    // Percent to thousandths, rounded: 37.5 becomes 375; an absent key counts as 0.
    auto thousandths = [&](int32_t n) { return values[n].present ? static_cast<int32_t>(values[n].number * 10 + 0.5) : 0; };
    auto given = [&](int32_t first, int32_t count) {
        for (int32_t n = first; n < first + count; ++n)
            if (values[n].present) return true;
        return false;
    };
    const bool rgb = given(1, 3), hsv = given(4, 3), cmyk = given(7, 4);
    // Keys of more than one model are refused; within the chosen model, missing components count
    // as 0.
    if (int32_t{rgb} + int32_t{hsv} + int32_t{cmyk} > 1) return tk_make_error_text(0, "{COLDOMODELS}");
    // Starts from the RGB keys, which also gives black when no colour key is given at all; an HSV
    // or CMYK set replaces it.
    int32_t colour[3] = {thousandths(1), thousandths(2), thousandths(3)};
    if (hsv) {
        const int32_t components[3] = {thousandths(4), thousandths(5), thousandths(6)};
        hsv_to_rgb(components, colour);
    } else if (cmyk) {
        const int32_t components[4] = {thousandths(7), thousandths(8), thousandths(9), thousandths(10)};
        cmyk_to_rgb(components, colour);
    }
    settings->red = channel_of_thousandths(colour[0]);
    settings->green = channel_of_thousandths(colour[1]);
    settings->blue = channel_of_thousandths(colour[2]);
    return nullptr;
}

tk_err apply_entry(Document* doc, int32_t index, View* view, const void* data)
{
    const auto* s = static_cast<const EntrySettings*>(data);
    return set_palette_entry(doc, index, view, s->entry, s->red, s->green, s->blue);
}

// Each entry's settings_size is the block its fill writes and its apply reads; greyscale has no
// keys, fill or settings and ignores the data. The tint family takes consecutive menu commands
// from VIEW_CMD_TINT.
const ProcessCommand commands[] = {
    {.name = "invert", .summary = "{COLDOINVERT}", .settings_size = sizeof(CodeSettings),
     .fill = fill_code<COLOUR_INVERT>, .apply = apply_code, .menu_command = VIEW_CMD_INVERT},
    {.name = "swoprgb", .summary = "{COLDOSWOPRGB}", .settings_size = sizeof(CodeSettings),
     .fill = fill_code<COLOUR_SWOP_RGB>, .apply = apply_code, .menu_command = VIEW_CMD_SWOP_RGB},
    {.name = "swoprg", .summary = "{COLDOSWOPRG}", .settings_size = sizeof(CodeSettings),
     .fill = fill_code<COLOUR_SWOP_RG>, .apply = apply_code, .menu_command = VIEW_CMD_SWOP_RG},
    {.name = "swopgb", .summary = "{COLDOSWOPGB}", .settings_size = sizeof(CodeSettings),
     .fill = fill_code<COLOUR_SWOP_GB>, .apply = apply_code, .menu_command = VIEW_CMD_SWOP_GB},
    {.name = "swopbr", .summary = "{COLDOSWOPBR}", .settings_size = sizeof(CodeSettings),
     .fill = fill_code<COLOUR_SWOP_BR>, .apply = apply_code, .menu_command = VIEW_CMD_SWOP_BR},
    {.name = "greyscale", .summary = "{COLDOGREY}", .apply = apply_grey, .menu_command = VIEW_CMD_GREY},
    {.name = "balance", .summary = "{COLDOBALANCE}", .keys = balance_keys, .settings_size = sizeof(BalanceSettings),
     .fill = fill_balance, .apply = apply_balance_settings, .menu_command = VIEW_CMD_BALANCE,
     .menu = open_balance_dialog},
    {.name = "nonlinear", .summary = "{COLDOCURVE}", .keys = curve_keys, .settings_size = sizeof(CurveSettings),
     .fill = fill_curve, .apply = apply_curve, .menu_command = VIEW_CMD_NON_LINEAR, .menu = open_non_linear_dialog},
    {.name = "palette", .summary = "{COLDOENTRY}", .keys = entry_keys, .settings_size = sizeof(EntrySettings),
     .fill = fill_entry, .apply = apply_entry, .menu_command = VIEW_CMD_PALETTE, .menu = open_colour_chooser},
    {.name = "tint", .summary = "{COLDOTINT}", .keys = fore_keys, .settings_size = sizeof(ForeSettings),
     .fill = fill_fore<FORE_TINT>, .apply = apply_fore, .menu_command = VIEW_CMD_TINT},
    {.name = "filter", .summary = "{COLDOFILTER}", .keys = fore_keys, .settings_size = sizeof(ForeSettings),
     .fill = fill_fore<FORE_FILTER>, .apply = apply_fore, .menu_command = VIEW_CMD_TINT + 1},
    {.name = "add", .summary = "{COLDOADD}", .keys = fore_keys, .settings_size = sizeof(ForeSettings),
     .fill = fill_fore<FORE_ADD>, .apply = apply_fore, .menu_command = VIEW_CMD_TINT + 2},
    {.name = "subtract", .summary = "{COLDOSUBTRACT}", .keys = fore_keys, .settings_size = sizeof(ForeSettings),
     .fill = fill_fore<FORE_SUBTRACT>, .apply = apply_fore, .menu_command = VIEW_CMD_TINT + 3},
    {.name = "reversefilter", .summary = "{COLDOREVERSE}", .keys = fore_keys, .settings_size = sizeof(ForeSettings),
     .fill = fill_fore<FORE_REVERSE_FILTER>, .apply = apply_fore, .menu_command = VIEW_CMD_REVERSE_FILTER},
};

}  // namespace

tk_err apply_balance(Document* doc, int32_t index, View* view, const BalanceSettings* settings)
{
    // Settings that ask for no change make none: the integer HSV round trip would move colours.
    if (balance_is_neutral(settings)) return nullptr;
    // The operation is made with new and deleted once apply_colour_op returns, whatever it
    // returned; a failed allocation becomes error 2.
    ColourOp* op = nullptr;
    try {
        op = new ColourOp{};
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    op->code = COLOUR_BALANCE;
    build_balance_tables(settings, &op->balance);
    tk_err err = apply_colour_op(doc, index, view, op);
    delete op;
    return err;
}

tk_err colour_init()
{
    // Registration stops at the first failure and returns its error; commands registered before it
    // stay registered.
    for (const ProcessCommand& command : commands) TK_TRY(process_register(&command));
    return nullptr;
}
