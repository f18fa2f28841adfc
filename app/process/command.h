// Processing commands: every operation that changes a frame (the Edit, Filter and Colour menus)
// registers one record here, so that the view's menu and qxconvert's --do run it through the same
// code and the same edit.
//
// A command is written on the command line as NAME[:KEY=VALUE[,KEY=VALUE]...]. NAME is the menu
// text in lower case without spaces or punctuation ("format", "fliphorizontal"); the keys are the
// dialog's fields in lower case; values are numbers or the names the dialog shows, in lower case.
//
// A module registers its command from its initialiser:
//
//     static const char* const dithers[] = {"none", "ordered", "fs", nullptr};
//     static const ProcessKey format_keys[] = {
//         {.name = "dither", .kind = PROCESS_CHOICE, .default_value = "none", .names = dithers},
//         {},
//     };
//     static const ProcessCommand format_command = {
//         .name = "format", .summary = "...", .keys = format_keys,
//         .settings_size = sizeof(FormatSettings), .fill = format_fill, .apply = format_apply_any,
//         .menu_command = VIEW_CMD_FORMAT, .menu = format_menu,
//     };
//     TK_TRY(process_register(&format_command));
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/document.h"
#include "toolkit/base/error.h"

// Kinds of key values.
enum : int32_t {
    PROCESS_INTEGER = 1,  // a whole number from minimum to maximum
    PROCESS_NUMBER = 2,   // a decimal number from minimum to maximum
    PROCESS_CHOICE = 3,   // one of names; a name ending in ':' ("file:") takes any text after it
    PROCESS_FLAG = 4,     // 0 or 1
    PROCESS_TEXT = 5,     // any text
};

// The largest settings record a command may have.
constexpr size_t PROCESS_SETTINGS_MAX = 1024;

// One key of a command; a table ends with an entry whose name is null.
struct ProcessKey {
    const char* name = nullptr;  // lower case
    int32_t kind = 0;            // PROCESS_*
    // The value an absent key takes, written as on the command line; null when the default
    // depends on the image or the configuration (the fill function then decides).
    const char* default_value = nullptr;
    // What --do list says about a null default_value ("the image's depth").
    const char* default_note = nullptr;
    double minimum = 0;  // PROCESS_INTEGER and PROCESS_NUMBER
    double maximum = 0;
    const char* const* names = nullptr;  // PROCESS_CHOICE: the names, ended by null
};

// The value of one key, as the fill function receives it.
struct ProcessValue {
    bool present;      // given, or taken from the key's default_value
    int64_t integer;   // PROCESS_INTEGER, PROCESS_FLAG: the value; PROCESS_CHOICE: the index in names
    double number;     // PROCESS_NUMBER (PROCESS_INTEGER too)
    std::string text;  // PROCESS_TEXT; PROCESS_CHOICE: what followed a name ending in ':'
};

struct ProcessCommand;

// Fills SETTINGS (settings_size bytes, zeroed) from VALUES, one per key in table order. Refuses,
// with an error naming it, what the keys alone cannot (a palette file that does not exist, a pair
// of keys that exclude each other). Runs before any image is loaded.
using process_fill_fn = tk_err (*)(const ProcessValue* values, void* settings);
// Applies SETTINGS to frame INDEX of DOC (loaded) as one undoable edit through edit_frame, VIEW
// being the view that shows it (null from the command line). The view's menu command ends here
// too, so both ways run the same code.
using process_apply_fn = tk_err (*)(Document* doc, int32_t index, View* view, const void* settings);
// The menu command in VIEW (whose window is WINDOW, the owner of any dialog): opens the command's
// dialog, whose OK calls the apply function.
using process_menu_fn = tk_err (*)(View* view, os_hwnd window);

struct ProcessCommand {
    const char* name = nullptr;     // lower case, no spaces or punctuation
    const char* summary = nullptr;  // a token: one line for --do list
    const ProcessKey* keys = nullptr;  // ended by an entry with a null name; null for no keys
    size_t settings_size = 0;          // at most PROCESS_SETTINGS_MAX
    process_fill_fn fill = nullptr;    // null: the settings record stays zeroed
    process_apply_fn apply = nullptr;
    int32_t menu_command = 0;  // the menu id that runs the command in a view; 0 for none
    // Null: the menu command applies the settings of the keys' defaults at once (commands
    // without a dialog).
    process_menu_fn menu = nullptr;
};

// Adds COMMAND (a static record) to the table. Registering the same record again does nothing;
// another record of the same name, or a settings record larger than PROCESS_SETTINGS_MAX, is
// error 5.
tk_err process_register(const ProcessCommand* command);
// The command named NAME (case ignored), or null.
const ProcessCommand* process_find(const char* name);
// The command that menu id MENU_COMMAND runs, or null.
const ProcessCommand* process_find_menu(int32_t menu_command);
// The registered commands in order of registration: the N-th, or null past the last.
const ProcessCommand* process_command_at(int32_t n);
// Forgets every command (tests).
void process_clear();

// --- running a command ---------------------------------------------------------------------------

// A command with its settings, ready to run.
struct ProcessStep {
    const ProcessCommand* command;
    alignas(std::max_align_t) unsigned char settings[PROCESS_SETTINGS_MAX];
};

// Reads STEP_TEXT (NAME[:KEY=VALUE[,KEY=VALUE]...]) into OUT_STEP: the command, each value checked
// against its key, absent keys given their defaults, and the command's fill function run. A comma
// ends a value only where a KEY= follows it, so a value may hold commas ("file:Greys,fed"). Errors
// name the unknown command or key, or the bad value and what the key takes.
tk_err process_parse(const char* step_text, ProcessStep* out_step);
// The command's settings from its keys' defaults alone, as the menu of a command without a
// dialog runs it.
tk_err process_defaults(const ProcessCommand* command, ProcessStep* out_step);
// Applies STEP to frame INDEX of DOC, loading the frame first when it is not in memory.
tk_err process_run(const ProcessStep* step, Document* doc, int32_t index, View* view);
// The text of --do list: every command with its summary, and each key with what it takes and its
// default.
std::string process_list_text();

// --- the view's menu -------------------------------------------------------------------------------

// Runs the menu command MENU_COMMAND for VIEW (its window WINDOW), showing frame INDEX of DOC: the
// command's menu function, or its defaults applied at once. Sets *OUT_HANDLED when a command has
// that menu id.
tk_err process_menu_choose(int32_t menu_command, Document* doc, int32_t index, View* view, os_hwnd window,
                           bool* out_handled);
