// The parser of dialog templates (the text form is described in toolkit/dialogs/dlgtemplate.h).
#include "toolkit/dialogs/dlgtemplate.h"

#include <cstring>
#include <strings.h>

#include "platform/os_message.h"
#include "toolkit/base/restext.h"

namespace {

// Range limits the reader enforces: item positions and the dialog's X and Y run from -max_units to
// max_units, item sizes from 0 and the dialog's size from 1 up to max_units. A template fails at
// the line of its 513th item, because read_item refuses to add once 512 are held.
constexpr int32_t max_units = 4000;     // larger than any screen in dialog units
constexpr size_t max_items = 512;

// One word of a "style" line, with the bits it ORs into the window style and into the extended
// style; each entry sets one of the two and leaves the other 0.
struct Word {
    const char* name;
    uint32_t style;
    uint32_t ex_style;
};

// Matched without regard to case by read_window_style; the extended-style words (toolwindow,
// topmost, acceptfiles, controlparent) add nothing to the plain style.
const Word window_styles[] = {
    {"caption", WS_CAPTION, 0},           {"sysmenu", WS_SYSMENU, 0},
    {"thickframe", WS_THICKFRAME, 0},     {"minimizebox", WS_MINIMIZEBOX, 0},
    {"maximizebox", WS_MAXIMIZEBOX, 0},   {"popup", WS_POPUP, 0},
    {"child", WS_CHILD, 0},               {"visible", WS_VISIBLE, 0},
    {"disabled", WS_DISABLED, 0},         {"hscroll", WS_HSCROLL, 0},
    {"vscroll", WS_VSCROLL, 0},           {"clipchildren", WS_CLIPCHILDREN, 0},
    {"border", WS_BORDER, 0},             {"toolwindow", 0, WS_EX_TOOLWINDOW},
    {"topmost", 0, WS_EX_TOPMOST},        {"acceptfiles", 0, WS_EX_ACCEPTFILES},
    {"controlparent", 0, WS_EX_CONTROLPARENT},
};

// One item keyword, the window class its gadget is made from, and the style it starts with before
// any flags.
struct Kind {
    const char* name;
    const char* class_name;
    uint32_t style;  // WS_TABSTOP here is the default tab stop
};

// "text" and "ltext" give the same gadget. Radio buttons, group boxes, static texts, scroll bars
// and abx gadgets start without WS_TABSTOP, so they need the "tab" flag to be reached with Tab.
const Kind kinds[] = {
    {"push", "BUTTON", uint32_t{BS_PUSHBUTTON} | WS_TABSTOP},
    {"defpush", "BUTTON", uint32_t{BS_DEFPUSHBUTTON} | WS_TABSTOP},
    {"check", "BUTTON", uint32_t{BS_CHECKBOX} | WS_TABSTOP},
    {"autocheck", "BUTTON", uint32_t{BS_AUTOCHECKBOX} | WS_TABSTOP},
    {"radio", "BUTTON", uint32_t{BS_RADIOBUTTON}},
    {"autoradio", "BUTTON", uint32_t{BS_AUTORADIOBUTTON}},
    {"group", "BUTTON", uint32_t{BS_GROUPBOX}},
    {"edit", "EDIT", uint32_t{ES_LEFT} | WS_BORDER | WS_TABSTOP},
    {"text", "STATIC", uint32_t{SS_LEFT}},
    {"ltext", "STATIC", uint32_t{SS_LEFT}},
    {"ctext", "STATIC", uint32_t{SS_CENTER}},
    {"rtext", "STATIC", uint32_t{SS_RIGHT}},
    {"combo", "COMBOBOX", uint32_t{CBS_DROPDOWNLIST} | WS_TABSTOP},
    {"list", "LISTBOX", uint32_t{LBS_NOTIFY} | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {"hscroll", "SCROLLBAR", uint32_t{SBS_HORZ}},
    {"vscroll", "SCROLLBAR", uint32_t{SBS_VERT}},
    {"trackbar", "msctls_trackbar32", uint32_t{TBS_AUTOTICKS} | WS_TABSTOP},
    {"abx", "abx", uint32_t{0}},
};

// Item flags: the bits they set and clear.
struct Flag {
    // read_item removes the clear bits and then ORs in the set bits, so paired flags undo each
    // other and the later word wins. For example, "right center" first gives ES_RIGHT, then center
    // clears ES_RIGHT and sets ES_CENTER, leaving only ES_CENTER.
    const char* name;
    uint32_t set;
    uint32_t clear;
};

// Flags are not checked against the item's kind; their bits go into the style of whatever class
// the item has.
const Flag item_flags[] = {
    {"tab", WS_TABSTOP, 0},
    {"notab", 0, WS_TABSTOP},
    {"group", WS_GROUP, 0},
    {"disabled", WS_DISABLED, 0},
    {"border", WS_BORDER, 0},
    {"noborder", 0, WS_BORDER},
    {"multiline", ES_MULTILINE, 0},
    {"readonly", ES_READONLY, 0},
    {"password", ES_PASSWORD, 0},
    {"right", ES_RIGHT, ES_CENTER},
    {"center", ES_CENTER, ES_RIGHT},
    {"sort", CBS_SORT, 0},
    {"notify", LBS_NOTIFY, 0},
    {"noprefix", SS_NOPREFIX, 0},
    {"autoticks", TBS_AUTOTICKS, TBS_NOTICKS},
    {"noticks", TBS_NOTICKS, TBS_AUTOTICKS},
    {"vert", TBS_VERT, 0},
};

// ORs each word's bits into OUT; the caller has already set out->style to 0, but out->ex_style is
// not reset, so extended bits from every "style" line add up. An unknown word fails the line, and
// so does a line with no words.
bool read_window_style(tk_text_reader& reader, tk_dialog_template* out)
{
    std::string word;
    bool any = false;
    while (reader.word(&word)) {
        any = true;
        uint32_t bits = 0;
        // A raw number is tried before the names, so a word that parse_bits accepts is never
        // looked up as a name.
        if (tk_text_reader::parse_bits(word, &bits)) {
            out->style |= bits;
            continue;
        }
        bool known = false;
        for (const Word& entry : window_styles) {
            if (strcasecmp(entry.name, word.c_str()) != 0) continue;
            out->style |= entry.style;
            out->ex_style |= entry.ex_style;
            known = true;
        }
        if (!known) return false;
    }
    // word() also stops at something that is not a word, such as a quoted text; at_end tells that
    // case apart from the end of the line, so the stray text fails the line.
    return any && reader.at_end();
}

// Reads ID, TEXT, X, Y, WIDTH and HEIGHT in that order, then the flags. The item is appended only
// when the whole line reads, so a failed line leaves out->items as it was.
bool read_item(tk_text_reader& reader, const Kind& kind, tk_dialog_template* out)
{
    // The initialiser follows the order of tk_dialog_item: class, id, text, x, y, width, height,
    // style (the kind's default), ex_style, hidden.
    tk_dialog_item item{kind.class_name, 0, {}, 0, 0, 0, 0, kind.style, 0, false};
    if (!reader.number(&item.id, -1, 65535) || !reader.quoted(&item.text)) return false;
    if (!reader.number(&item.x, -max_units, max_units) || !reader.number(&item.y, -max_units, max_units) ||
        !reader.number(&item.width, 0, max_units) || !reader.number(&item.height, 0, max_units))
        return false;
    std::string word;
    while (reader.word(&word)) {
        uint32_t bits = 0;
        // rfind(prefix, 0) == 0 is a prefix test; "style=0x10" passes "0x10" to parse_bits. When
        // the bits do not parse, the word falls through to the flag table, finds no flag and fails
        // the line.
        if (word.rfind("style=", 0) == 0 && tk_text_reader::parse_bits(word.substr(6), &bits)) {
            item.style |= bits;
            continue;
        }
        if (word.rfind("exstyle=", 0) == 0 && tk_text_reader::parse_bits(word.substr(8), &bits)) {
            item.ex_style |= bits;
            continue;
        }
        if (strcasecmp(word.c_str(), "hidden") == 0) {
            item.hidden = true;
            continue;
        }
        // class_name is a std::string, so == compares its characters. The change clears the low
        // two bits that hold the combo box type and sets CBS_DROPDOWN, turning CBS_DROPDOWNLIST
        // (3) into CBS_DROPDOWN (2). On any other kind, "edit" is not in item_flags and fails the
        // line, and "ownerdraw" below fails the same way.
        if (strcasecmp(word.c_str(), "edit") == 0 && item.class_name == "COMBOBOX") {
            item.style = (item.style & ~0x3u) | CBS_DROPDOWN;
            continue;
        }
        if (strcasecmp(word.c_str(), "ownerdraw") == 0 && item.class_name == "COMBOBOX") {
            item.style |= CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
            continue;
        }
        // The last match wins; each name appears once in the table.
        const Flag* found = nullptr;
        for (const Flag& flag : item_flags)
            if (strcasecmp(flag.name, word.c_str()) == 0) found = &flag;
        if (!found) return false;
        item.style = (item.style & ~found->clear) | found->set;
    }
    // The 512-item cap is checked only after the whole line has read.
    if (!reader.at_end() || out->items.size() >= max_items) return false;
    out->items.push_back(std::move(item));
    return true;
}

}  // namespace

// Resets *out to the defaults first: a popup window with caption and system menu, class "Task",
// and the desktop font (font size 0, no face). After a failure *out keeps whatever was read up to
// the bad line. The first line that is read must be "dialog"; a second "dialog" line is not a
// kind, so it fails as an unknown keyword.
tk_err tk_dialog_template_parse(const char* name, const char* text, size_t length, tk_dialog_template* out)
{
    *out = tk_dialog_template{name ? name : "", 0, 0, 0, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {}, "Task", 0, {}, {}};
    // A null TEXT reads as empty; with no lines, have_size stays false and the error below is
    // raised.
    tk_text_reader reader(text ? text : "", text ? length : 0);
    bool have_size = false;
    while (reader.next_line()) {
        std::string keyword;
        bool good = reader.word(&keyword);
        if (good && strcasecmp(keyword.c_str(), "dialog") == 0 && !have_size) {
            // X and Y come together or not at all: after WIDTH and HEIGHT, anything left on the
            // line must be two numbers and then the end.
            good = reader.number(&out->width, 1, max_units) && reader.number(&out->height, 1, max_units);
            if (good && !reader.at_end())
                good = reader.number(&out->x, -max_units, max_units) && reader.number(&out->y, -max_units, max_units);
            good = good && reader.at_end();
            have_size = good;
        } else if (!good || !have_size) {
            good = false;
        } else if (strcasecmp(keyword.c_str(), "title") == 0) {
            good = reader.quoted(&out->title) && reader.at_end();
        } else if (strcasecmp(keyword.c_str(), "class") == 0) {
            good = reader.word(&out->class_name) && reader.at_end();
        } else if (strcasecmp(keyword.c_str(), "style") == 0) {
            // A "style" line replaces the default window style rather than adding to it, and a
            // later "style" line replaces an earlier one.
            out->style = 0;
            good = read_window_style(reader, out);
        } else if (strcasecmp(keyword.c_str(), "font") == 0) {
            // POINTS runs from 1 to 72; the face is optional, and nothing may follow it.
            good = reader.number(&out->font_points, 1, 72) && (reader.at_end() || reader.quoted(&out->font_face)) &&
                   reader.at_end();
        } else {
            const Kind* kind = nullptr;
            for (const Kind& each : kinds)
                if (strcasecmp(each.name, keyword.c_str()) == 0) kind = &each;
            good = kind && read_item(reader, *kind, out);
        }
        // The error names the template and the reader's current line.
        if (!good) return tk_make_error_f(TK_ERR_RESOURCE_DAMAGED, out->name.c_str(), reader.line_number());
    }
    // With no "dialog" line at all, the line reported is one past the last line the reader
    // reached.
    if (!have_size) return tk_make_error_f(TK_ERR_RESOURCE_DAMAGED, out->name.c_str(), reader.line_number() + 1);
    return nullptr;
}
