// The colour chooser's models in thousandths: red, green and blue; hue, saturation and value; cyan,
// magenta, yellow and black. And 8-bit channels to thousandths and back.
#pragma once
#include <cstdint>

// Thousandths of an 8-bit channel, (value * 1000 + 127) / 255; and back, (thousandths * 255 + 500)
// / 1000. Corners (0 and 255) go both ways exactly.
int32_t thousandths_of_channel(int32_t value);
int32_t channel_of_thousandths(int32_t thousandths);

// RGB (each 0..1000) to hue (0..1000, a turn from red through green at 333 and blue at 666),
// saturation and value (0..1000).
void rgb_to_hsv(const int32_t rgb[3], int32_t out_hsv[3]);
void hsv_to_rgb(const int32_t hsv[3], int32_t out_rgb[3]);
// RGB to cyan, magenta, yellow and black with the black taken out of the other three; and back.
void rgb_to_cmyk(const int32_t rgb[3], int32_t out_cmyk[4]);
void cmyk_to_rgb(const int32_t cmyk[4], int32_t out_rgb[3]);
