// The parts of the Choices dialogue: its fixed panes, the working values they edit, the pop-up
// menus of the Page and General panes, and the Memory pane's live figures.
#pragma once
#include <cstdint>

#include "app/core/choices.h"
#include "toolkit/dialogs/bound.h"

// The panes of the dialogue by position: the window, the File type strip, the four panes of the
// main choices; the formats' options panes follow in type-name order.
enum : int32_t {
    CHOICES_WINDOW = 0,
    CHOICES_STRIP = 1,
    CHOICES_PAGE = 2,
    CHOICES_MEMORY = 3,
    CHOICES_WINDOWS = 4,
    CHOICES_GENERAL = 5,
    CHOICES_FORMATS = 6,
};

// What the panes of the main choices edit: a copy of the choices made when the dialogue opens.
extern Choices choices_working;

// The descriptors of the Page, Memory, Windows and General panes (copied into the dialogue).
extern const tk_pane choices_page_pane;
extern const tk_pane choices_memory_pane;
extern const tk_pane choices_windows_pane;
extern const tk_pane choices_general_pane;

// The Memory pane: its working values from the choices, and its live figures of the memory in use
// and the scrap file, read before every poll while the dialogue is open.
void choices_memory_begin();
tk_err choices_memory_start(tk_pane* dialogue);
void choices_memory_stop();
// The Memory pane's figures now (for tests): the RAM and Disc figures in K.
void choices_memory_figures(int32_t* out_ram_k, int32_t* out_disc_k);

// Pops up a menu of the COUNT texts ITEMS at the pointer over WINDOW, item TICKED ticked (-1:
// none); choosing item n calls CHOSEN(n).
tk_err choices_popup(os_hwnd window, const char* const* items, int32_t count, int32_t ticked,
                     void (*chosen)(int32_t n));
// The dialogue open now, or null.
tk_pane* choices_dialogue();
