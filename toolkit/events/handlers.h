// Registering handlers by kind: the handler type of each event kind and its registration pair.
//
// Every pair registers or removes one table entry; each reports through *OUT_CHANGED (when given)
// whether an entry was added or removed. Handlers return an error block or null; the toolkit
// reports an error and goes on, except where a kind says otherwise.
#pragma once
#include <cstdint>

#include "platform/os_hook.h"
#include "toolkit/events/blocks.h"
#include "toolkit/events/handler_registry.h"

using tk_handle_fn = tk_err (*)(void* handle);
using tk_window_fn = tk_err (*)(os_hwnd window, void* ref);
using tk_open_fn = tk_err (*)(os_hwnd window, void* ref, const tk_open_request* request);
using tk_click_fn = tk_err (*)(os_hwnd window, void* ref, const tk_mouse* mouse);
// A key handler claims the key by setting *KEY_CODE to -1.
using tk_key_fn = tk_err (*)(os_hwnd window, void* ref, int32_t gadget, int32_t* key_code);
using tk_message_fn = tk_err (*)(tk_user_message* message, bool* claimed);
using tk_loadfile_fn = tk_err (*)(const char* path, int32_t file_type, intptr_t zero, intptr_t extra);
using tk_loadfile_done_fn = tk_err (*)(intptr_t zero);
using tk_drop_load_fn = tk_err (*)(const char* path, int32_t file_type, void* ref, intptr_t zero);
using tk_drop_done_fn = tk_err (*)(void* ref);
using tk_drop_query_fn = tk_err (*)(const char* path, int32_t file_type, const tk_pointer* pointer, void* ref,
                                    bool* accept);
using tk_tkmsg_fn = tk_err (*)(int32_t number, void* handle, void* argument, intptr_t extra);
// Pre-dispatch filters: claiming stops the message's dispatch; *RESULT is the poll's result.
using tk_filter_fn = tk_err (*)(os_msg* message, void* ref, bool* claimed, os_lresult* result, intptr_t* spare);
// Window-procedure filters: claiming skips the procedure's own handling; *RESULT starts at 1 and
// *USE_DEFAULT at false (see the toolkit window procedure).
using tk_wpfilter_fn = tk_err (*)(os_msg* message, void* ref, bool* claimed, os_lresult* result, bool* use_default);
using tk_help_fn = tk_err (*)(os_hwnd window, void* ref, int32_t gadget, const char** text);
using tk_activate_fn = tk_err (*)(os_hwnd window, void* ref, os_hwnd other, int32_t state);
using tk_pointer_fn = tk_err (*)(os_hwnd window, void* ref, const tk_pointer* pointer, bool* pointer_set);
using tk_gadget_changed_fn = tk_err (*)(os_hwnd window, int32_t gadget, void* ref);
using tk_gadget_focus_fn = tk_err (*)(os_hwnd window, int32_t gadget, int32_t got, void* ref);
using tk_subclass_fn = tk_err (*)(void* ref, os_hwnd gadget, uint32_t message, os_wparam wparam, os_lparam lparam,
                                  bool* claimed, os_lresult* result);
using tk_mousehook_fn = tk_err (*)(void* handle, void* ref, os_hwnd target, const os_mouse_hook_info* data,
                                   uint32_t message, os_lresult* result);
using tk_hotkey_fn = tk_err (*)(os_hwnd window, int32_t id, int32_t key_index);

// Null events: while any is registered the poll loop peeks instead of waiting.
tk_err tk_register_null(tk_handle_fn fn, void* handle, bool* out_changed = nullptr);
// Removes only the entry with this exact fn and handle; the null count drops only if an entry
// actually went.
tk_err tk_deregister_null(tk_handle_fn fn, void* handle, bool* out_changed = nullptr);
// Counts only entries that went through tk_register_null and tk_deregister_null; EV_NULL entries
// made by calling tk_register directly are not counted.
int tk_null_handler_count();

// One entry per (fn, handle), with key and ref zero; registering the same pair again reports no
// change.
tk_err tk_register_prepoll(tk_handle_fn fn, void* handle, bool* out_changed = nullptr);
// Needs the same fn and handle that were registered; a different handle leaves the entry in place.
tk_err tk_deregister_prepoll(tk_handle_fn fn, void* handle, bool* out_changed = nullptr);

// The window is matched as the handle and ref as the ref. A dispatcher scanning one window with
// TK_ANY as the ref reaches every redraw handler of that window.
tk_err tk_register_redraw(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed = nullptr);
// Removes only the entry equal in window, ref and fn; another ref's handler for the same window
// stays.
tk_err tk_deregister_redraw(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed = nullptr);
// Same window-and-ref matching as redraw; the handler must be called as tk_open_fn.
tk_err tk_register_open(os_hwnd window, void* ref, tk_open_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_open(os_hwnd window, void* ref, tk_open_fn fn, bool* out_changed = nullptr);
// Same matching as redraw, under the close kind.
tk_err tk_register_close(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_close(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed = nullptr);
// One entry per (window, ref, fn); a second registration with the same three adds nothing.
tk_err tk_register_click(os_hwnd window, void* ref, tk_click_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_click(os_hwnd window, void* ref, tk_click_fn fn, bool* out_changed = nullptr);
// These handlers are offered keys by tk_raise_key in registration order, and the walk stops once
// one claims the key.
tk_err tk_register_key(os_hwnd window, void* ref, tk_key_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_key(os_hwnd window, void* ref, tk_key_fn fn, bool* out_changed = nullptr);
// Same matching as redraw, under the owner-closed kind.
tk_err tk_register_owner_closed(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_owner_closed(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed = nullptr);
// Same window-and-ref matching; the handler receives a gadget and a text pointer to fill.
tk_err tk_register_help(os_hwnd window, void* ref, tk_help_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_help(os_hwnd window, void* ref, tk_help_fn fn, bool* out_changed = nullptr);
// Same window-and-ref matching, under the activate kind.
tk_err tk_register_activate(os_hwnd window, void* ref, tk_activate_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_activate(os_hwnd window, void* ref, tk_activate_fn fn, bool* out_changed = nullptr);
// Same window-and-ref matching; the handler reports through *POINTER_SET.
tk_err tk_register_pointer(os_hwnd window, void* ref, tk_pointer_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_pointer(os_hwnd window, void* ref, tk_pointer_fn fn, bool* out_changed = nullptr);
// Registered by (window, ref) like the others, although the handler itself takes the gadget before
// ref.
tk_err tk_register_gadget_changed(os_hwnd window, void* ref, tk_gadget_changed_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_gadget_changed(os_hwnd window, void* ref, tk_gadget_changed_fn fn,
                                    bool* out_changed = nullptr);
// Registered by (window, ref); the handler takes the gadget and the got value before ref.
tk_err tk_register_gadget_focus(os_hwnd window, void* ref, tk_gadget_focus_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_gadget_focus(os_hwnd window, void* ref, tk_gadget_focus_fn fn, bool* out_changed = nullptr);

// Entries differ only by action and fn, so one fn serves many actions if registered for each.
tk_err tk_register_message(int32_t action, tk_message_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_message(int32_t action, tk_message_fn fn, bool* out_changed = nullptr);
// Matched on number, handle and fn; the same number may have handlers for many handles.
tk_err tk_register_tkmsg(int32_t number, void* handle, tk_tkmsg_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_tkmsg(int32_t number, void* handle, tk_tkmsg_fn fn, bool* out_changed = nullptr);

// The file type is matched in the handle field, not the key.
tk_err tk_register_loadfile(int32_t file_type, tk_loadfile_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_loadfile(int32_t file_type, tk_loadfile_fn fn, bool* out_changed = nullptr);
// Same file-type matching as loadfile, under a separate kind.
tk_err tk_register_loadfile_done(int32_t file_type, tk_loadfile_done_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_loadfile_done(int32_t file_type, tk_loadfile_done_fn fn, bool* out_changed = nullptr);
// Window-and-ref matching, so each drop target window keeps its own query handlers.
tk_err tk_register_drop_query(os_hwnd window, void* ref, tk_drop_query_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_drop_query(os_hwnd window, void* ref, tk_drop_query_fn fn, bool* out_changed = nullptr);
// Window-and-ref matching, under the drop-load kind.
tk_err tk_register_drop_load(os_hwnd window, void* ref, tk_drop_load_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_drop_load(os_hwnd window, void* ref, tk_drop_load_fn fn, bool* out_changed = nullptr);
// Window-and-ref matching, under the drop-done kind.
tk_err tk_register_drop_done(os_hwnd window, void* ref, tk_drop_done_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_drop_done(os_hwnd window, void* ref, tk_drop_done_fn fn, bool* out_changed = nullptr);

// MESSAGE is the message number to filter; the window is the message's window.
tk_err tk_register_filter_msg(uint32_t message, os_hwnd window, void* ref, tk_filter_fn fn,
                              bool* out_changed = nullptr);
// Needs the same message number, window, ref and fn that were registered.
tk_err tk_deregister_filter_msg(uint32_t message, os_hwnd window, void* ref, tk_filter_fn fn,
                                bool* out_changed = nullptr);
// Matched only by scans that pass TK_ANY for both message and window, with ref and fn telling
// entries apart.
tk_err tk_register_filter_all(void* ref, tk_filter_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_filter_all(void* ref, tk_filter_fn fn, bool* out_changed = nullptr);
// Matched on message number, window and ref, under the window-procedure filter kind.
tk_err tk_register_wpfilter_msg(uint32_t message, os_hwnd window, void* ref, tk_wpfilter_fn fn,
                                bool* out_changed = nullptr);
tk_err tk_deregister_wpfilter_msg(uint32_t message, os_hwnd window, void* ref, tk_wpfilter_fn fn,
                                  bool* out_changed = nullptr);
// The message field is held as TK_ANY and the window is matched, so every message for that window
// reaches the handler through a wildcard-key scan.
tk_err tk_register_wpfilter_window(os_hwnd window, void* ref, tk_wpfilter_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_wpfilter_window(os_hwnd window, void* ref, tk_wpfilter_fn fn, bool* out_changed = nullptr);
// Like tk_register_filter_all, reached only by scans that give TK_ANY for message and window.
tk_err tk_register_wpfilter_all(void* ref, tk_wpfilter_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_wpfilter_all(void* ref, tk_wpfilter_fn fn, bool* out_changed = nullptr);

// The thread mouse hook is installed with the first handler and removed with the last. A nonzero
// *RESULT from any handler swallows the mouse message.
tk_err tk_register_mousehook(void* handle, void* ref, tk_mousehook_fn fn, bool* out_changed = nullptr);
tk_err tk_deregister_mousehook(void* handle, void* ref, tk_mousehook_fn fn, bool* out_changed = nullptr);
