// The default source, kept in the registry so that it survives the manager being unloaded and
// the program being run again.
#include <algorithm>
#include <cstring>

#include "platform/os_registry.h"
#include "platform/twain/dsm/dsm_internal.h"

namespace {
constexpr const char* key_path = "Software\\Tarnwick\\Quorix\\Source Manager";
constexpr const char* value_name = "Default";
}  // namespace

std::string dsm_default_name()
{
    os_hkey key = nullptr;
    if (os_reg_open_key(OS_HKEY_CURRENT_USER, key_path, OS_KEY_READ, &key) != 0) return "";
    char text[64] = "";
    size_t size = sizeof text - 1;
    uint32_t type = 0;
    std::string name;
    if (os_reg_query_value(key, value_name, &type, text, &size) == 0 && type == OS_REG_SZ) {
        text[std::min(size, sizeof text - 1)] = '\0';
        name = text;
    }
    os_reg_close_key(key);
    return name;
}

void dsm_set_default_name(const std::string& name)
{
    os_hkey key = nullptr;
    if (os_reg_create_key(OS_HKEY_CURRENT_USER, key_path, OS_KEY_WRITE, &key) != 0) return;
    os_reg_set_value(key, value_name, OS_REG_SZ, name.c_str(), name.size() + 1);
    os_reg_close_key(key);
}
