// Sprites of the UI sprite area for abx gadgets.
#include "toolkit/dialogs/abx_internal.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/plot.h"
#include "toolkit/graphics/sprites.h"

namespace {

const tk_sprite_header* find(const char* name) { return tk_sprite_find(tk_ui_sprites(), name); }

}  // namespace

bool tk_abx_sprite_size(const char* name, int32_t* out_width, int32_t* out_height)
{
    const tk_sprite_header* sprite = find(name);
    return sprite && tk_sprite_size(sprite, out_width, out_height);
}

void tk_abx_sprite_plot(os_dc dc, const char* name, int32_t x, int32_t y, bool greyed)
{
    const tk_sprite_header* sprite = find(name);
    int32_t width = 0, height = 0;
    if (!sprite || !tk_sprite_size(sprite, &width, &height)) return;
    // The plotters place a sprite by its bottom row.
    const int32_t bottom = y + height - 1;
    if (greyed) {
        tk_sprite_plot_shaded(sprite, dc, x, bottom);
        return;
    }
    // Plotting goes to the current graphics context: one on this device for the moment.
    tk_gc* previous = tk_gc_current();
    tk_gc* gc = tk_gc_create();
    if (!gc) return;
    gc->dc = dc;
    tk_gc_select(gc);
    tk_sprite_plot(tk_ui_sprites(), tk_sprite_at(sprite), x, bottom);
    tk_gc_free(gc);
    tk_gc_select(previous);
}
