// Fuzzes dimension expressions: whatever the text, parsing ends with an error or a value whose
// denominator is positive, never reads past the text, and a length that parses formats in every
// unit and reads back within a hundredth of that unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/core/dimension.h"
#include "toolkit/base/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // The first byte picks the box's unit and the resolution; the rest is the text.
    const int32_t axis_unit = static_cast<int32_t>(data[0] % (DIM_UNIT_COUNT + 1)) - 1;
    const int32_t resolution = static_cast<int32_t>(data[1]) * 5;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    DimValue value{};
    if (dim_parse(text.c_str(), &value, axis_unit, resolution)) return 0;
    if (value.denominator <= 0) std::abort();
    int32_t millipoints = 0;
    if (value.kind != DIM_KIND_LENGTH || dim_parse_length(text.c_str(), &millipoints, axis_unit, resolution)) return 0;
    for (int32_t unit = 0; unit < DIM_UNIT_COUNT; ++unit) {
        char shown[48];
        dim_format(millipoints, unit, resolution, shown, sizeof shown);
        if (unit == DIM_PX && resolution <= 0) continue;
        int32_t back = 0;
        if (dim_parse_length(shown, &back, unit, resolution)) std::abort();
        int64_t per_unit = 0, per_unit_den = 1;
        dim_unit_scale(unit, resolution, &per_unit, &per_unit_den);
        const int64_t slack = per_unit / per_unit_den / 100 + 2;
        if (std::llabs(int64_t{back} - millipoints) > slack) std::abort();
    }
    return 0;
}
