// The clipboard: offers whose formats a render function makes when a program asks for them, and
// reading the clipboard by format. The hidden window "oscb" owns every offer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_clipboard.h"
#include "toolkit/base/error.h"

// Offer flags.
enum : uint32_t {
    TK_CLIPBOARD_RENDER_NOW = 1,  // every format is made before the offer is put on the clipboard
};

// Makes the bytes of FORMAT for the offer REF: allocates them with tk_clipboard_alloc and fills
// them. An error leaves the format without data.
using tk_clipboard_render_fn = tk_err (*)(uint32_t format, void* ref);
// Lets go of what the offer REF keeps; called once, when the offer has left the clipboard.
using tk_clipboard_release_fn = void (*)(void* ref);
// Takes LENGTH bytes of clipboard data at ADDRESS (valid only during the call).
using tk_clipboard_consumer_fn = tk_err (*)(const void* address, size_t length, void* context);

// Creates the hidden owner window "oscb" and keeps READ_MODE (0: read the clipboard directly; the
// other mode has no meaning here and reads the same way).
tk_err tk_clipboard_init(uint32_t read_mode);
// Forgets the current offer (releasing it) and deletes "oscb" (shutdown and tests).
void tk_clipboard_final();

// Puts FORMATS (ending with 0) on the clipboard for RENDER to make: with TK_CLIPBOARD_RENDER_NOW
// each is made first, and an error there leaves the clipboard as it was; otherwise each is made
// when first asked for, and an error then is reported once the request is over. When the window
// system refuses the clipboard, the error says so and the clipboard keeps what it held; RELEASE is
// not called for a refused offer (its REF stays the caller's). Once the offer is on the clipboard,
// the offer it replaced (if it was ours) is released.
tk_err tk_clipboard_offer(const uint32_t* formats, tk_clipboard_render_fn render, tk_clipboard_release_fn release,
                          uint32_t flags, void* ref);
// For a render function: allocates BYTES bytes, which become the format's data when it returns.
tk_err tk_clipboard_alloc(void** out_address, size_t bytes);

// Whether the clipboard holds data of FORMAT.
bool tk_clipboard_holds(uint32_t format);
// Hands the clipboard's data of FORMAT to CONSUMER and returns its error. *OUT_FOUND (when given)
// says whether there was any; with none the consumer is not called and there is no error.
tk_err tk_clipboard_read(uint32_t format, tk_clipboard_consumer_fn consumer, void* context, bool* out_found = nullptr);
