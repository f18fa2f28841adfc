// The Filter menu's spatial operations as processing commands (the menu and qxconvert --do), and
// the filter module's start-up: the commands and the user filters of Filters.txt.
#include <algorithm>
#include <cstring>
#include <new>

#include "app/process/command.h"
#include "app/process/filters.h"
#include "app/views/view_menu.h"
#include "toolkit/base/report.h"

namespace {

// --- the 3 x 3 filters -----------------------------------------------------------------------------

struct RankSettings {
    int32_t kind;
};

// Each command fixes Kind at compile time; the rank commands have no keys, so the values are
// ignored.
template <int32_t Kind>
tk_err fill_rank(const ProcessValue*, void* out)
{
    static_cast<RankSettings*>(out)->kind = Kind;
    return nullptr;
}

// DATA is the settings buffer that fill_rank wrote for this command.
tk_err apply_rank(Document* doc, int32_t index, View* view, const void* data)
{
    return rank_filter(doc, index, view, static_cast<const RankSettings*>(data)->kind);
}

// --- user filters ----------------------------------------------------------------------------------

const ProcessKey user_keys[] = {
    {.name = "name", .kind = PROCESS_TEXT, .default_note = "{FLTNAMENOTE}"},
    {},
};

// The named filter is copied whole into the step's settings, so the step holds its own kernel and
// not a pointer into the list; an unknown name fails with that name in the message.
tk_err fill_user(const ProcessValue* values, void* out)
{
    const UserFilter* filter = user_filter_find(values[0].text.c_str());
    if (!filter) return tk_make_error_text(0, "{FLTUNKNOWN}", values[0].text.c_str());
    *static_cast<UserFilter*>(out) = *filter;
    return nullptr;
}

tk_err apply_user(Document* doc, int32_t index, View* view, const void* data)
{
    return apply_user_filter(doc, index, view, static_cast<const UserFilter*>(data));
}

// --- noise ------------------------------------------------------------------------------------------

const ProcessKey noise_keys[] = {
    {.name = "amount", .kind = PROCESS_INTEGER, .default_note = "{FLTNOISEAMOUNT}", .minimum = 0, .maximum = 128},
    {.name = "white", .kind = PROCESS_FLAG, .default_value = "0"},
    {},
};

tk_err fill_noise(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<NoiseSettings*>(out);
    // An absent amount falls back to the amount the noise dialog remembers.
    settings->amount = values[0].present ? static_cast<int32_t>(values[0].integer) : noise_remembered()->amount;
    settings->white = static_cast<int32_t>(values[1].integer);
    return nullptr;
}

tk_err apply_noise_settings(Document* doc, int32_t index, View* view, const void* data)
{
    return apply_noise(doc, index, view, static_cast<const NoiseSettings*>(data));
}

// --- Expand and Equalise ----------------------------------------------------------------------------

struct LevelSettings {
    int32_t low, high;  // -1: the area's own lowest and highest level
    // Only fill_equalise sets this, and only apply_equalise reads it; fill_expand sets low and
    // high instead.
    int32_t bins;
    // A bit mask in the form channels_of builds.
    int32_t channels;
};

const ProcessKey expand_keys[] = {
    {.name = "low", .kind = PROCESS_INTEGER, .default_note = "{FLTLOWNOTE}", .minimum = 0, .maximum = 255},
    {.name = "high", .kind = PROCESS_INTEGER, .default_note = "{FLTHIGHNOTE}", .minimum = 0, .maximum = 255},
    {.name = "red", .kind = PROCESS_FLAG, .default_value = "1"},
    {.name = "green", .kind = PROCESS_FLAG, .default_value = "1"},
    {.name = "blue", .kind = PROCESS_FLAG, .default_value = "1"},
    {},
};

const ProcessKey equalise_keys[] = {
    {.name = "bins", .kind = PROCESS_INTEGER, .default_value = "256", .minimum = 2, .maximum = 256},
    {.name = "red", .kind = PROCESS_FLAG, .default_value = "1"},
    {.name = "green", .kind = PROCESS_FLAG, .default_value = "1"},
    {.name = "blue", .kind = PROCESS_FLAG, .default_value = "1"},
    {},
};

int32_t channels_of(const ProcessValue* flags)
{
    // The red, green and blue flags become bits 0, 1 and 2, so red and blue at 1 with green at 0
    // give 1 | 4 = 5, the layout HistogramSettings::channels describes.
    return static_cast<int32_t>(flags[0].integer | flags[1].integer << 1 | flags[2].integer << 2);
}

tk_err fill_expand(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<LevelSettings*>(out);
    // An absent marker is stored as -1, which apply_expand replaces with the work area's own
    // level.
    settings->low = values[0].present ? static_cast<int32_t>(values[0].integer) : -1;
    settings->high = values[1].present ? static_cast<int32_t>(values[1].integer) : -1;
    settings->channels = channels_of(values + 2);
    return nullptr;
}

tk_err fill_equalise(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<LevelSettings*>(out);
    settings->bins = static_cast<int32_t>(values[0].integer);
    settings->channels = channels_of(values + 1);
    return nullptr;
}

// The lowest and highest level of the channels in CHANNELS that the work area holds.
tk_err area_levels(Document* doc, int32_t index, View* view, int32_t channels, int32_t* out_low, int32_t* out_high)
{
    Image* image = doc->frames[index].state->image;
    PixelRect area;
    TK_TRY(colour_work_area(view, image, &area));
    // The counts live on the heap and are deleted on every path after this check, including a
    // failed histogram.
    auto* counts = new (std::nothrow) HistogramCounts;
    if (!counts) return tk_make_error(2);
    // With 256 bins, bin i holds level i of an 8-bit channel, so the bin indexes below are the
    // levels themselves.
    tk_err err = histogram_compute(image, area, 256, counts);
    *out_low = 255, *out_high = 0;
    for (int32_t c = 0; !err && c < 3; ++c) {
        if (!(channels & (1 << c))) continue;
        for (int32_t i = 0; i < 256; ++i) {
            if (!counts->count[c][i]) continue;
            *out_low = std::min(*out_low, i);
            *out_high = std::max(*out_high, i);
        }
    }
    delete counts;
    return err;
}

tk_err apply_expand(Document* doc, int32_t index, View* view, const void* data)
{
    // A missing document, a frame index out of range or a frame without state makes no edit and
    // reports no error.
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    const auto* settings = static_cast<const LevelSettings*>(data);
    int32_t low = settings->low, high = settings->high;
    // The area's levels are computed only when a marker is missing: a given low of 10 with high
    // absent and the area's highest level at 200 expands 10 .. 200.
    if (low < 0 || high < 0) {
        int32_t area_low = 0, area_high = 255;
        TK_TRY(area_levels(doc, index, view, settings->channels, &area_low, &area_high));
        if (low < 0) low = area_low;
        if (high < 0) high = area_high;
    }
    return histogram_expand(doc, index, view, low, high, settings->channels);
}

tk_err apply_equalise(Document* doc, int32_t index, View* view, const void* data)
{
    const auto* settings = static_cast<const LevelSettings*>(data);
    return histogram_equalise(doc, index, view, settings->bins, settings->channels);
}

// filters_init registers the commands in this order. Minimum and median take the two menu command
// numbers after VIEW_CMD_MAXIMUM, and equalise has neither a menu command nor a dialog.
const ProcessCommand commands[] = {
    {.name = "maximum", .summary = "{FLTDOMAX}", .settings_size = sizeof(RankSettings), .fill = fill_rank<RANK_MAXIMUM>,
     .apply = apply_rank, .menu_command = VIEW_CMD_MAXIMUM},
    {.name = "minimum", .summary = "{FLTDOMIN}", .settings_size = sizeof(RankSettings), .fill = fill_rank<RANK_MINIMUM>,
     .apply = apply_rank, .menu_command = VIEW_CMD_MAXIMUM + 1},
    {.name = "median", .summary = "{FLTDOMEDIAN}", .settings_size = sizeof(RankSettings), .fill = fill_rank<RANK_MEDIAN>,
     .apply = apply_rank, .menu_command = VIEW_CMD_MAXIMUM + 2},
    {.name = "average", .summary = "{FLTDOAVERAGE}", .settings_size = sizeof(RankSettings),
     .fill = fill_rank<RANK_AVERAGE>, .apply = apply_rank, .menu_command = VIEW_CMD_AVERAGE},
    {.name = "user", .summary = "{FLTDOUSER}", .keys = user_keys, .settings_size = sizeof(UserFilter),
     .fill = fill_user, .apply = apply_user, .menu_command = VIEW_CMD_USER_EDIT, .menu = open_user_filter_dialog},
    {.name = "addnoise", .summary = "{FLTDONOISE}", .keys = noise_keys, .settings_size = sizeof(NoiseSettings),
     .fill = fill_noise, .apply = apply_noise_settings, .menu_command = VIEW_CMD_NOISE, .menu = open_noise_dialog},
    {.name = "expand", .summary = "{FLTDOEXPAND}", .keys = expand_keys, .settings_size = sizeof(LevelSettings),
     .fill = fill_expand, .apply = apply_expand, .menu_command = VIEW_CMD_HISTOGRAM, .menu = open_histogram},
    {.name = "equalise", .summary = "{FLTDOEQUALISE}", .keys = equalise_keys, .settings_size = sizeof(LevelSettings),
     .fill = fill_equalise, .apply = apply_equalise},
};

}  // namespace

tk_err user_filter_menu_choose(Document* doc, int32_t index, View* view, int32_t n)
{
    // An index past the list, or no registered "user" command, runs nothing and returns no error.
    const UserFilter* filter = user_filter_at(n);
    const ProcessCommand* command = process_find("user");
    if (!filter || !command) return nullptr;
    ProcessStep step{};
    step.command = command;
    *reinterpret_cast<UserFilter*>(step.settings) = *filter;
    return process_run(&step, doc, index, view);
}

tk_err filters_init()
{
    // Registration stops at the first command that fails and returns its error, and Filters.txt is
    // then not read.
    for (const ProcessCommand& command : commands) TK_TRY(process_register(&command));
    // A broken filter in the file is reported and left out; the others are there to use.
    tk_report_error(user_filters_load(USER_FILTERS_FILE));
    // Problems from Filters.txt were reported above, so start-up succeeds whatever the file holds.
    return nullptr;
}
