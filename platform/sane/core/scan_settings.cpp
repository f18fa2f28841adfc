// The scanner service's memory in the registry.
#include "platform/sane/core/scan_settings.h"

#include "platform/os_registry.h"

namespace {

// Root key under the current user. The last device and the service's own values are values of this
// key itself, while each device's option settings sit in a subkey below it, named by device_key.
constexpr const char* base_key = "Software\\Tarnwick\\Quorix\\Scanners";

// The subkey is built from backend, vendor and model rather than the opening name, so the same
// scanner reappearing under another name reuses its settings. Backend "net", vendor "A" and model
// "B" give the leaf "net A B".
std::string device_key(const ScanDeviceInfo& device)
{
    std::string leaf = device.backend + " " + device.vendor + " " + device.model;
    // A backslash would split the leaf into nested subkeys, so it becomes a slash: model "X\Y" is
    // stored under "X/Y".
    for (char& c : leaf)
        if (c == '\\') c = '/';
    return std::string(base_key) + "\\" + leaf;
}

std::string read_text(os_hkey key, const char* name)
{
    size_t size = 0;
    uint32_t type = 0;
    // The first query passes no buffer, only to learn the type and byte size. A missing value, a
    // non-string type and a zero size all give "", so callers cannot tell these apart.
    if (os_reg_query_value(key, name, &type, nullptr, &size) != 0 || type != OS_REG_SZ || size == 0) return "";
    std::string text(size, '\0');
    if (os_reg_query_value(key, name, &type, text.data(), &size) != 0) return "";
    // The reported size counts the terminator that write_text stores, so the text is cut at the
    // first NUL. "abc" kept as 4 bytes comes back as 3 characters; with no NUL the whole size is
    // kept.
    text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
    return text;
}

void write_text(os_hkey key, const char* name, const std::string& text)
{
    // Writes size + 1 bytes so the terminator is stored; a failed write is not reported.
    os_reg_set_value(key, name, OS_REG_SZ, text.c_str(), text.size() + 1);
}

}  // namespace

std::string scan_settings_value(const char* name)
{
    os_hkey key = nullptr;
    // With no key yet, because nothing was ever saved, the result is "", just as for a missing
    // value.
    if (os_reg_open_key(OS_HKEY_CURRENT_USER, base_key, OS_KEY_READ, &key) != 0) return "";
    std::string value = read_text(key, name);
    os_reg_close_key(key);
    return value;
}

void scan_settings_set_value(const char* name, const std::string& value)
{
    os_hkey key = nullptr;
    // The key is created on the first write; if that fails, the value is silently not kept.
    if (os_reg_create_key(OS_HKEY_CURRENT_USER, base_key, OS_KEY_WRITE, &key) != 0) return;
    write_text(key, name, value);
    os_reg_close_key(key);
}

// Reads the five fields stored by scan_settings_set_last_device; an absent field reads as "".
bool scan_settings_last_device(ScanDeviceInfo* out)
{
    os_hkey key = nullptr;
    if (os_reg_open_key(OS_HKEY_CURRENT_USER, base_key, OS_KEY_READ, &key) != 0) return false;
    ScanDeviceInfo device;
    device.name = read_text(key, "Name");
    device.vendor = read_text(key, "Vendor");
    device.model = read_text(key, "Model");
    device.type = read_text(key, "Type");
    device.backend = read_text(key, "Backend");
    // Marks the record as coming from the store rather than from this run's discovery.
    device.remembered = true;
    os_reg_close_key(key);
    // An empty Name means no device was ever stored; *out is then left untouched.
    if (device.name.empty()) return false;
    *out = device;
    return true;
}

void scan_settings_set_last_device(const ScanDeviceInfo& device)
{
    os_hkey key = nullptr;
    if (os_reg_create_key(OS_HKEY_CURRENT_USER, base_key, OS_KEY_WRITE, &key) != 0) return;
    write_text(key, "Name", device.name);
    write_text(key, "Vendor", device.vendor);
    write_text(key, "Model", device.model);
    write_text(key, "Type", device.type);
    write_text(key, "Backend", device.backend);
    os_reg_close_key(key);
}

// Enumerates the device subkey's values by index until the enumeration call fails, so the result
// follows the registry's enumeration order. A missing subkey gives an empty list.
ScanSettings scan_settings_load(const ScanDeviceInfo& device)
{
    ScanSettings settings;
    os_hkey key = nullptr;
    if (os_reg_open_key(OS_HKEY_CURRENT_USER, device_key(device).c_str(), OS_KEY_READ, &key) != 0) return settings;
    for (uint32_t index = 0;; ++index) {
        char name[256];
        uint32_t type = 0;
        size_t size = 0;
        // This call only fetches the name and type; the text is read again by name through
        // read_text.
        if (os_reg_enum_value(key, index, name, sizeof name, &type, nullptr, &size) != 0) break;
        // Non-string values and the unnamed default value are skipped.
        if (type != OS_REG_SZ || !name[0]) continue;
        settings.emplace_back(name, read_text(key, name));
    }
    os_reg_close_key(key);
    return settings;
}

void scan_settings_save(const ScanDeviceInfo& device, const ScanSettings& settings)
{
    os_hkey key = nullptr;
    if (os_reg_create_key(OS_HKEY_CURRENT_USER, device_key(device).c_str(), OS_KEY_WRITE, &key) != 0) return;
    // Only the given names are written. Values kept earlier for names absent from SETTINGS stay as
    // they were, and for a repeated name the later pair wins.
    for (const auto& [name, value] : settings) write_text(key, name.c_str(), value);
    os_reg_close_key(key);
}
