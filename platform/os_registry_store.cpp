// The registry's contents in memory: keys, values and the forgiving text reader and writer.
#include "platform/os_registry_store.h"

#include <cstdio>

namespace {

// Indexed by os_reg_root. The writer always uses these long names.
const char* const long_names[OS_REG_ROOT_COUNT] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG",
};
// Short names are only accepted when reading.
const char* const short_names[OS_REG_ROOT_COUNT] = {"HKCR", "HKCU", "HKLM", "HKU", "HKCC"};

// ASCII only. Bytes outside A to Z, including UTF-8 bytes, must match exactly.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_folded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Returns -1 for anything else, and callers reject the input on a negative result.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The writer emits lowercase hex. The readers accept both cases.
const char hex_chars[] = "0123456789abcdef";

// ---- reading -----------------------------------------------------------------------------------

// A cursor over one line.
struct Cursor {
    std::string_view text;
    size_t at = 0;
    bool done() const { return at >= text.size(); }
    char peek() const { return done() ? '\0' : text[at]; }
    // The done() test stops a NUL argument from matching the '\0' that peek gives at the end.
    bool take(char c)
    {
        if (peek() != c || done()) return false;
        ++at;
        return true;
    }
    bool take(std::string_view word)
    {
        // substr clamps at the end, so a shorter remainder simply fails the compare. `at` moves
        // only on a match.
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
    void skip_blanks()
    {
        while (!done() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
};

// A quoted string with escapes; false for a truncated or malformed one.
bool read_quoted(Cursor& in, std::string* out)
{
    if (!in.take('"')) return false;
    for (;;) {
        if (in.done()) return false;
        char c = in.text[in.at++];
        if (c == '"') return true;
        // Bytes of 0x80 and above pass through unchanged. Only ASCII control bytes are refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;  // raw control bytes: damage
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        if (in.done()) return false;
        char e = in.text[in.at++];
        switch (e) {
        case '\\': out->push_back('\\'); break;
        case '"': out->push_back('"'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'x': {
            // "\x" needs two more characters. "\x4" at the end of a line fails.
            if (in.at + 2 > in.text.size()) return false;
            int high = hex_digit(in.text[in.at]), low = hex_digit(in.text[in.at + 1]);
            if (high < 0 || low < 0) return false;
            out->push_back(static_cast<char>(high * 16 + low));
            in.at += 2;
            break;
        }
        default: return false;
        }
    }
}

// "01,02,ff" (blanks allowed around the commas); an empty list is allowed.
bool read_hex_bytes(Cursor& in, std::string* out)
{
    in.skip_blanks();
    if (in.done()) return true;
    for (;;) {
        in.skip_blanks();
        if (in.at + 2 > in.text.size()) return false;
        int high = hex_digit(in.text[in.at]), low = hex_digit(in.text[in.at + 1]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<char>(high * 16 + low));
        in.at += 2;
        in.skip_blanks();
        if (in.done()) return true;
        if (!in.take(',')) return false;
    }
}

// The data after "=": a string, expand:"...", dword:XXXXXXXX, hex:..., hex(N):...
bool read_data(Cursor& in, os_reg_value* value)
{
    // The data starts empty. Hex bytes are appended by read_hex_bytes.
    value->data.clear();
    bool expand = in.take("expand:");
    if (expand || in.peek() == '"') {
        value->type = expand ? OS_REG_EXPAND_SZ : OS_REG_SZ;
        if (!read_quoted(in, &value->data)) return false;
        // The NUL is added back because stored strings keep their terminator.
        value->data.push_back('\0');
        return true;
    }
    if (in.take("dword:")) {
        uint32_t number = 0;
        int digits = 0;
        // At most eight digits are consumed. A ninth is left on the line, and read_value_line then
        // rejects the line as having trailing text.
        while (!in.done() && hex_digit(in.peek()) >= 0 && digits < 8) {
            number = number * 16 + static_cast<uint32_t>(hex_digit(in.text[in.at++]));
            ++digits;
        }
        if (digits == 0) return false;
        value->type = OS_REG_DWORD;
        // Stored little-endian, so dword:0000000a becomes the bytes 0a 00 00 00.
        for (int i = 0; i < 4; ++i) value->data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
        return true;
    }
    if (in.take("hex:")) {
        value->type = OS_REG_BINARY;
        return read_hex_bytes(in, &value->data);
    }
    if (in.take("hex(")) {
        uint32_t type = 0;
        int digits = 0;
        while (!in.done() && hex_digit(in.peek()) >= 0 && digits < 8) {
            type = type * 16 + static_cast<uint32_t>(hex_digit(in.text[in.at++]));
            ++digits;
        }
        // hex(N) needs at least one digit and the closing "):". The digits are the value's type.
        if (digits == 0 || !in.take("):")) return false;
        value->type = type;
        return read_hex_bytes(in, &value->data);
    }
    return false;
}

// A key name with %HH escapes.
bool decode_key(std::string_view text, std::string* out)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        if (c != '%') {
            out->push_back(c);
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

// "[ROOT\path]": the key, created; null for a line that names no known root.
os_reg_key_node* read_section(os_reg_store* store, std::string_view line)
{
    size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) return nullptr;
    std::string full;
    if (!decode_key(line.substr(1, close - 1), &full)) return nullptr;
    size_t slash = full.find('\\');
    // Everything up to the first "\" is the root, long or short in any case. "[HKLM]" names the
    // root's own key.
    int root = os_reg_root_from_name(std::string_view(full).substr(0, slash));
    if (root < 0) return nullptr;
    std::string_view path = slash == std::string::npos ? std::string_view() : std::string_view(full).substr(slash + 1);
    // Creating rather than finding merges repeated sections. The path is normalised there, so
    // "[HKCU\\a\]" is key "a".
    return os_reg_store_create(store, root, path);
}

void read_value_line(os_reg_key_node* key, std::string_view line)
{
    Cursor in{line};
    // Value-initialised, so the name starts empty and stays so for "@".
    os_reg_value value{};
    // A quoted empty name also lands on the default value, the same as "@".
    if (!in.take('@') && !read_quoted(in, &value.name)) return;
    in.skip_blanks();
    if (!in.take('=')) return;
    in.skip_blanks();
    if (!read_data(in, &value)) return;
    in.skip_blanks();
    if (!in.done()) return;  // something unexpected after the data: the line is not trusted
    // A repeated name, compared ignoring case, takes the later type and data but keeps its first
    // spelling and position.
    if (os_reg_value* existing = os_reg_store_value(key, value.name)) {
        existing->type = value.type;
        existing->data = std::move(value.data);
    } else {
        key->values.push_back(std::move(value));
    }
}

// ---- writing -----------------------------------------------------------------------------------

void write_quoted(std::string* out, std::string_view text)
{
    out->push_back('"');
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': *out += "\\\\"; break;
        case '"': *out += "\\\""; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        case '\t': *out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F) {
                *out += "\\x";
                out->push_back(hex_chars[u >> 4]);
                out->push_back(hex_chars[u & 15]);
            } else {
                out->push_back(c);
            }
        }
    }
    out->push_back('"');
}

// Comma-separated with no blanks. Empty data writes nothing, which read_hex_bytes accepts back.
void write_hex(std::string* out, std::string_view data)
{
    for (size_t i = 0; i < data.size(); ++i) {
        unsigned char u = static_cast<unsigned char>(data[i]);
        if (i) out->push_back(',');
        out->push_back(hex_chars[u >> 4]);
        out->push_back(hex_chars[u & 15]);
    }
}

// "%" is escaped itself, so "50%" becomes "50%25" and decoding is unambiguous. "\" is left raw
// because it separates the components.
void write_key_name(std::string* out, std::string_view name)
{
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '%') {
            out->push_back('%');
            out->push_back(hex_chars[u >> 4]);
            out->push_back(hex_chars[u & 15]);
        } else {
            out->push_back(c);
        }
    }
}

// A string value is written as a quoted string when it is one NUL-terminated text.
bool plain_string(const os_reg_value& value)
{
    if (value.type != OS_REG_SZ && value.type != OS_REG_EXPAND_SZ) return false;
    if (value.data.empty() || value.data.back() != '\0') return false;
    return value.data.find('\0') == value.data.size() - 1;
}

void write_value(std::string* out, const os_reg_value& value)
{
    if (value.name.empty())
        out->push_back('@');
    else
        write_quoted(out, value.name);
    out->push_back('=');
    if (plain_string(value)) {
        if (value.type == OS_REG_EXPAND_SZ) *out += "expand:";
        // The terminator is left off because read_data appends it again.
        write_quoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == OS_REG_DWORD && value.data.size() == 4) {
        uint32_t number = 0;
        // Reassembles the little-endian bytes. 0a 00 00 00 becomes 10 and is written as
        // dword:0000000a.
        for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(value.data[i]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        *out += text;
    } else if (value.type == OS_REG_BINARY) {
        *out += "hex:";
        write_hex(out, value.data);
    } else {
        // Room for "hex(ffffffff):" and its NUL.
        char text[24];
        std::snprintf(text, sizeof text, "hex(%x):", value.type);
        *out += text;
        write_hex(out, value.data);
    }
    out->push_back('\n');
}

}  // namespace

const char* os_reg_root_name(int root)
{
    // Out-of-range roots get "" instead of indexing past the table.
    return root >= 0 && root < OS_REG_ROOT_COUNT ? long_names[root] : "";
}

int os_reg_root_from_name(std::string_view name)
{
    for (int root = 0; root < OS_REG_ROOT_COUNT; ++root)
        if (equal_folded(name, long_names[root]) || equal_folded(name, short_names[root])) return root;
    return -1;
}

// "\a\\b\" becomes "a\b". Case is kept.
std::string os_reg_normalise(std::string_view path)
{
    std::string out;
    size_t start = 0;
    // The `<=` lets the component after the last "\" be taken. Starting past the end then stops
    // the loop.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!out.empty()) out.push_back('\\');
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// Root 2 with "Software\Foo" gives "2\software\foo". The "\" after the digit makes the root's id
// "2\" a prefix of every id under that root.
std::string os_reg_store_id(int root, std::string_view normalised_path)
{
    std::string id(1, static_cast<char>('0' + root));
    id.push_back('\\');
    for (char c : normalised_path) id.push_back(fold(c));
    return id;
}

os_reg_key_node* os_reg_store_find(os_reg_store* store, int root, std::string_view path)
{
    // The path is normalised again here, so callers may pass raw paths.
    auto found = store->keys.find(os_reg_store_id(root, os_reg_normalise(path)));
    return found == store->keys.end() ? nullptr : &found->second;
}

// For "a\b" entries for "a" and then "a\b" are ensured. Only an empty path yields the root's own
// entry. Existing entries keep their first spelling.
os_reg_key_node* os_reg_store_create(os_reg_store* store, int root, std::string_view path)
{
    std::string normal = os_reg_normalise(path);
    os_reg_key_node* node = nullptr;
    // The root itself, then each prefix ending before a "\", then the whole path.
    for (size_t end = 0;; ++end) {
        if (end < normal.size() && normal[end] != '\\') continue;
        if (end != 0 || normal.empty()) {
            std::string prefix = normal.substr(0, end);
            auto [it, inserted] = store->keys.try_emplace(os_reg_store_id(root, prefix));
            if (inserted) {
                it->second.root = root;
                it->second.path = prefix;
            }
            node = &it->second;
        }
        if (end >= normal.size()) break;
    }
    return node;
}

bool os_reg_store_has_subkeys(const os_reg_store& store, int root, std::string_view path)
{
    std::string id = os_reg_store_id(root, os_reg_normalise(path));
    // A root's id "2\" already ends in "\", so only a non-root id gets another. The id stays a
    // prefix of exactly its descendants.
    if (id.size() > 2) id.push_back('\\');  // below the root every id of a subkey starts so
    auto it = store.keys.lower_bound(id);
    for (; it != store.keys.end() && it->first.compare(0, id.size(), id) == 0; ++it)
        if (it->first.size() > id.size()) return true;
    return false;
}

os_reg_value* os_reg_store_value(os_reg_key_node* key, std::string_view name)
{
    // A linear scan that returns the first name equal when case is ignored.
    for (os_reg_value& value : key->values)
        if (equal_folded(value.name, name)) return &value;
    return nullptr;
}

// Clears the store first, so the result reflects only DATA.
void os_reg_store_parse(os_reg_store* store, const char* data, size_t length)
{
    store->keys.clear();
    std::string_view text(data, length);
    os_reg_key_node* key = nullptr;  // values outside a known section are dropped
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Removing a trailing CR lets files with CRLF line ends read the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines and lines starting with ";" or "#" are skipped.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // A section with an unknown root leaves `key` null, so its values are dropped until
            // the next good section.
            key = read_section(store, line);
            continue;
        }
        if (key) read_value_line(key, line);
    }
}

// Entries are written in id order. Keys with no values still get a section, so they survive being
// parsed again.
std::string os_reg_store_format(const os_reg_store& store)
{
    std::string out = "; Quorix registry: keys and values of the program's settings store.\n";
    for (const auto& [id, key] : store.keys) {
        out += "\n[";
        write_key_name(&out, os_reg_root_name(key.root));
        if (!key.path.empty()) {
            out.push_back('\\');
            write_key_name(&out, key.path);
        }
        out += "]\n";
        for (const os_reg_value& value : key.values) write_value(&out, value);
    }
    return out;
}
