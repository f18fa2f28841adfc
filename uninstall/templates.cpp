// Reading the uninstaller's templates and making their windows.
#include "uninstall/templates.h"

#include <cstdlib>
#include <strings.h>

#include "platform/os_font.h"
#include "platform/os_resource.h"
#include "platform/os_window.h"
#include "uninstall/messages.h"

namespace {

// Maps one word of a style line to its window style bits; read_line matches the word without
// regard to case.
struct Word {
    const char* name;
    uint32_t bits;
};

const Word window_styles[] = {
    {"popup", WS_POPUP},     {"child", WS_CHILD},     {"caption", WS_CAPTION},
    {"sysmenu", WS_SYSMENU}, {"visible", WS_VISIBLE}, {"minimizebox", WS_MINIMIZEBOX},
};

// A control keyword with its window class and base style; un_template_make adds WS_CHILD and
// WS_VISIBLE to each control it makes.
struct Kind {
    const char* name;
    const char* class_name;
    uint32_t style;
};

const Kind kinds[] = {
    {"text", "STATIC", uint32_t{SS_LEFT}},
    {"push", "BUTTON", uint32_t{BS_PUSHBUTTON} | WS_TABSTOP},
    {"defpush", "BUTTON", uint32_t{BS_DEFPUSHBUTTON} | WS_TABSTOP},
    {"autocheck", "BUTTON", uint32_t{BS_AUTOCHECKBOX} | WS_TABSTOP},
    {"list", "LISTBOX", WS_BORDER | WS_VSCROLL | WS_TABSTOP},
};

// The words of one line: plain words, and quoted texts with their quotes taken off.
bool split_line(const std::string& line, std::vector<std::string>* out)
{
    // Cleared first so a blank line yields no words rather than the previous line's.
    out->clear();
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
            continue;
        }
        std::string word;
        // Inside quotes a doubled quote adds one quote and a single quote ends the text, so "say
        // ""hi""" gives say "hi"; a line that ends before the closing quote fails.
        if (line[at] == '"') {
            for (++at;; ++at) {
                if (at >= line.size()) return false;
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        word += '"';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                word += line[at];
            }
        } else {
            while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') word += line[at++];
        }
        // An empty quoted text "" still adds an empty word, so the later words keep their
        // positions.
        out->push_back(word);
    }
    return true;
}

bool number(const std::string& word, int32_t* out)
{
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 10);
    // The empty check is needed because strtol on "" gives 0 with end at the terminator, which
    // would pass; only plain decimals from 0 to 4000 with nothing after are taken.
    if (word.empty() || *end || value < 0 || value > 4000) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

std::string expand(const std::string& text)
{
    // Only text longer than two characters wrapped in braces is looked up, so "{X}" becomes
    // un_msg("X") while "{}" stays as written.
    if (text.size() > 2 && text.front() == '{' && text.back() == '}')
        return un_msg(text.substr(1, text.size() - 2).c_str());
    return text;
}

bool read_line(const std::vector<std::string>& words, un_template* out)
{
    // words is never empty here because un_template_load skips empty lines.
    const std::string& keyword = words[0];
    if (strcasecmp(keyword.c_str(), "dialog") == 0)
        return words.size() == 3 && number(words[1], &out->width) && number(words[2], &out->height);
    // Width stays 0 until a dialog line is read, so every other keyword is refused before it.
    if (out->width == 0) return false;
    if (strcasecmp(keyword.c_str(), "title") == 0 && words.size() == 2) {
        out->title = expand(words[1]);
        return true;
    }
    if (strcasecmp(keyword.c_str(), "class") == 0 && words.size() == 2) {
        out->class_name = words[1];
        return true;
    }
    if (strcasecmp(keyword.c_str(), "style") == 0) {
        // A style line replaces any earlier one rather than adding to it; one unknown word fails
        // the whole line.
        out->style = 0;
        for (size_t i = 1; i < words.size(); ++i) {
            const Word* found = nullptr;
            for (const Word& each : window_styles)
                if (strcasecmp(each.name, words[i].c_str()) == 0) found = &each;
            if (!found) return false;
            out->style |= found->bits;
        }
        return true;
    }
    for (const Kind& kind : kinds) {
        if (strcasecmp(kind.name, keyword.c_str()) != 0) continue;
        // The first kind whose name matches decides the line: the comma expression appends the
        // item only when there are exactly seven words and all five numbers parse.
        un_template_item item{kind.class_name, 0, expand(words.size() > 2 ? words[2] : ""), 0, 0, 0, 0, kind.style};
        return words.size() == 7 && number(words[1], &item.id) && number(words[3], &item.x) &&
               number(words[4], &item.y) && number(words[5], &item.width) && number(words[6], &item.height) &&
               (out->items.push_back(item), true);
    }
    return false;
}

// The dialog base units of the desktop font.
void base_units(os_font font, int32_t* out_x, int32_t* out_y)
{
    // Averaging over 52 letters rounds to the nearest pixel, e.g. a width of 338 gives (338 + 26)
    // / 52 = 7; 6 and 13 are used when the font gives no size.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int32_t letters = static_cast<int32_t>(sizeof alphabet - 1);
    int32_t width = os_text_width(font, alphabet, letters);
    os_text_metrics metrics{};
    os_font_metrics(font, &metrics);
    *out_x = width > 0 ? (width + letters / 2) / letters : 6;
    *out_y = metrics.height > 0 ? metrics.height : 13;
}

}  // namespace

std::string un_template_load(const char* name, un_template* out)
{
    *out = un_template{};
    const void* data = nullptr;
    size_t size = 0;
    if (!os_find_resource(name, "DIALOG", &data, &size)) return std::string("no template ") + name;
    const char* text = static_cast<const char*>(data);
    size_t start = 0;
    int line_number = 0;
    std::vector<std::string> words;
    // A last line without a newline is still read, since end stops at size; a '\r' before the
    // newline is dropped by split_line as blank space.
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        std::string line(text + start, end - start);
        start = end + 1;
        ++line_number;
        if (!split_line(line, &words)) return std::string(name) + ": line " + std::to_string(line_number);
        if (words.empty() || words[0][0] == '#') continue;
        if (!read_line(words, out)) return std::string(name) + ": line " + std::to_string(line_number);
    }
    // A resource with no dialog line is an error even if it has no other lines.
    if (out->width == 0) return std::string(name) + ": no size";
    return {};
}

os_hwnd un_template_make(const un_template& layout, os_hwnd parent)
{
    os_font font = os_font_default();
    int32_t unit_x, unit_y;
    base_units(font, &unit_x, &unit_y);
    // With unit_x 7 and unit_y 13, 100 units across is 700 / 4 = 175 pixels and 50 units down is
    // 650 / 8 = 81.
    auto across = [&](int32_t units) { return units * unit_x / 4; };
    auto down = [&](int32_t units) { return units * unit_y / 8; };

    const bool child = layout.style & WS_CHILD;
    int32_t x = 0, y = 0;
    // A child stays at its parent's top-left corner; a top-level window is centred across and a
    // third of the way down, or left at 0,0 when the screen size can't be read.
    if (!child) {
        os_screen_metrics screen{};
        if (os_get_screen_metrics(&screen)) {
            x = (screen.width_px - across(layout.width)) / 2;
            y = (screen.height_px - down(layout.height)) / 3;
        }
    }
    // WS_VISIBLE is taken off so the window is always returned hidden.
    os_hwnd window = os_create_window(0, layout.class_name.c_str(), layout.title.c_str(), layout.style & ~WS_VISIBLE,
                                      x, y, across(layout.width), down(layout.height), parent, 0, nullptr);
    if (!window) return nullptr;
    os_send_message(window, WM_SETFONT, reinterpret_cast<os_wparam>(font), 0);
    for (const un_template_item& item : layout.items) {
        // Each size is the difference of converted edges, so neighbouring controls line up: x 10
        // and width 5 with unit_x 7 gives 17 to 26, 9 pixels, not 5 * 7 / 4 = 8.
        const int32_t left = across(item.x), top = down(item.y);
        os_hwnd control = os_create_window(0, item.class_name.c_str(), item.text.c_str(),
                                           item.style | WS_CHILD | WS_VISIBLE, left, top,
                                           across(item.x + item.width) - left, down(item.y + item.height) - top,
                                           window, item.id, nullptr);
        // If any control fails, the window is destroyed and null is returned.
        if (!control) {
            os_destroy_window(window);
            return nullptr;
        }
        os_send_message(control, WM_SETFONT, reinterpret_cast<os_wparam>(font), 0);
    }
    return window;
}
