// The table of processing commands, and running one on a frame.
#include "app/process/command.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

// Registered commands, in order of registration.
std::vector<const ProcessCommand*>& table()
{
    // A function-local static is built on its first call, so commands registered from initialisers
    // in other files find the vector already constructed.
    static std::vector<const ProcessCommand*> commands;
    return commands;
}

}  // namespace

tk_err process_register(const ProcessCommand* command)
{
    // ProcessStep holds at most PROCESS_SETTINGS_MAX bytes of settings, so a larger record, or one
    // without a name or apply function, is refused before the table is searched.
    if (!command || !command->name || !command->apply || command->settings_size > PROCESS_SETTINGS_MAX)
        return tk_make_error(5);
    for (const ProcessCommand* known : table()) {
        // The record itself is checked before names, so registering it twice succeeds instead of
        // clashing with its own name.
        if (known == command) return nullptr;
        if (strcasecmp(known->name, command->name) == 0) return tk_make_error(5);
    }
    try {
        table().push_back(command);
    } catch (const std::bad_alloc&) {
        // A failed allocation leaves the table unchanged and returns error 2.
        return tk_make_error(2);
    }
    return nullptr;
}

const ProcessCommand* process_find(const char* name)
{
    for (const ProcessCommand* command : table())
        if (strcasecmp(command->name, name) == 0) return command;
    return nullptr;
}

const ProcessCommand* process_find_menu(int32_t menu_command)
{
    // 0 means no menu entry; without this check a lookup of 0 would return the first command that
    // has none.
    if (menu_command == 0) return nullptr;
    for (const ProcessCommand* command : table())
        if (command->menu_command == menu_command) return command;
    return nullptr;
}

const ProcessCommand* process_command_at(int32_t n)
{
    if (n < 0 || static_cast<size_t>(n) >= table().size()) return nullptr;
    return table()[static_cast<size_t>(n)];
}

void process_clear() { table().clear(); }

tk_err process_run(const ProcessStep* step, Document* doc, int32_t index, View* view)
{
    // Loads the frame first, since apply functions expect frame INDEX of DOC in memory.
    TK_TRY(frame_load(doc, view, index));
    return step->command->apply(doc, index, view, step->settings);
}

tk_err process_menu_choose(int32_t menu_command, Document* doc, int32_t index, View* view, os_hwnd window,
                           bool* out_handled)
{
    const ProcessCommand* command = process_find_menu(menu_command);
    *out_handled = command != nullptr;
    if (!command) return nullptr;
    // A command with a dialog runs only through it here; one without applies its key defaults at
    // once.
    if (command->menu) return command->menu(view, window);
    ProcessStep step;
    TK_TRY(process_defaults(command, &step));
    return process_run(&step, doc, index, view);
}
