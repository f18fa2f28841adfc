// The shortcut keys of a view: each maps to a menu command; keys the view does not use scroll it.
#include "app/views/satellites.h"
#include "app/views/view_commands.h"
#include "app/views/view_menu.h"
#include "platform/os_message.h"
#include "toolkit/events/keys.h"
#include "toolkit/menus/keyscroll.h"

namespace {

constexpr int32_t virtual_key(int32_t vk) { return TK_KEY_VIRTUAL + vk; }
constexpr int32_t ctrl(int32_t letter) { return TK_KEY_VIRTUAL + TK_KEY_CTRL + letter; }
constexpr int32_t ctrl_shift(int32_t letter) { return TK_KEY_VIRTUAL + TK_KEY_CTRL + TK_KEY_SHIFT + letter; }
constexpr int32_t shift(int32_t vk) { return TK_KEY_VIRTUAL + TK_KEY_SHIFT + vk; }

struct ShortcutKey {
    int32_t key_code;
    int32_t command;  // the menu command the key stands for
};

const ShortcutKey shortcuts[] = {
    {virtual_key(VK_F1 + 2), VIEW_CMD_SAVE_AS},
    {virtual_key(VK_F1 + 9), VIEW_CMD_ACQUIRE},
    {shift(VK_F1 + 9), VIEW_CMD_SELECT_SOURCE},
    {shift(VK_PRIOR), VIEW_CMD_NEXT_FRAME},
    {shift(VK_NEXT), VIEW_CMD_PREVIOUS_FRAME},
    {ctrl('C'), VIEW_CMD_COPY},
    {ctrl('V'), VIEW_CMD_PASTE},
    {ctrl('I'), VIEW_CMD_INFO_PALETTE},
    {ctrl('N'), VIEW_CMD_NEW},
    {ctrl('O'), VIEW_CMD_OPEN},
    {ctrl('P'), VIEW_CMD_PRINT},
    {ctrl('R'), VIEW_CMD_RULERS},
    {ctrl('T'), VIEW_CMD_TOOLBOX},
    {ctrl('Y'), VIEW_CMD_REDO},
    {ctrl('Z'), VIEW_CMD_UNDO},
    {ctrl(VK_F1 + 3), VIEW_CMD_CLOSE},
    {ctrl_shift('I'), VIEW_CMD_INFO},
    {ctrl_shift('P'), VIEW_CMD_PRINT_MARGINS},
};

// The reduced table of the tool dialogs.
const ShortcutKey tool_shortcuts[] = {
    {ctrl('R'), VIEW_CMD_RULERS},
    {ctrl('T'), VIEW_CMD_TOOLBOX},
    {ctrl('Y'), VIEW_CMD_REDO},
    {ctrl('Z'), VIEW_CMD_UNDO},
    {ctrl_shift('I'), VIEW_CMD_INFO_PALETTE},
};

// Runs the command of KEY_CODE from TABLE when it can run; *KEY_CODE is claimed then.
template <size_t N>
tk_err run_shortcut(View* view, const ShortcutKey (&table)[N], int32_t* key_code)
{
    for (const ShortcutKey& key : table) {
        if (key.key_code != *key_code) continue;
        if (!view_command_available(view, key.command)) return nullptr;
        *key_code = TK_KEY_CLAIMED;
        return view_command(view, key.command);
    }
    return nullptr;
}

}  // namespace

tk_err view_key_handler(os_hwnd window, void* ref, int32_t, int32_t* key_code)
{
    auto* view = static_cast<View*>(ref);
    view_make_current(view);
    TK_TRY(run_shortcut(view, shortcuts, key_code));
    if (*key_code != TK_KEY_CLAIMED) TK_TRY(tool_key(view, key_code));
    // Keys the view does not use scroll it.
    if (*key_code != TK_KEY_CLAIMED) tk_key_scroll(window, key_code);
    return nullptr;
}

tk_err view_tool_keys(int32_t* key_code)
{
    if (!current_view) return nullptr;
    return run_shortcut(current_view, tool_shortcuts, key_code);
}
