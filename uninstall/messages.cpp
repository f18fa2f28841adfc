// Looking up the uninstaller's message tokens, and formatting the system's errors.
#include "uninstall/messages.h"

#include <cstring>

#include "platform/os_error.h"
#include "platform/os_resource.h"

namespace {

// The text after "TOKEN:" on its line of the messages resource, or "" when absent.
bool find_text(const char* token, std::string* out)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!os_find_resource("Messages", "MESSAGES", &data, &size)) return false;
    const char* text = static_cast<const char*>(data);
    const size_t length = std::strlen(token);
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        size_t line = end - start;
        if (line > length && text[start + length] == ':' && std::memcmp(text + start, token, length) == 0) {
            out->assign(text + start + length + 1, line - length - 1);
            if (!out->empty() && out->back() == '\r') out->pop_back();
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string un_msg(const char* token, std::initializer_list<std::string> args)
{
    std::string pattern;
    if (!find_text(token, &pattern)) return token;
    // Arguments are put in as they are: they are never read as patterns themselves.
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (next != args.end()) out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string un_os_reason(const char* operation, int code)
{
    char text[200];
    os_error_text(code, text, sizeof text);
    return std::string(text) + " (" + operation + ") (" + std::to_string(code) + ")";
}

std::string un_printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return out;
}
