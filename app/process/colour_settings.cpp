// The Palette section of the configuration file: fore and background colours, mask tint, the
// colour chooser's model and brightness.
#include "app/process/colour_settings.h"

#include <algorithm>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "toolkit/events/handlers.h"

namespace {

// Used by both the global's initialiser and colour_settings_set_defaults, so the two always agree.
constexpr ColourSettings built_in = {.fore_red = 0, .fore_green = 0, .fore_blue = 0, .fore_tint = 255,
                                     .back_red = 255, .back_green = 255, .back_blue = 255, .back_tint = 255,
                                     .mask_tint = 0, .colour_model = COLOUR_MODEL_RGB, .brightness = 1000};

// The names ColourModel is written with in the file; the null entry ends the table.
const CfgEnum model_names[] = {{"RGB", COLOUR_MODEL_RGB}, {"HSV", COLOUR_MODEL_HSV}, {"CMYK", COLOUR_MODEL_CMYK}, {nullptr, 0}};

// Each key points at a field of the global, so reading the Palette section writes straight into
// colour_settings, out-of-range values included.
const CfgKey palette_keys[] = {
    cfg_int("ForeRed", &colour_settings.fore_red),
    cfg_int("ForeGreen", &colour_settings.fore_green),
    cfg_int("ForeBlue", &colour_settings.fore_blue),
    cfg_int("ForeTint", &colour_settings.fore_tint),
    cfg_int("BackRed", &colour_settings.back_red),
    cfg_int("BackGreen", &colour_settings.back_green),
    cfg_int("BackBlue", &colour_settings.back_blue),
    cfg_int("BackTint", &colour_settings.back_tint),
    cfg_int("MaskTint", &colour_settings.mask_tint),
    cfg_enum("ColourModel", &colour_settings.colour_model, model_names),
    cfg_int("Brightness", &colour_settings.brightness),
    cfg_end(),
};

CfgSection palette_section = {"Palette", nullptr, nullptr};

// Runs on APPMSG_CHOICES_LOADED, after the file has filled the fields, so whatever was read is
// brought into range before use.
tk_err choices_loaded(int32_t, void*, void*, intptr_t)
{
    colour_settings_clamp();
    return nullptr;
}

}  // namespace

ColourSettings colour_settings = built_in;

void colour_settings_set_defaults() { colour_settings = built_in; }

void colour_settings_clamp()
{
    ColourSettings& s = colour_settings;
    // All nine 8-bit fields in one pass; colour_model and brightness have other ranges and follow.
    for (int32_t* value : {&s.fore_red, &s.fore_green, &s.fore_blue, &s.fore_tint, &s.back_red, &s.back_green,
                           &s.back_blue, &s.back_tint, &s.mask_tint})
        *value = std::clamp(*value, 0, 255);
    // An unknown model number falls back to RGB, not to the nearest model.
    if (s.colour_model < COLOUR_MODEL_RGB || s.colour_model > COLOUR_MODEL_CMYK) s.colour_model = COLOUR_MODEL_RGB;
    s.brightness = std::clamp(s.brightness, 0, 1000);
}

tk_err colour_settings_init()
{
    cfg_register(palette_keys, &palette_section);
    // The keys are registered first; the result of registering the message handler is what the
    // caller receives.
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, choices_loaded);
}
