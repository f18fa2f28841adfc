// The clipboard: offering data in several formats, each made only when a program asks for it, and
// reading what this or another program offers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_message.h"

// Clipboard formats. Each stands for a kind of data the desktop exchanges under its own names.
enum : uint32_t {
    OS_CF_TEXT = 1,        // plain text in UTF-8; reading gives it with a zero byte at the end
    OS_CF_DIB = 8,         // reading only: any picture, decoded by the window system, as a bitmap
                           // without file header (40-byte info header, 24-bit rows from the bottom
                           // up); no bytes when it cannot be decoded
    OS_CF_PNG = 0xC001,    // a PNG file (image/png)
    OS_CF_BMP = 0xC002,    // a bitmap with its 14-byte file header (image/bmp)
    OS_CF_FILES = 0xC003,  // reading only: local files named as a list of URLs, or by a text made of
                           // file: URLs alone; given as the paths, each ended by a zero byte
};

// Makes FORMATS (ending with 0) the clipboard's content, owned by OWNER, none of them made yet.
// An offer of OS_CF_BMP without OS_CF_PNG is also offered as PNG, first, converted from the bitmap
// when asked for.
// When a program (this one included) asks for a format, WM_RENDERFORMAT (format, serial) is sent
// to OWNER, whose procedure supplies the bytes with os_clipboard_set_data; a format left without
// bytes is given as empty. When the content is replaced or another program takes the clipboard,
// WM_DESTROYCLIPBOARD (serial) is posted to OWNER. Returns the offer's serial (never 0), or 0 when
// the clipboard could not be taken (last error set); what the clipboard held then stays.
uint64_t os_clipboard_offer(os_hwnd owner, const uint32_t* formats);
// Supplies the bytes of FORMAT for the offer of SERIAL (copied). False when that offer is no
// longer the clipboard's or does not hold FORMAT.
bool os_clipboard_set_data(uint64_t serial, uint32_t format, const void* data, size_t length);
// Whether the offer of SERIAL is still the clipboard's content.
bool os_clipboard_owns(uint64_t serial);

// Whether the clipboard holds data of FORMAT (OS_CF_DIB: any picture; OS_CF_FILES: a list of local
// files).
bool os_clipboard_has(uint32_t format);
// Hands the clipboard's data of FORMAT to CONSUMER (the bytes live until it returns). Returns
// false, without calling it, when there is none.
using os_clipboard_consumer = void (*)(const void* data, size_t length, void* context);
bool os_clipboard_get(uint32_t format, os_clipboard_consumer consumer, void* context);

// Tests: the next offer fails as one refused by the window system does.
void os_clipboard_refuse_next_offer();
