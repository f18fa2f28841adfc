// The colour settings: the fore colour and strength that Tint, Filter, Add, Subtract and Reverse
// Filter use, the background colour and mask tint that geometric edits fill with, and the colour
// chooser's model. The "Palette" section of the configuration file.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// Values of ColourModel.
enum : int32_t { COLOUR_MODEL_RGB = 0, COLOUR_MODEL_HSV = 1, COLOUR_MODEL_CMYK = 2 };

struct ColourSettings {
    int32_t fore_red;    // ForeRed, ForeGreen, ForeBlue: 0..255
    int32_t fore_green;
    int32_t fore_blue;
    int32_t fore_tint;   // ForeTint: the fore strength, 0..255
    int32_t back_red;    // BackRed, BackGreen, BackBlue: 0..255
    int32_t back_green;
    int32_t back_blue;
    int32_t back_tint;   // BackTint
    int32_t mask_tint;   // MaskTint: grey level of mask fills, 0..255
    int32_t colour_model;  // ColourModel: COLOUR_MODEL_*
    int32_t brightness;  // Brightness: the chooser's HSV value, thousandths
};

extern ColourSettings colour_settings;

// The built-in values: black fore colour at full strength, white background at full strength,
// transparent mask fills, the RGB model, full brightness.
void colour_settings_set_defaults();
// Brings every value into its range (channels and tints 0..255, the model one of its names,
// brightness 0..1000): what a hand-edited file gives must not reach the operations unchecked.
void colour_settings_clamp();
// Registers the Palette section and clamps what the configuration file gave whenever it is read.
tk_err colour_settings_init();
