// Messages and the thread's message queue: posted messages, the quit request, redraws and timers.
#include "platform/os_message.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>

#include "platform/os_error.h"
#include "platform/os_hook.h"
#include "platform/os_internal.h"
#include "platform/os_timer.h"
#include "platform/os_window.h"

namespace {

std::deque<os_msg> queue;
bool quit_requested = false;
int quit_status = 0;
uint32_t current_input = 0;
os_mouse_hook mouse_hook = nullptr;
os_exit_hook exit_hook = nullptr;
bool exit_pending = false;

void stamp(os_msg* message)
{
    message->time = static_cast<uint32_t>(os_ticks_ms());
    os_get_cursor_pos(&message->pt);
    message->input = current_input;
}

// Offers a mouse message to the hook; true when the hook swallowed it.
bool swallowed_by_hook(const os_msg& message)
{
    if (!mouse_hook || !os_is_mouse_message(message.message)) return false;
    os_mouse_hook_info info{message.pt, message.hwnd, HTCLIENT};
    return mouse_hook(message.message, &info);
}

// Takes the next message without waiting. Posted messages first, then the quit request, then
// redraws, then timers.
bool take_next(os_msg* out, bool remove)
{
    while (!queue.empty()) {
        os_msg message = queue.front();
        if (remove) {
            queue.pop_front();
            // The hook sees a mouse message once, as it is taken.
            if (swallowed_by_hook(message)) continue;
        }
        *out = message;
        current_input = message.input;
        return true;
    }
    if (quit_requested) {
        *out = os_msg{nullptr, WM_QUIT, static_cast<os_wparam>(quit_status), 0, 0, {0, 0}, current_input, 0};
        stamp(out);
        if (remove) quit_requested = false;
        return true;
    }
    if (os_hwnd window = os_window_next_to_paint()) {
        *out = os_msg{window, WM_PAINT, 0, 0, 0, {0, 0}, current_input, 0};
        stamp(out);
        return true;
    }
    if (os_timer_take_due(out)) {
        stamp(out);
        return true;
    }
    return false;
}

}  // namespace

bool os_post_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    os_msg entry{window, message, wparam, lparam, 0, {0, 0}, 0, 0};
    stamp(&entry);
    return os_post_input(&entry);
}

bool os_post_input(const os_msg* message)
{
    if (message->hwnd && !os_is_window(message->hwnd)) {
        os_set_last_error(EBADF);
        return false;
    }
    queue.push_back(*message);
    return true;
}

void os_post_quit_message(int status)
{
    quit_requested = true;
    quit_status = status;
}

os_lresult os_send_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    os_wndproc proc = os_window_proc_of(window);
    if (!proc) {
        os_set_last_error(EBADF);
        return 0;
    }
    return proc(window, message, wparam, lparam);
}

int os_get_message(os_msg* out_message)
{
    // Let the window system deliver what it has, so input is never starved by posted messages.
    os_loop_run(false, 0);
    for (;;) {
        if (take_next(out_message, true)) return out_message->message == WM_QUIT ? 0 : 1;
        if (exit_pending) {
            // The process has been asked to end under an exit hook: nothing more will come.
            *out_message = os_msg{nullptr, WM_QUIT, 0, 0, 0, {0, 0}, current_input, 0};
            return 0;
        }
        if (!os_loop_run(true, os_timer_wait_ms())) {
            // Nothing can arrive without a window system except timers; wait for those here.
            int64_t wait = os_timer_wait_ms();
            if (wait < 0) {
                os_set_last_error(OS_ERROR_NO_DISPLAY);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
    }
}

bool os_peek_message(os_msg* out_message, bool remove)
{
    os_loop_run(false, 0);
    return take_next(out_message, remove);
}

bool os_translate_message(const os_msg* message)
{
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return false;
    if (message->character == 0) return false;
    uint32_t kind = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    os_msg character = *message;
    character.message = kind;
    character.wparam = message->character;
    character.character = 0;
    // The character comes next, ahead of anything queued after the key.
    queue.push_front(character);
    return true;
}

os_lresult os_dispatch_message(const os_msg* message)
{
    if (message->message == WM_TIMER && message->lparam) {
        auto proc = reinterpret_cast<os_timerproc>(message->lparam);
        proc(message->hwnd, WM_TIMER, message->wparam, message->time);
        return 0;
    }
    if (!message->hwnd) return 0;
    return os_send_message(message->hwnd, message->message, message->wparam, message->lparam);
}

uint32_t os_current_input() { return current_input; }

bool os_get_key_state(int virtual_key)
{
    switch (virtual_key) {
    case VK_SHIFT: return current_input & OS_INPUT_SHIFT;
    case VK_CONTROL: return current_input & OS_INPUT_CONTROL;
    case VK_MENU: return current_input & OS_INPUT_ALT;
    case VK_LWIN:
    case VK_RWIN: return current_input & OS_INPUT_WIN;
    case VK_LBUTTON: return current_input & OS_INPUT_LBUTTON;
    case VK_RBUTTON: return current_input & OS_INPUT_RBUTTON;
    case VK_MBUTTON: return current_input & OS_INPUT_MBUTTON;
    default: return false;
    }
}

void os_purge_messages(os_hwnd window)
{
    std::erase_if(queue, [window](const os_msg& message) { return message.hwnd == window; });
}

int os_queued_count() { return static_cast<int>(queue.size()); }

void os_queue_reset()
{
    queue.clear();
    quit_requested = false;
    quit_status = 0;
    current_input = 0;
}

os_mouse_hook os_set_mouse_hook(os_mouse_hook hook)
{
    os_mouse_hook previous = mouse_hook;
    mouse_hook = hook;
    return previous;
}

bool os_is_mouse_message(uint32_t message)
{
    return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) ||
           (message >= WM_NCLBUTTONDOWN && message <= WM_NCRBUTTONDOWN);
}

void os_exit_process(int status)
{
    if (exit_hook) {
        // The first request ends the run; the process would not have come back for a second.
        if (exit_pending) return;
        exit_pending = true;
        exit_hook(status);
        return;
    }
    std::exit(status);
}

os_exit_hook os_set_exit_hook(os_exit_hook hook)
{
    os_exit_hook previous = exit_hook;
    exit_hook = hook;
    return previous;
}

bool os_exit_requested() { return exit_pending; }

void os_exit_request_clear() { exit_pending = false; }
