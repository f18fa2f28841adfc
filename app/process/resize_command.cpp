// Resizing as a processing command (Edit > Resize..., qxconvert --do resize), the Resize section
// of the configuration, and their start-up.
#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/config.h"
#include "app/process/command.h"
#include "app/process/resize.h"
#include "app/views/view_menu.h"
#include "toolkit/events/handlers.h"

namespace {

// What the command line gives: sizes in pixels, a percentage or resolutions, and the filter.
struct ResizeStep {
    // One of the MODE_* values, chosen by resize_fill from which group of keys was given;
    // settings_for treats any value other than percent or resolution as pixels.
    int32_t mode;    // MODE_*
    int32_t width;   // pixels, 0 when not given
    int32_t height;
    int32_t percent;
    int32_t x_res;   // dpi, 0 when not given
    int32_t y_res;
    // 1 makes the missing member of a pair follow the given one in proportion, 0 keeps the image's
    // own value.
    int32_t aspect;
    int32_t filter;  // FILTER_*, or RESIZE_FILTER_CONFIGURED
};

enum : int32_t { MODE_PIXELS = 1, MODE_PERCENT = 2, MODE_RESOLUTION = 3 };

const char* const filter_names[] = {"nearest", "linear", "cubic", "lanczos", nullptr};

// These index both resize_keys and the values array that resize_fill receives, so their order has
// to match the table below.
enum { KEY_WIDTH, KEY_HEIGHT, KEY_PERCENT, KEY_XRES, KEY_YRES, KEY_FILTER, KEY_ASPECT };

// Used as every integer key's maximum, so the cast to int32_t in value_of cannot overflow.
constexpr double most = 2147483647;

const ProcessKey resize_keys[] = {
    {.name = "width", .kind = PROCESS_INTEGER, .default_note = "{DORSZKEEP}", .minimum = 1, .maximum = most},
    {.name = "height", .kind = PROCESS_INTEGER, .default_note = "{DORSZKEEP}", .minimum = 1, .maximum = most},
    {.name = "percent", .kind = PROCESS_INTEGER, .default_note = "{DORSZNONE}", .minimum = 1, .maximum = most},
    {.name = "xres", .kind = PROCESS_INTEGER, .default_note = "{DORSZKEEP}", .minimum = 1, .maximum = most},
    {.name = "yres", .kind = PROCESS_INTEGER, .default_note = "{DORSZKEEP}", .minimum = 1, .maximum = most},
    {.name = "filter", .kind = PROCESS_CHOICE, .default_note = "{DORSZFILTER}", .names = filter_names},
    {.name = "aspect", .kind = PROCESS_FLAG, .default_note = "{DORSZASPECT}"},
    {},
};

// A key that was not given reads as 0, which the ResizeStep fields take to mean "not given".
int32_t value_of(const ProcessValue& value) { return value.present ? static_cast<int32_t>(value.integer) : 0; }

tk_err resize_fill(const ProcessValue* values, void* out)
{
    auto* step = static_cast<ResizeStep*>(out);
    const bool by_pixels = values[KEY_WIDTH].present || values[KEY_HEIGHT].present;
    const bool by_percent = values[KEY_PERCENT].present;
    const bool by_resolution = values[KEY_XRES].present || values[KEY_YRES].present;
    // The bools add as 0 or 1, so width=200 with percent=50 counts 2 and is refused.
    if (by_pixels + by_percent + by_resolution > 1)
        return tk_make_error_text(0, "{RSZMIX}");
    // Refusing the empty case means mode below is always one of the three groups.
    if (!by_pixels && !by_percent && !by_resolution) return tk_make_error_text(0, "{RSZNONE}");
    step->mode = by_pixels ? MODE_PIXELS : by_percent ? MODE_PERCENT : MODE_RESOLUTION;
    step->width = value_of(values[KEY_WIDTH]);
    step->height = value_of(values[KEY_HEIGHT]);
    step->percent = value_of(values[KEY_PERCENT]);
    step->x_res = value_of(values[KEY_XRES]);
    step->y_res = value_of(values[KEY_YRES]);
    // Given one of a pair, the other follows it unless aspect=0 says to keep it.
    const bool one_of_pair = by_pixels ? (step->width == 0) != (step->height == 0)
                                       : by_resolution && (step->x_res == 0) != (step->y_res == 0);
    // An explicit aspect wins; otherwise it is on only when exactly one of the pair was given,
    // e.g. width=800 alone gives 1, while both sizes or a percentage give 0.
    step->aspect = values[KEY_ASPECT].present ? value_of(values[KEY_ASPECT]) : one_of_pair;
    // Without filter= the resize uses whichever filter the configuration holds.
    step->filter = values[KEY_FILTER].present ? value_of(values[KEY_FILTER]) : RESIZE_FILTER_CONFIGURED;
    return nullptr;
}

// The settings for the frame's image, lengths in pixels.
tk_err settings_for(const ResizeStep* step, const Image* image, ResizeSettings* settings)
{
    *settings = ResizeSettings{};
    settings->lock_aspect = step->aspect;
    switch (step->mode) {
    case MODE_PERCENT:
        settings->percent = 1;
        // One percentage scales both axes, e.g. percent=50 stores 50 and 50.
        settings->new_width = settings->new_height = step->percent;
        // Locking is cleared because both axes already carry the same percentage.
        settings->lock_aspect = 0;
        return nullptr;
    case MODE_RESOLUTION: {
        settings->by_resolution = 1;
        settings->old_x_res = image->x_res;
        settings->old_y_res = image->y_res;
        // Checked before any division, since follow divides by the old resolution.
        if (image->x_res < 1 || image->y_res < 1) return tk_make_error_text(0, "{RSZRES}");
        int32_t x_res = step->x_res;
        int32_t y_res = step->y_res;
        // The resolution not given keeps its own, or follows the other in proportion.
        auto follow = [&](int32_t given, int32_t given_old, int32_t old) -> int32_t {
            if (!step->aspect) return old;
            // Rounds to nearest: an image at 300 by 200 dpi given yres=100 gives x (300*100 + 100)
            // / 200 = 150.
            const int64_t value = (int64_t{old} * given + given_old / 2) / given_old;
            return static_cast<int32_t>(value < 1 ? 1 : value > INT32_MAX ? INT32_MAX : value);
        };
        // Keys are at least 1 when given and one of the pair is present, so at most one of these
        // two lines fills a missing value.
        if (x_res == 0) x_res = follow(y_res, image->y_res, image->x_res);
        if (y_res == 0) y_res = follow(x_res, image->x_res, image->y_res);
        settings->new_x_res = x_res;
        settings->new_y_res = y_res;
        return nullptr;
    }
    default:
        // Pixel mode: a width or height of 0 is passed on as not given.
        settings->old_width = image->width;
        settings->old_height = image->height;
        settings->new_width = step->width;
        settings->new_height = step->height;
        return nullptr;
    }
}

tk_err resize_apply_step(Document* doc, int32_t index, View* view, const void* out)
{
    // A missing document, an index out of range or a frame with no state is skipped without an
    // error.
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    const auto* step = static_cast<const ResizeStep*>(out);
    ResizeSettings settings;
    // A failure in working out the settings, such as a missing resolution, stops the step before
    // any pixels change.
    TK_TRY(settings_for(step, doc->frames[index].state->image, &settings));
    return resize_apply(doc, index, view, &settings, step->filter);
}

// Binds the key table, the parser and the per-frame step under the name "resize", with Edit >
// Resize opening the dialog.
const ProcessCommand resize_command = {
    .name = "resize",
    .summary = "{RSZDO}",
    .keys = resize_keys,
    .settings_size = sizeof(ResizeStep),
    .fill = resize_fill,
    .apply = resize_apply_step,
    .menu_command = VIEW_CMD_RESIZE,
    .menu = open_resize_dialog,
};

// The remembered settings of Edit > Resize.
const CfgKey resize_config_keys[] = {
    cfg_int("Resize", &resize_remembered()->by_resolution),
    cfg_int("ResizeBy", &resize_remembered()->percent),
    cfg_int("Width", &resize_remembered()->new_width),
    cfg_int("Height", &resize_remembered()->new_height),
    cfg_int("XRes", &resize_remembered()->new_x_res),
    cfg_int("YRes", &resize_remembered()->new_y_res),
    cfg_int("Aspect", &resize_remembered()->lock_aspect),
    cfg_end(),
};
CfgSection resize_section = {"Resize", nullptr, nullptr};

// What the file gave, brought into what the dialog can show: the switches 0 or 1, sizes and
// resolutions above 0 (a size of 0 or below would be refused at every OK).
tk_err choices_loaded(int32_t, void*, void*, intptr_t)
{
    // Values read from the file may be anything; the dialog expects the switches to be exactly 0
    // or 1.
    ResizeSettings* settings = resize_remembered();
    settings->by_resolution = settings->by_resolution != 0;
    settings->percent = settings->percent != 0;
    settings->lock_aspect = settings->lock_aspect != 0;
    // A stored size below 1 falls back to 100.
    if (settings->new_width < 1) settings->new_width = 100;
    if (settings->new_height < 1) settings->new_height = 100;
    if (settings->new_x_res < 1) settings->new_x_res = 0;
    if (settings->new_y_res < 1) settings->new_y_res = 0;
    return nullptr;
}

}  // namespace

tk_err resize_init()
{
    // The config keys point into resize_remembered(), so loading the section writes straight into
    // the dialog's remembered settings.
    cfg_register(resize_config_keys, &resize_section);
    TK_TRY(process_register(&resize_command));
    // After the choices are loaded, choices_loaded tidies what those keys wrote.
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, choices_loaded);
}
