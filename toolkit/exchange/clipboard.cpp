// The clipboard: the current offer, making its formats when asked, releasing it when it leaves
// the clipboard, and reading by format.
#include "toolkit/exchange/clipboard.h"

#include <cstring>
#include <vector>

#include "toolkit/base/heap.h"
#include "toolkit/base/report.h"
#include "toolkit/events/callafter.h"
#include "toolkit/events/parts.h"
#include "toolkit/exchange/hidden_window.h"
#include "toolkit/windows/winops.h"

namespace {

struct Offer {
    uint64_t serial;  // the platform's serial; 0 for none
    tk_clipboard_render_fn render;
    tk_clipboard_release_fn release;
    void* ref;
    std::vector<uint32_t> formats;
};

os_hwnd owner = nullptr;
uint32_t read_mode = 0;
Offer current{};
bool rendering = false;
char* render_block = nullptr;  // heap block of the format being made
size_t render_length = 0;
// A failure to make a format, kept for reporting once the request that asked for it is over.
tk_error_block render_failure{};

void release(Offer* offer)
{
    Offer gone = *offer;
    *offer = Offer{};
    if (gone.serial && gone.release) gone.release(gone.ref);
}

tk_err report_render_failure(void*)
{
    tk_report_error(&render_failure);
    return nullptr;
}

// Makes FORMAT of OFFER into the render block.
tk_err render(const Offer& offer, uint32_t format)
{
    tk_heap_free(&render_block);
    render_length = 0;
    rendering = true;
    tk_err err = offer.render(format, offer.ref);
    rendering = false;
    if (!err && !render_block) err = tk_make_error(TK_ERR_WRITE);
    if (err) tk_heap_free(&render_block);
    return err;
}

// A program asked for FORMAT of the offer SERIAL.
void render_requested(uint32_t format, uint64_t serial)
{
    // A request that arrives while a format is being made (the writer let the desktop run) gets no
    // data rather than a second writer on top of the first.
    if (rendering || serial != current.serial || !current.render) return;
    tk_err err = render(current, format);
    if (!err) {
        os_clipboard_set_data(serial, format, render_block, render_length);
    } else {
        render_failure = *err;
        tk_call_after(report_render_failure, nullptr, 0);
    }
    tk_heap_free(&render_block);
}

struct Reading {
    tk_clipboard_consumer_fn consumer;
    void* context;
    tk_err err;
};

void consume(const void* data, size_t length, void* context)
{
    auto* reading = static_cast<Reading*>(context);
    reading->err = reading->consumer(data, length, reading->context);
}

}  // namespace

tk_err tk_clipboard_init(uint32_t mode)
{
    read_mode = mode;
    if (owner) return nullptr;
    return tk_hidden_window_create("oscb", 0, &owner);
}

void tk_clipboard_final()
{
    release(&current);
    tk_heap_free(&render_block);
    if (owner) tk_delete_window(owner);
    owner = nullptr;
}

tk_err tk_clipboard_offer(const uint32_t* formats, tk_clipboard_render_fn render_fn, tk_clipboard_release_fn release_fn,
                          uint32_t flags, void* ref)
{
    if (!owner) return tk_make_error(TK_ERR_NO_EVENT);
    Offer offer{0, render_fn, release_fn, ref, {}};
    for (const uint32_t* format = formats; format && *format; ++format) offer.formats.push_back(*format);
    offer.formats.push_back(0);

    // Formats made at once are made before the clipboard is touched, so a failure leaves it alone.
    std::vector<std::vector<char>> made;
    if (flags & TK_CLIPBOARD_RENDER_NOW) {
        for (uint32_t format : offer.formats) {
            if (!format) break;
            TK_TRY(render(offer, format));
            made.emplace_back(render_block, render_block + render_length);
            tk_heap_free(&render_block);
        }
    }

    offer.serial = os_clipboard_offer(owner, offer.formats.data());
    if (!offer.serial) return tk_os_last_error_always("SetClipboardData", nullptr);
    // What was on the clipboard is gone: if it was ours, its keeper lets go of it.
    release(&current);
    current = std::move(offer);
    for (size_t i = 0; i < made.size(); ++i)
        os_clipboard_set_data(current.serial, current.formats[i], made[i].data(), made[i].size());
    return nullptr;
}

tk_err tk_clipboard_alloc(void** out_address, size_t bytes)
{
    *out_address = nullptr;
    tk_heap_free(&render_block);
    render_length = 0;
    // A block of no bytes is still a block: the format is made, empty.
    TK_TRY(tk_heap_alloc_raw(reinterpret_cast<void**>(&render_block), static_cast<int64_t>(bytes ? bytes : 1)));
    render_length = bytes;
    *out_address = render_block;
    return nullptr;
}

bool tk_clipboard_holds(uint32_t format) { return os_clipboard_has(format); }

tk_err tk_clipboard_read(uint32_t format, tk_clipboard_consumer_fn consumer, void* context, bool* out_found)
{
    Reading reading{consumer, context, nullptr};
    bool found = os_clipboard_get(format, consume, &reading);
    if (out_found) *out_found = found;
    return reading.err;
}

bool tk_part_clipboard_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    if (!owner || window != owner) return false;
    switch (message) {
    case WM_RENDERFORMAT: render_requested(static_cast<uint32_t>(wparam), static_cast<uint64_t>(lparam)); return true;
    case WM_DESTROYCLIPBOARD:
        // Another program took the clipboard, or it was given new content: the offer named is over.
        if (static_cast<uint64_t>(wparam) == current.serial) release(&current);
        return true;
    default: return false;
    }
}
