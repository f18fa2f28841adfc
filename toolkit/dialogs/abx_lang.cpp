// The abx description language: commands, escapes, conditions and colour codes.
#include "platform/os_dc.h"
#include "toolkit/dialogs/abx.h"
#include "toolkit/graphics/screen.h"

namespace {

// The end of the argument that starts at POS: the next backslash that is not doubled.
size_t argument_end(const std::string& text, size_t pos)
{
    // A doubled backslash stands for one escaped backslash and is skipped as a pair. A single
    // backslash starts the next command and ends the argument.
    while (pos < text.size()) {
        if (text[pos] == '\\') {
            if (pos + 1 < text.size() && text[pos + 1] == '\\') {
                pos += 2;
                continue;
            }
            return pos;
        }
        ++pos;
    }
    return pos;
}

// Any letter other than these gives 0, which tk_abx_condition treats as not a term.
uint32_t state_bit(char term)
{
    switch (term) {
    case 'S': return TK_GADGET_SELECTED;
    case 'P': return TK_GADGET_PRESSED;
    case 'M': return TK_GADGET_M;
    case 'F': return TK_GADGET_FOCUS;
    case 'G': return TK_GADGET_GREYED;
    default: return 0;
    }
}

}  // namespace

bool tk_abx_next(const std::string& description, size_t* pos, tk_abx_command* out)
{
    size_t at = *pos;
    if (at >= description.size()) return false;
    // A description that does not begin with a single backslash starts with text, which is
    // reported as an 's' command. For example, "Hi\L" gives s "Hi" and then L.
    if (description[at] != '\\' || (at + 1 < description.size() && description[at + 1] == '\\')) {
        // Text before the first command.
        size_t end = argument_end(description, at);
        *out = tk_abx_command{'s', at, end - at};
        *pos = end;
        return true;
    }
    // A lone backslash at the very end stops parsing, and the position moves to the end.
    if (at + 1 >= description.size()) {
        *pos = description.size();
        return false;
    }
    // The argument starts after the backslash and the letter, and it may be empty, as in "\L\sHi".
    size_t start = at + 2;
    size_t end = argument_end(description, start);
    *out = tk_abx_command{description[at + 1], start, end - start};
    *pos = end;
    return true;
}

bool tk_abx_find(const std::string& description, char letter, tk_abx_command* out)
{
    size_t pos = 0;
    tk_abx_command command;
    while (tk_abx_next(description, &pos, &command)) {
        // This finds the first command with the letter, including the 's' made for leading text.
        if (command.letter == letter) {
            *out = command;
            return true;
        }
    }
    return false;
}

std::string tk_abx_escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        if (c == '\\') out.push_back('\\');
    }
    return out;
}

std::string tk_abx_unescape(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        out.push_back(raw[i]);
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') ++i;
    }
    return out;
}

bool tk_abx_replace(std::string* description, char letter, const std::string& text)
{
    tk_abx_command command;
    if (!tk_abx_find(*description, letter, &command)) return false;
    // Only the first argument with that letter is replaced. The text is escaped so that its
    // backslashes do not end the argument.
    description->replace(command.start, command.length, tk_abx_escape(text));
    return true;
}

bool tk_abx_condition_mentions_grey(const std::string& raw) { return raw.find('G') != std::string::npos; }

// Terms are read left to right with no precedence: '+' ORs a term in, '-' ANDs it, and a term with
// no sign replaces the value. Pairs of '!' cancel each other. With only F set, "S+F" is true and
// "S-F" is false. An empty condition is true.
bool tk_abx_condition(const std::string& raw, uint32_t state)
{
    bool value = true;
    size_t i = 0;
    while (i < raw.size()) {
        char combine = 0;
        if (raw[i] == '+' || raw[i] == '-') combine = raw[i++];
        bool negate = false;
        while (i < raw.size() && raw[i] == '!') {
            negate = !negate;
            ++i;
        }
        // A sign or '!' at the end with no term after it leaves the value unchanged.
        if (i >= raw.size()) break;
        char term = raw[i++];
        bool term_value;
        if (term == '1') term_value = true;
        else if (term == '0') term_value = false;
        else if (uint32_t bit = state_bit(term)) term_value = (state & bit) != 0;
        else continue;  // not a term: ignored
        if (negate) term_value = !term_value;
        if (combine == '+') value = value || term_value;
        else if (combine == '-') value = value && term_value;
        else value = term_value;
    }
    return value;
}

bool tk_abx_colour(uint32_t code, uint32_t* out_colour)
{
    // When the low byte is 1, the colour is the code shifted right by 8: 0x12345601 gives
    // 0x123456.
    if ((code & 0xFF) == 1) {
        *out_colour = code >> 8;
        return true;
    }
    // Codes 2 to 17 pick one of 16 desktop colours, shifted like the direct form; codes 18 to 254
    // pick system colour code - 18. Any other code is refused.
    if (code >= 2 && code <= 17) {
        *out_colour = tk_screen_info()->desktop_colours[code - 2] >> 8;
        return true;
    }
    if (code >= 18 && code <= 254) {
        *out_colour = os_get_sys_color(static_cast<int>(code - 18));
        return true;
    }
    return false;
}
