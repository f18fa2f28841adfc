// The main choices: the MAIN section of the configuration file, and reading the file at start-up.
#include "app/core/choices.h"

#include <algorithm>
#include <string>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/longproc.h"
#include "app/image/image.h"
#include "app/image/memory.h"
#include "app/image/tempfile.h"
#include "app/install/install.h"
#include "toolkit/events/broadcast.h"

namespace {

// Fields not set below stay 0, so the grey weights start at 0 and choices_clamp turns them into
// 299, 587 and 114.
constexpr Choices default_choices()
{
    Choices defaults{};
    // 134217728 bytes is 128 MiB. choices_init_from passes it to the memory module and stores back
    // the limit that module arrives at.
    defaults.max_memory = 134217728;
    defaults.default_width = 595276;  // A4
    defaults.default_height = 841890;
    defaults.default_x_res = 90;
    defaults.default_y_res = 90;
    defaults.default_units = UNITS_PX;
    defaults.filter = FILTER_NEAREST;
    defaults.long_process = LP_HOURGLASS;
    defaults.chunk_size = 32768;
    defaults.tools_x = -150;
    defaults.info_y = 200;
    return defaults;
}

// Each list ends with a null name, which stops the name search in config.cpp. cfg_write fails for
// any value whose name is missing here.
const CfgEnum units_names[] = {{"px", UNITS_PX}, {"mm", UNITS_MM}, {"in", UNITS_IN}, {"pt", UNITS_PT}, {nullptr, 0}};
const CfgEnum filter_names[] = {{"Nearest", FILTER_NEAREST},
                                {"Linear", FILTER_LINEAR},
                                {"Cubic", FILTER_CUBIC},
                                {"Lanczos", FILTER_LANCZOS},
                                {nullptr, 0}};
const CfgEnum long_process_names[] = {
    {"Hourglass", LP_HOURGLASS}, {"Fast", LP_FAST}, {"Multitask", LP_MULTITASK}, {nullptr, 0}};

// Each entry binds a file key to a field of the global choices. max_memory is int64_t, so its
// cfg_int overload makes an 8-byte key. cfg_write_text writes the keys in this order.
const CfgKey main_keys[] = {
    cfg_int("MaxMemory", &choices.max_memory),
    cfg_int("DefaultRulers", &choices.default_rulers),
    cfg_int("DefaultInfo", &choices.default_info),
    cfg_int("DefaultPrint", &choices.default_print),
    cfg_int("DefaultTools", &choices.default_tools),
    cfg_int("DefaultDither", &choices.default_dither),
    cfg_int("DefaultWidth", &choices.default_width),
    cfg_int("DefaultHeight", &choices.default_height),
    cfg_int("DefaultXRes", &choices.default_x_res),
    cfg_int("DefaultYRes", &choices.default_y_res),
    cfg_enum("DefaultUnits", &choices.default_units, units_names),
    cfg_enum("Filter", &choices.filter, filter_names),
    cfg_int("RedWeight", &choices.red_weight),
    cfg_int("GreenWeight", &choices.green_weight),
    cfg_int("BlueWeight", &choices.blue_weight),
    cfg_enum("LongProcess", &choices.long_process, long_process_names),
    cfg_int("LongBeep", &choices.long_beep),
    cfg_int("FSISimple", &choices.fsi_simple),
    cfg_int("FSIZigZag", &choices.fsi_zigzag),
    cfg_int("UndoSteps", &choices.undo_steps),
    cfg_int("Overhead", &choices.overhead),
    cfg_int("ChunkSize", &choices.chunk_size),
    cfg_int("PollCount", &choices.poll_count),
    cfg_string("ScrapPath", choices.scrap_path, CHOICES_PATH_SIZE),
    cfg_int("WindowX0", &choices.window_x0),
    cfg_int("WindowX1", &choices.window_x1),
    cfg_int("WindowY0", &choices.window_y0),
    cfg_int("WindowY1", &choices.window_y1),
    cfg_int("ToolsX", &choices.tools_x),
    cfg_int("ToolsY", &choices.tools_y),
    cfg_int("InfoX", &choices.info_x),
    cfg_int("InfoY", &choices.info_y),
    cfg_end(),
};

// Its next and table fields stay null until cfg_register links it in. Registering it again changes
// nothing, so choices_register may run more than once.
CfgSection main_section = {"MAIN", nullptr, nullptr};

}  // namespace

Choices choices = default_choices();

void choices_set_defaults() { choices = default_choices(); }

void choices_register() { cfg_register(main_keys, &main_section); }

namespace {

// A value read for an enumeration or option that is none of its values becomes its first value.
void within(int32_t* value, int32_t low, int32_t high)
{
    if (*value < low || *value > high) *value = low;
}

void positive_or(int32_t* value, int32_t fallback)
{
    if (*value <= 0) *value = fallback;
}

}  // namespace

void choices_clamp()
{
    const Choices defaults = default_choices();
    // Any non-zero value becomes 1, so a file value of 5 or -1 is kept as 1.
    for (int32_t* option : {&choices.default_rulers, &choices.default_info, &choices.default_print,
                            &choices.default_tools, &choices.default_dither, &choices.long_beep,
                            &choices.fsi_simple, &choices.fsi_zigzag})
        *option = *option != 0;
    // Zero and negative values fall back to the built-in ones, so a DefaultWidth of 0 becomes
    // 595276.
    positive_or(&choices.default_width, defaults.default_width);
    positive_or(&choices.default_height, defaults.default_height);
    positive_or(&choices.default_x_res, defaults.default_x_res);
    positive_or(&choices.default_y_res, defaults.default_y_res);
    // The bounds are each list's first and last values, so a value added past the last one must
    // also move the bound here.
    within(&choices.default_units, UNITS_PX, UNITS_PT);
    within(&choices.filter, FILTER_NEAREST, FILTER_LANCZOS);
    within(&choices.long_process, LP_HOURGLASS, LP_MULTITASK);
    // Grey scales divide by the sum of the weights.
    if (int64_t{choices.red_weight} + choices.green_weight + choices.blue_weight <= 0) {
        // Weights of -1, 0 and 0 add up to -1, so all three are replaced together. The sum is
        // taken in 64 bits, so weights of 2147483647, 2147483647 and 0 count as positive instead
        // of wrapping round to -2.
        choices.red_weight = CHOICES_RED_WEIGHT;
        choices.green_weight = CHOICES_GREEN_WEIGHT;
        choices.blue_weight = CHOICES_BLUE_WEIGHT;
    }
    // A file value of -3 becomes 0, and 5000 becomes 999.
    choices.undo_steps = std::clamp(choices.undo_steps, 0, CHOICES_MOST_UNDO_STEPS);
    // A reserve of 0 is allowed, unlike the band size, which must be above 0.
    if (choices.overhead < 0) choices.overhead = 0;
    positive_or(&choices.chunk_size, defaults.chunk_size);
}

tk_err choices_apply()
{
    image_set_chunk_size(choices.chunk_size);
    mem_set_overhead(choices.overhead);
    lp_set_style(choices.long_process);
    lp_set_beep(choices.long_beep != 0);
    return temp_set_scrap_path(choices.scrap_path);
}

// Registering comes before cfg_read so that the file's lines can match the section. Clamping comes
// before the broadcast so that listeners see checked values. A file that cannot be opened returns
// at cfg_read, before any clamping.
tk_err choices_init_from(const char* path)
{
    choices_register();
    TK_TRY(cfg_read(path));
    choices_clamp();
    TK_TRY(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0));
    TK_TRY(choices_apply());
    mem_set_max_memory(choices.max_memory);
    TK_TRY(mem_limit_from_choices());
    // The memory module may settle on a limit other than the one requested, so MaxMemory is made
    // to match it.
    choices.max_memory = mem_max_memory();
    return nullptr;
}

tk_err choices_init()
{
    // A user who has not run the program before gets their own copy of the shipped data first;
    // without any, the error names the folder where they were looked for.
    std::string missing;
    TK_TRY(install_first_run(&missing));
    // An empty result reads the usual file; otherwise config.txt in the reported folder is read.
    // The temporary string built for that path lives until choices_init_from returns.
    return choices_init_from(missing.empty() ? CHOICES_FILE : (missing + "/config.txt").c_str());
}
