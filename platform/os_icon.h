// Icons and image lists: small pictures drawn on a device context.
//
// An icon is an embedded resource of type "ICON" (PNG or ICO data) found by name without regard to
// case, or one of the desktop's standard pictures, named "sys:warning", "sys:question",
// "sys:information", "sys:error" or "sys:application". An image list is a row of pictures of one
// size, addressed by a handle number and an index.
#pragma once
#include <cstdint>

#include "platform/os_dc.h"

// Draws the icon NAME at SIZE x SIZE pixels with its top-left corner at (X, Y); with GREYED in the
// colours of a disabled picture. False (last error OS_ERROR_RESOURCE_NOT_FOUND) when there is no
// such icon; nothing is drawn then.
bool os_draw_icon(os_dc dc, const char* name, int32_t x, int32_t y, int32_t size, bool greyed);
// Whether the icon NAME exists.
bool os_icon_exists(const char* name);

// Makes an empty image list of pictures WIDTH x HEIGHT pixels; returns its handle (never 0), or 0
// for a bad size.
int32_t os_image_list_create(int32_t width, int32_t height);
// Appends a picture of the list's size (PIXELS: rows of 0xAARRGGBB); returns its index, or -1.
int32_t os_image_list_add(int32_t list, const uint32_t* pixels);
// Appends the icon NAME scaled to the list's size; returns its index, or -1.
int32_t os_image_list_add_icon(int32_t list, const char* name);
// Draws picture INDEX of LIST at (X, Y). False when there is no such list or picture.
bool os_image_list_draw(int32_t list, int32_t index, os_dc dc, int32_t x, int32_t y, bool greyed);
// The list's picture size; false when there is no such list.
bool os_image_list_size(int32_t list, int32_t* out_width, int32_t* out_height);
// Frees the list (its handle is not reused).
void os_image_list_destroy(int32_t list);
