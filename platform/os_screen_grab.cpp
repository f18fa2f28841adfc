// Screen pixels and the window under the pointer on an X11 server: the root window read with
// GetImage in strips, the pointer's image from the XFixes extension, window geometry from the
// window tree.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>
// Xlib last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "platform/os_display_qt.h"
#include "platform/os_error.h"
#include "platform/os_screen_grab.h"

namespace {

bool fail(int code)
{
    os_set_last_error(code);
    return false;
}

// How the root window's pixels are laid out.
struct PixelLayout {
    // Comes from the pixmap format whose depth equals the root depth; stays 0 when none matches,
    // which root_layout rejects.
    int bits_per_pixel = 0;
    // True when the server stores multi-byte pixels most significant byte first.
    bool msb_first = false;
    uint32_t masks[3] = {};  // red, green, blue
};

// Fills OUT from the connection's first screen: bits per pixel from the pixmap formats, byte order
// from the setup, channel masks from the root visual. False when that layout cannot be converted.
bool root_layout(xcb_connection_t* connection, PixelLayout* out)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen) return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == screen->root_depth) out->bits_per_pixel = formats.data->bits_per_pixel;
    out->msb_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id != screen->root_visual) continue;
            out->masks[0] = visuals.data->red_mask;
            out->masks[1] = visuals.data->green_mask;
            out->masks[2] = visuals.data->blue_mask;
        }
    }
    // Only true-colour layouts are read; a palette screen has no masks.
    const bool supported = out->bits_per_pixel == 16 || out->bits_per_pixel == 24 || out->bits_per_pixel == 32;
    return supported && out->masks[0] && out->masks[1] && out->masks[2];
}

// The 8-bit level of the bits of VALUE under MASK.
uint32_t level(uint32_t value, uint32_t mask)
{
    // MASK must be nonzero, which root_layout ensures, or this loop would not end. For a 565 red
    // mask 0xF800, shift is 11 and top is 31, so a raw 16 maps to 16*255/31 = 131 and a raw 31
    // maps to 255.
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t top = mask >> shift;
    return ((value & mask) >> shift) * 255 / top;
}

void convert_row(const uint8_t* from, int32_t width, const PixelLayout& layout, uint32_t* to)
{
    // Builds each pixel from its bytes in the server's order and stores it as 0x00RRGGBB. The
    // bytes 12 34 56 give 0x123456 when MSB first and 0x563412 when LSB first.
    const int bytes = layout.bits_per_pixel / 8;
    for (int32_t x = 0; x < width; ++x, from += bytes) {
        uint32_t value = 0;
        for (int b = 0; b < bytes; ++b) {
            const int shift = layout.msb_first ? (bytes - 1 - b) * 8 : b * 8;
            value |= static_cast<uint32_t>(from[b]) << shift;
        }
        to[x] = level(value, layout.masks[0]) << 16 | level(value, layout.masks[1]) << 8 | level(value, layout.masks[2]);
    }
}

// Draws the pointer's image (premultiplied ARGB) over PIXELS, the area RECT of the screen.
void draw_pointer(const os_rect& rect, uint32_t* pixels)
{
    // Without Xlib or XFixes nothing is drawn, and the grab stays without a pointer.
    Display* display = reinterpret_cast<Display*>(os_display_xlib());
    int event_base = 0;
    int error_base = 0;
    if (!display || !XFixesQueryExtension(display, &event_base, &error_base)) return;
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor) return;
    const int32_t width = rect.right - rect.left;
    // The hotspot is subtracted to place the image's top-left corner relative to RECT.
    const int32_t left = cursor->x - cursor->xhot - rect.left;
    const int32_t top = cursor->y - cursor->yhot - rect.top;
    for (int32_t y = 0; y < cursor->height; ++y) {
        const int32_t row = top + y;
        // Rows and columns outside RECT are skipped, so a pointer partly off the area is drawn in
        // part.
        if (row < 0 || row >= rect.bottom - rect.top) continue;
        for (int32_t x = 0; x < cursor->width; ++x) {
            const int32_t column = left + x;
            if (column < 0 || column >= width) continue;
            // Xlib hands each 32-bit pixel over in a long.
            const auto source = static_cast<uint32_t>(cursor->pixels[y * cursor->width + x]);
            const uint32_t alpha = source >> 24;
            if (alpha == 0) continue;
            uint32_t& target = pixels[static_cast<size_t>(row) * width + column];
            uint32_t blended = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t over = (source >> shift) & 0xFF;
                const uint32_t under = (target >> shift) & 0xFF;
                // Premultiplied source over: over + under*(255-alpha)/255, rounded. Alpha 128,
                // over 128 and under 200 give 128 + 25527/255 = 128 + 100 = 228, and min caps the
                // sum at 255. Only the low three bytes are written, so the target's top byte stays
                // zero.
                blended |= std::min<uint32_t>(255, over + (under * (255 - alpha) + 127) / 255) << shift;
            }
            target = blended;
        }
    }
    XFree(cursor);
}

// Owns one xcb reply and frees it with std::free on leaving scope; a null reply is allowed.
template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};

bool has_wm_state(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wm_state)
{
    // A read of zero length still reports the property's type, and type NONE means the window does
    // not carry it.
    auto cookie = xcb_get_property(connection, 0, window, wm_state, XCB_ATOM_ANY, 0, 0);
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection, cookie, nullptr)};
    return reply.reply && reply.reply->type != XCB_NONE;
}

// The first window at or below TOP, breadth first, that carries WM_STATE; 0 when none does.
xcb_window_t client_of(xcb_connection_t* connection, xcb_window_t top, xcb_atom_t wm_state)
{
    // Searches at most 8 levels, one level at a time, so the client nearest TOP wins.
    std::vector<xcb_window_t> level{top};
    for (int depth = 0; depth < 8 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t window : level) {
            if (has_wm_state(connection, window, wm_state)) return window;
            Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)};
            // A window whose tree cannot be queried is skipped rather than ending the search.
            if (!tree.reply) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.reply);
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.reply));
        }
        level = std::move(next);
    }
    return 0;
}

// WINDOW's rectangle in root coordinates, its border included when WITH_BORDER.
bool window_rect(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root, bool with_border, os_rect* out)
{
    // Translating (0,0) gives the origin inside the border, and geometry's size leaves the border
    // out. With origin (100,50), width 300 and border 2, the outline runs from 98 to 402 across.
    Freed<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)};
    if (!geometry.reply) return false;
    Freed<xcb_translate_coordinates_reply_t> origin{
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr)};
    if (!origin.reply) return false;
    const int32_t border = with_border ? geometry.reply->border_width : 0;
    out->left = origin.reply->dst_x - border;
    out->top = origin.reply->dst_y - border;
    out->right = origin.reply->dst_x + geometry.reply->width + border;
    out->bottom = origin.reply->dst_y + geometry.reply->height + border;
    return true;
}

}  // namespace

// True only when the xcb connection, the Xlib display and the root window are all known.
bool os_screen_grab_available() { return os_display_xcb() && os_display_xlib() && os_display_root(); }

// PIXELS must hold RECT's width times height values, row by row, each as 0x00RRGGBB.
bool os_screen_grab(const os_rect& rect, bool with_pointer, uint32_t* pixels)
{
    xcb_connection_t* connection = os_display_xcb();
    const xcb_window_t root = os_display_root();
    if (!connection || !root) return fail(OS_ERROR_NOT_SUPPORTED);
    PixelLayout layout;
    if (!root_layout(connection, &layout)) return fail(OS_ERROR_NOT_SUPPORTED);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // RECT's right and bottom are exclusive; it must be nonempty and lie wholly on the first
    // screen.
    if (rect.left < 0 || rect.top < 0 || rect.right > screen->width_in_pixels ||
        rect.bottom > screen->height_in_pixels || rect.left >= rect.right || rect.top >= rect.bottom)
        return fail(EINVAL);
    const int32_t width = rect.right - rect.left;
    // Strips keep each reply well inside the server's request limits.
    const int32_t strip = std::max(1, (1 << 20) / (width * 4));
    for (int32_t top = rect.top; top < rect.bottom; top += strip) {
        const int32_t rows = std::min(strip, rect.bottom - top);
        auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(rect.left),
                                    static_cast<int16_t>(top), static_cast<uint16_t>(width), static_cast<uint16_t>(rows),
                                    ~0u);
        xcb_generic_error_t* error = nullptr;
        Freed<xcb_get_image_reply_t> image{xcb_get_image_reply(connection, cookie, &error)};
        // The error is only freed here; failure is judged by the missing reply.
        if (error) std::free(error);
        if (!image.reply) return fail(EIO);
        const uint8_t* data = xcb_get_image_data(image.reply);
        const int length = xcb_get_image_data_length(image.reply);
        // Rows are padded to the server's scanline unit.
        const int32_t stride = length / rows;
        // A stride too short for one row of pixels means the reply does not match the layout.
        if (stride * 8 < width * layout.bits_per_pixel) return fail(EIO);
        for (int32_t row = 0; row < rows; ++row)
            convert_row(data + static_cast<size_t>(row) * stride, width, layout,
                        pixels + static_cast<size_t>(top - rect.top + row) * width);
    }
    // The pointer is drawn after all strips, so it lies on top of the converted pixels.
    if (with_pointer) draw_pointer(rect, pixels);
    return true;
}

bool os_window_under_pointer(os_rect* out_outline, os_rect* out_contents)
{
    xcb_connection_t* connection = os_display_xcb();
    const xcb_window_t root = os_display_root();
    if (!connection || !root) return fail(OS_ERROR_NOT_SUPPORTED);
    Freed<xcb_query_pointer_reply_t> pointer{xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr)};
    // When the pointer is over no window, this returns false without setting the last error.
    if (!pointer.reply || pointer.reply->child == XCB_NONE) return false;
    const xcb_window_t top = pointer.reply->child;
    if (!window_rect(connection, top, root, true, out_outline)) return false;
    // only_if_exists is set, so a server without the atom yields 0 and no client is searched.
    static const char name[] = "WM_STATE";
    Freed<xcb_intern_atom_reply_t> atom{
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr)};
    const xcb_window_t client = atom.reply && atom.reply->atom ? client_of(connection, top, atom.reply->atom) : 0;
    // The outline is the top-level window under the pointer with its border; the contents are its
    // client without border, or the outline again when no client is found.
    if (!client || !window_rect(connection, client, root, false, out_contents)) *out_contents = *out_outline;
    return true;
}
