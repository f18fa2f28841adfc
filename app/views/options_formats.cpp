// The Sprite and BMP options dialogs: their gadgets and the settings they edit.
#include "app/core/appmsg.h"
#include "app/formats/bmp.h"
#include "app/formats/sprite.h"
#include "app/views/options_dialog.h"
#include "toolkit/dialogs/gadgets.h"

namespace {

// Application error "Bad input value".
constexpr int32_t bad_value = 259;

// Reads an integer gadget that must lie in [LOW, HIGH]; the gadget gets the focus when it does not.
tk_err read_int(os_hwnd window, int32_t gadget, int32_t low, int32_t high, int32_t* out_value)
{
    int32_t value = 0;
    tk_err err = tk_gadget_int(window, gadget, &value);
    if (!err && (value < low || value > high)) err = tk_make_error(bad_value);
    if (err) {
        tk_select_all(window, gadget);
        return err;
    }
    *out_value = value;
    return nullptr;
}

// --- Sprite ---------------------------------------------------------------------------------

// The mode number fields under "1 bpp" ... "8 bpp": square pixels, then rectangular ones.
constexpr int32_t square_fields[4] = {6, 11, 12, 13};
constexpr int32_t rect_fields[4] = {14, 15, 16, 17};
constexpr int32_t deep_check = 18;
constexpr int32_t new_format_check = 19;
// Old mode numbers: the screen modes of the mode table.
constexpr int32_t highest_mode = 127;

tk_err sprite_fill(os_hwnd window)
{
    for (int i = 0; i < 4; ++i) {
        TK_TRY(tk_set_gadget_textf(window, square_fields[i], "%d", sprite_settings.square_modes[i]));
        TK_TRY(tk_set_gadget_textf(window, rect_fields[i], "%d", sprite_settings.rect_modes[i]));
    }
    TK_TRY(tk_set_gadget_check(window, deep_check, sprite_settings.deep_sprites != 0));
    return tk_set_gadget_check(window, new_format_check, sprite_settings.new_format != 0);
}

tk_err sprite_apply(os_hwnd window)
{
    SpriteSettings settings = sprite_settings;
    for (int i = 0; i < 4; ++i) {
        TK_TRY(read_int(window, square_fields[i], 0, highest_mode, &settings.square_modes[i]));
        TK_TRY(read_int(window, rect_fields[i], 0, highest_mode, &settings.rect_modes[i]));
    }
    bool on = false;
    TK_TRY(tk_gadget_checked(window, deep_check, &on));
    settings.deep_sprites = on;
    TK_TRY(tk_gadget_checked(window, new_format_check, &on));
    settings.new_format = on;
    sprite_settings = settings;
    return nullptr;
}

const OptionsKind sprite_kind = {TPL_SPRITE, 0xFF9, sprite_fill, sprite_apply};

// --- BMP ------------------------------------------------------------------------------------

constexpr int32_t os2_check = 3;
constexpr int32_t x_res_field = 5;
constexpr int32_t y_res_field = 7;
// Resolutions a bitmap file can state (pixels per metre in 32 bits stay far beyond this).
constexpr int32_t highest_res = 100000;

tk_err bmp_fill(os_hwnd window)
{
    TK_TRY(tk_set_gadget_check(window, os2_check, bmp_settings.os2 != 0));
    TK_TRY(tk_set_gadget_textf(window, x_res_field, "%d", bmp_settings.default_x_res));
    return tk_set_gadget_textf(window, y_res_field, "%d", bmp_settings.default_y_res);
}

tk_err bmp_apply(os_hwnd window)
{
    BmpSettings settings = bmp_settings;
    bool on = false;
    TK_TRY(tk_gadget_checked(window, os2_check, &on));
    settings.os2 = on;
    TK_TRY(read_int(window, x_res_field, 1, highest_res, &settings.default_x_res));
    TK_TRY(read_int(window, y_res_field, 1, highest_res, &settings.default_y_res));
    bmp_settings = settings;
    return nullptr;
}

const OptionsKind bmp_kind = {TPL_BMP, 0x69C, bmp_fill, bmp_apply};

}  // namespace

tk_err options_sprite_open(os_hwnd parent, int32_t* associations)
{
    return options_dialog_open(&sprite_kind, parent, associations);
}

tk_err options_bmp_open(os_hwnd parent, int32_t* associations)
{
    return options_dialog_open(&bmp_kind, parent, associations);
}
