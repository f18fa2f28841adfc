// The pointer's position and what is under it, moving it, and its shapes: the system's, or the
// program's own cursor resources.
//
// A cursor resource (type "CURSOR") is text: a first line "width height hot_x hot_y", then one line
// per row of the image, top row first, one character per pixel: '.' or ' ' transparent, '#' black,
// 'o' white, '+' grey. Lines beginning with ';' are comments.
#include "toolkit/windows/pointer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/os_cursor.h"
#include "platform/os_resource.h"
#include "platform/os_window.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/window.h"

namespace {

// The system shapes of codes 2 to 15.
const int system_shapes[] = {
    OS_CURSOR_APPSTARTING, OS_CURSOR_CROSS, OS_CURSOR_HELP,     OS_CURSOR_IBEAM,    OS_CURSOR_ICON,
    OS_CURSOR_NO,          OS_CURSOR_SIZE,  OS_CURSOR_SIZEALL,  OS_CURSOR_SIZENESW, OS_CURSOR_SIZENS,
    OS_CURSOR_SIZENWSE,    OS_CURSOR_SIZEWE, OS_CURSOR_UPARROW, OS_CURSOR_WAIT,
};

// Cursor resources made so far, by name; like the system's shared cursors they are kept for the
// life of the program.
std::map<std::string, os_hcursor>& loaded()
{
    static auto* cursors = new std::map<std::string, os_hcursor>;
    return *cursors;
}

// Resource names are compared without regard to case.
std::string key_of(const char* name)
{
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The next line of TEXT from *AT that is not a comment; false at the end.
bool next_line(const std::string& text, size_t* at, std::string* out_line)
{
    while (*at < text.size()) {
        size_t end = text.find('\n', *at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(*at, end - *at);
        *at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == ';') continue;
        *out_line = line;
        return true;
    }
    return false;
}

// Reads a cursor resource's text; false when it is damaged.
bool parse_cursor(const std::string& text, std::vector<uint32_t>* out_pixels, int32_t* out_width,
                  int32_t* out_height, int32_t* out_hot_x, int32_t* out_hot_y)
{
    size_t at = 0;
    std::string line;
    if (!next_line(text, &at, &line)) return false;
    int width = 0, height = 0, hot_x = 0, hot_y = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %d", &width, &height, &hot_x, &hot_y) != 4) return false;
    if (width < 1 || height < 1 || width > 256 || height > 256 || hot_x < 0 || hot_y < 0 || hot_x >= width ||
        hot_y >= height)
        return false;
    out_pixels->assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        if (!next_line(text, &at, &line)) return false;
        for (int x = 0; x < width && x < static_cast<int>(line.size()); ++x) {
            uint32_t pixel;
            switch (line[x]) {
            case '#': pixel = 0xFF000000; break;
            case 'o': pixel = 0xFFFFFFFF; break;
            case '+': pixel = 0xFF808080; break;
            case '.':
            case ' ': pixel = 0; break;
            default: return false;
            }
            (*out_pixels)[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    *out_width = width;
    *out_height = height;
    *out_hot_x = hot_x;
    *out_hot_y = hot_y;
    return true;
}

tk_err load_cursor(const char* name, os_hcursor* out_cursor)
{
    if (!name) name = "";
    const std::string key = key_of(name);
    auto found = loaded().find(key);
    if (found != loaded().end()) {
        *out_cursor = found->second;
        return nullptr;
    }
    const void* data = nullptr;
    size_t size = 0;
    if (!os_find_resource(name, "CURSOR", &data, &size)) return tk_os_last_error_always("FindResource", "%s", name);
    std::vector<uint32_t> pixels;
    int32_t width, height, hot_x, hot_y;
    os_hcursor cursor = nullptr;
    if (parse_cursor(std::string(static_cast<const char*>(data), size), &pixels, &width, &height, &hot_x, &hot_y))
        cursor = os_create_cursor(pixels.data(), width, height, hot_x, hot_y);
    if (!cursor) return tk_os_error(EINVAL, "LoadCursor", "%s", name);
    loaded()[key] = cursor;
    *out_cursor = cursor;
    return nullptr;
}

}  // namespace

tk_err tk_get_pointer_info(tk_pointer* out_pointer)
{
    os_point point{0, 0};
    if (!os_get_cursor_pos(&point)) return tk_os_last_error_always("GetCursorPos", nullptr);
    *out_pointer = tk_pointer{tk_px_to_os_x(point.x), tk_screen_px_to_os_y(point.y), 0, -1, -1};
    if (os_get_key_state(VK_LBUTTON))
        out_pointer->buttons = TK_BUTTON_SELECT;
    else if (os_get_key_state(VK_RBUTTON))
        out_pointer->buttons = TK_BUTTON_ADJUST;
    os_hwnd deepest = os_window_from_point(point);
    if (!deepest) return nullptr;
    if (os_get_parent(deepest)) out_pointer->gadget = static_cast<int32_t>(os_get_window_id(deepest));
    out_pointer->window = reinterpret_cast<intptr_t>(deepest);
    for (os_hwnd each = deepest; each; each = os_get_parent(each)) {
        if (tk_window_record(each)) {
            out_pointer->window = reinterpret_cast<intptr_t>(each);
            break;
        }
    }
    return nullptr;
}

tk_err tk_set_pointer_position(int32_t x, int32_t y)
{
    if (!os_set_cursor_pos(tk_os_to_px_x(x), tk_os_to_screen_px_y(y)))
        return tk_os_last_error_always("SetCursorPos", nullptr);
    return nullptr;
}

tk_err tk_set_pointer_shape(int32_t code, const char* name, const char* module)
{
    // Every module's cursors are the program's own here.
    (void)module;
    if (code == TK_POINTER_UNCHANGED) return nullptr;
    if (code == TK_POINTER_NONE) {
        os_set_cursor(nullptr);
        return nullptr;
    }
    if (code == TK_POINTER_RESOURCE || code == TK_POINTER_OWN) {
        os_hcursor cursor = nullptr;
        TK_TRY(load_cursor(name, &cursor));
        os_set_cursor(cursor);
        return nullptr;
    }
    if (code == TK_POINTER_ARROW) {
        os_set_cursor(os_load_cursor(OS_CURSOR_ARROW));
    } else if (code >= 2 && code <= TK_POINTER_WAIT) {
        os_set_cursor(os_load_cursor(system_shapes[code - 2]));
    }
    return nullptr;
}
