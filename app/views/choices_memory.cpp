// The Memory pane of the Choices: Max RAM in K with its arrows and bar, the memory in use and the
// scrap file's size read before every poll, and the folder of the temporary files with its chooser.
// Accepting it applies the new limit at once.
#include <algorithm>
#include <cstring>

#include "app/core/appmsg.h"
#include "app/core/fields.h"
#include "app/image/memory.h"
#include "app/image/tempfile.h"
#include "app/views/choices_internal.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/handlers.h"
#include "toolkit/files/system.h"

namespace {

constexpr int32_t max_ram_field = 3, max_ram_down = 4, max_ram_up = 5, max_ram_track = 6, ram_track = 8;
constexpr int32_t disc_track = 10, scrap_field = 11, browse_button = 12;
constexpr int32_t max_ram_bar = 14, ram_bar = 15, disc_bar = 16;
// The arrows step Max RAM by 128 M; the Disc bar is drawn against 100 M.
constexpr int32_t max_ram_step = 131072;
constexpr int32_t disc_scale_k = 102400;

int32_t max_ram_k = 0;
int32_t ram_k = 0;
int32_t disc_k = 0;
tk_pane* live = nullptr;  // the dialogue whose figures are kept up to date

int32_t k_of(int64_t bytes) { return static_cast<int32_t>(std::clamp<int64_t>(bytes / 1024, 0, INT32_MAX)); }

tk_err parse_k(int32_t* value, const char* text) { return field_int(value, text, 0, INT32_MAX); }

tk_bound_gadget gadgets[] = {
    {.gadget = max_ram_field, .variable = &max_ram_k, .kind = TK_BG_TEXT, .flags = TK_BG_ARROW_KEYS, .parse = parse_k,
     .format = tk_bound_format_int},
    {.gadget = max_ram_down, .variable = &max_ram_k, .kind = TK_BG_DOWN, .value = max_ram_step, .min = 0},
    {.gadget = max_ram_up, .variable = &max_ram_k, .kind = TK_BG_UP, .value = max_ram_step, .min = 0},
    {.gadget = max_ram_bar, .variable = &max_ram_k, .kind = TK_BG_SLIDER_ON_TRACK, .value = max_ram_track, .min = 0},
    {.gadget = max_ram_track, .kind = TK_BG_TRACK, .value = max_ram_bar},
    {.gadget = 7, .variable = &ram_k, .kind = TK_BG_DISPLAY, .format = tk_bound_format_int},
    {.gadget = ram_bar, .variable = &ram_k, .kind = TK_BG_SLIDER_ON_TRACK, .flags = TK_BG_READ_ONLY, .value = ram_track},
    {.gadget = 9, .variable = &disc_k, .kind = TK_BG_DISPLAY, .format = tk_bound_format_int},
    {.gadget = disc_bar, .variable = &disc_k, .kind = TK_BG_SLIDER_ON_TRACK, .flags = TK_BG_READ_ONLY,
     .value = disc_track, .max = disc_scale_k},
    {},
};

// Before every poll: the figures that changed in K are shown again.
tk_err read_figures(void*)
{
    if (!live) return nullptr;
    int64_t used = 0, free = 0;
    mem_scrap_stats(&used, &free);
    const int32_t ram = k_of(mem_in_use());
    const int32_t disc = k_of(used);
    if (ram != ram_k) {
        ram_k = ram;
        TK_TRY(tk_refresh_bound(&ram_k, live));
    }
    if (disc != disc_k) {
        disc_k = disc;
        TK_TRY(tk_refresh_bound(&disc_k, live));
    }
    return nullptr;
}

tk_err memory_click(os_hwnd window, tk_pane*, const tk_mouse* mouse)
{
    if (mouse->gadget != browse_button) return nullptr;
    char path[CHOICES_PATH_SIZE] = "";
    TK_TRY(tk_gadget_text_into(window, scrap_field, path, sizeof path));
    char title[64];
    tk_msg_format(sizeof title, title, "{SCRAPDIR}");
    bool chosen = false;
    TK_TRY(tk_choose_folder(path, sizeof path, title, window, &chosen));
    return chosen ? tk_set_gadget_text(window, scrap_field, path) : nullptr;
}

// The folder must fit the choice.
tk_err memory_check(tk_pane* dialogue, int32_t)
{
    os_hwnd window = dialogue[CHOICES_MEMORY].window;
    char text[1024] = "";
    TK_TRY(tk_gadget_text_into(window, scrap_field, text, sizeof text));
    tk_err err = xzstrncpyu(choices_working.scrap_path, text, sizeof choices_working.scrap_path);
    if (err) {
        if (dialogue[0].reveal) dialogue[0].reveal(dialogue, CHOICES_MEMORY);
        tk_select_all(window, scrap_field);
    }
    return err;
}

// Max RAM becomes the limit as at start-up: no more than the machine has, no less than eight bands.
// When the memory in use cannot be brought under it, the old limit stays and so does MaxMemory.
tk_err memory_closed(tk_pane*, int32_t reason)
{
    if (reason != TK_REASON_OK && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    const int64_t old = choices.max_memory;
    mem_set_max_memory(int64_t{max_ram_k} * 1024);
    if (tk_err err = mem_limit_from_choices()) {
        mem_set_max_memory(old);
        return err;
    }
    choices.max_memory = mem_max_memory();
    std::memcpy(choices.scrap_path, choices_working.scrap_path, sizeof choices.scrap_path);
    return temp_set_scrap_path(choices.scrap_path);
}

}  // namespace

const tk_pane choices_memory_pane = {
    .template_key = TPL_MEMORY, .type = TK_PANE_EMBEDDED, .close = memory_closed, .click = memory_click,
    .gadgets = gadgets, .check = memory_check};

void choices_memory_begin()
{
    const int32_t machine_k = k_of(mem_machine_memory());
    max_ram_k = k_of(choices.max_memory);
    for (tk_bound_gadget* entry = gadgets; entry->gadget != TK_BG_END; ++entry) {
        if (entry->variable == &max_ram_k || entry->variable == &ram_k) entry->max = machine_k;
    }
    int64_t used = 0, free = 0;
    mem_scrap_stats(&used, &free);
    ram_k = k_of(mem_in_use());
    disc_k = k_of(used);
}

tk_err choices_memory_start(tk_pane* dialogue)
{
    live = dialogue;
    TK_TRY(tk_set_gadget_text(dialogue[CHOICES_MEMORY].window, scrap_field, choices_working.scrap_path));
    return tk_register_prepoll(read_figures, nullptr);
}

void choices_memory_stop()
{
    live = nullptr;
    tk_deregister_prepoll(read_figures, nullptr);
}

void choices_memory_figures(int32_t* out_ram_k, int32_t* out_disc_k)
{
    *out_ram_k = ram_k;
    *out_disc_k = disc_k;
}
