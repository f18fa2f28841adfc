// Opening the manual: the installed index page handed to the desktop's browser.
#include "app/views/help_topics.h"

#include <cstdio>

#include "platform/os_process.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/path_expand.h"

std::string help_file_address(const std::string& path)
{
    std::string address = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            char hex[4];
            // hex holds "%XX" and its terminator.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            address += hex;
        }
    }
    return address;
}

tk_err help_topics_open()
{
    char path[4096];
    TK_TRY(tk_path_expand(HELP_INDEX, path, sizeof path));
    uint32_t kind = TK_OBJECT_NONE;
    TK_TRY(tk_object_kind(path, &kind));
    if (kind != TK_OBJECT_FILE || path[0] != '/') return tk_make_error_text(0, "{HELPMISSING}", path);
    std::string address = help_file_address(path);
    if (!os_open_address(address.c_str())) return tk_os_last_error_always("xdg-open", "%s", address.c_str());
    return nullptr;
}
