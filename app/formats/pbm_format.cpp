// The portable bitmap family: its record, configuration section, loading and saving.
#include <cstring>
#include <strings.h>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/formats/assoc.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/pbm.h"
#include "app/formats/save.h"
#include "toolkit/events/handlers.h"

// Starts at the defaults; values from the configuration section replace these, and
// pbm_choices_loaded then keeps them in range.
PbmSettings pbm_settings = PBM_DEFAULTS;
int32_t pbm_association_mask = 0;

namespace {

// Large enough that a whole row of a wide pixel map moves in one transfer.
constexpr int64_t stream_buffer = 1 << 20;
// Upper bound for the default resolutions; values beyond it fall back to the defaults.
constexpr int32_t highest_res = 100000;

// Only query 1 is answered with the association mask; every other query gets 0.
int32_t pbm_associations(int32_t what) { return what == 1 ? pbm_association_mask : 0; }

// Takes the length of the whole stream so that pbm_read can check the header's size against it
// before allocating.
tk_err read_file(tk_stream* stream, FrameState** out_state, InfoText* out_info)
{
    int64_t length = 0;
    TK_TRY(tk_stream_length(stream, &length));
    return pbm_read(stream, length, pbm_settings, out_state, out_info);
}

// The extra arguments are not used: each load reads one frame through fmt_load_single, with this
// file's reader.
tk_err pbm_load(const char* path, int32_t, View*, int32_t)
{
    return fmt_load_single(path, stream_buffer, "PBM", read_file);
}

// A name ending in ".pam" asks for a PAM file.
bool names_pam(const char* path)
{
    if (!path) return false;
    size_t length = std::strlen(path);
    // Compares the last four characters ignoring case, so "a.PAM" matches, while a three-character
    // name such as "pam" does not.
    return length >= 4 && strcasecmp(path + length - 4, ".pam") == 0;
}

tk_err pbm_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // The save target's path, when there is one, decides PAM over the path being written.
    const bool pam = names_pam(save_target_path() ? save_target_path() : path);
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) {
        // pbm_write runs inside tk_no_throw, so an exception thrown while writing comes back as an
        // error.
        return tk_no_throw([&] { return pbm_write(stream, state->image, state->mask, pbm_settings.rawbits != 0, pam); });
    });
}

// Bit n of pbm_association_mask stands for the nth name in the extensions list, for example bit 5
// for "pam".
const FileFormat pbm_format = {
    .file_type = 0x69E,
    .load = pbm_load,
    .short_name_token = "{PBM}",
    .long_name_token = "{PBM}",
    .save = pbm_save,
    .associations = pbm_associations,
    .extensions = "pbm\0" "69e\0" "pgm\0" "ppm\0" "pnm\0" "pam\0",
    .filter_text = "Portable Bitmap (*.pbm)",
};

const CfgKey pbm_keys[] = {
    cfg_int("Rawbits", &pbm_settings.rawbits),
    cfg_int("DefaultXRes", &pbm_settings.default_x_res),
    cfg_int("DefaultYRes", &pbm_settings.default_y_res),
    cfg_end(),
};
CfgSection pbm_section = {"PBM", nullptr, nullptr};

// Runs after the choices are loaded. It turns any nonzero Rawbits into 1, and resets a resolution
// below 1 or above 100000 to its default; for example, DefaultXRes 0 becomes 90.
tk_err pbm_choices_loaded(int32_t, void*, void*, intptr_t)
{
    pbm_association_mask = assoc_read(&pbm_format);
    // Only what the options pane could have given.
    pbm_settings.rawbits = pbm_settings.rawbits != 0;
    if (pbm_settings.default_x_res < 1 || pbm_settings.default_x_res > highest_res)
        pbm_settings.default_x_res = PBM_DEFAULTS.default_x_res;
    if (pbm_settings.default_y_res < 1 || pbm_settings.default_y_res > highest_res)
        pbm_settings.default_y_res = PBM_DEFAULTS.default_y_res;
    return nullptr;
}

}  // namespace

// The format is registered first; a failure there stops start-up before the section and the
// handler are registered.
tk_err pbm_init()
{
    TK_TRY(register_format(&pbm_format));
    cfg_register(pbm_keys, &pbm_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, pbm_choices_loaded);
}
