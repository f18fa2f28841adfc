// Sprites of the UI sprite area for abx gadgets.
#include "toolkit/abx_internal.h"

bool tk_abx_sprite_size(const char*, int32_t*, int32_t*) { return false; }

void tk_abx_sprite_plot(os_dc, const char*, int32_t, int32_t, bool) {}
