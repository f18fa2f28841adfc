// Registry values and keys removed through the registry calls.
#include "uninstall/key_removal.h"

#include <vector>

#include "platform/os_error.h"
#include "platform/os_registry.h"
#include "uninstall/messages.h"

namespace {

// root stays -1 until parse has matched a root name.
struct KeyEntry {
    int root = -1;
    std::string key;    // normalised
    std::string value;  // "" for the key itself
};

// Splits TEXT; returns "" or why it cannot be carried out.
std::string parse(const std::string& text, KeyEntry* out)
{
    // Splits "ROOT\A\B\V" into root "ROOT", key "A\B" and value "V". "ROOT\A\B\" ends in a
    // backslash, so its value is "" and it names the key itself. "ROOT\V" has no second backslash
    // and is refused as a value of the root key.
    size_t first = text.find('\\');
    if (first == std::string::npos) return un_msg(text.empty() ? "WHYKBAD" : "WHYKROOT");
    out->root = os_reg_root_from_name(std::string_view(text).substr(0, first));
    if (out->root < 0) return un_msg("WHYKNAME");
    std::string rest = text.substr(first + 1);
    size_t last = rest.rfind('\\');
    if (last == std::string::npos) return un_msg("WHYKROOT");  // a value of the root key
    out->key = os_reg_normalise(rest.substr(0, last));
    out->value = rest.substr(last + 1);
    // Catches text such as "ROOT\\V", where the part between the two backslashes is empty.
    if (out->key.empty()) return un_msg("WHYKROOT");
    return {};
}

// The key in the report's form, ending with "\" like a key entry of the log.
std::string shown(int root, const std::string& key) { return std::string(os_reg_root_name(root)) + "\\" + key + "\\"; }

// The names of the keys directly inside KEY; false with CODE when it cannot be opened.
bool subkeys(int root, const std::string& key, std::vector<std::string>* out, int* code)
{
    out->clear();
    os_hkey handle = nullptr;
    *code = os_reg_open_key(root, key.c_str(), OS_KEY_READ, &handle);
    if (*code) return false;
    char name[1024];
    // Enumeration stops at the first nonzero result, so a failing read ends the list early, as
    // does a name too long for the buffer.
    for (uint32_t index = 0; os_reg_enum_key(handle, index, name, sizeof name) == 0; ++index) out->push_back(name);
    os_reg_close_key(handle);
    return true;
}

bool is_empty_key(int root, const std::string& key)
{
    os_hkey handle = nullptr;
    if (os_reg_open_key(root, key.c_str(), OS_KEY_READ, &handle)) return false;
    // The buffer is tiny because only the result code is looked at. Any result other than
    // OS_ERROR_NO_MORE_ITEMS, such as a name too long for it, counts as not empty.
    char name[8];
    size_t size = 0;
    bool empty = os_reg_enum_value(handle, 0, name, sizeof name, nullptr, nullptr, &size) == OS_ERROR_NO_MORE_ITEMS &&
                 os_reg_enum_key(handle, 0, name, sizeof name) == OS_ERROR_NO_MORE_ITEMS;
    os_reg_close_key(handle);
    return empty;
}

// Whether LOG holds a "key:" entry for the key itself of ROOT\KEY.
bool listed_key(const un_log& log, int root, const std::string& key)
{
    // Keys are matched by os_reg_store_id of root and key, not by the log's text.
    const std::string wanted = os_reg_store_id(root, key);
    for (const un_entry& entry : log.entries) {
        KeyEntry each;
        if (entry.kind == UN_KEY && parse(entry.text, &each).empty() && each.value.empty() &&
            os_reg_store_id(each.root, each.key) == wanted)
            return true;
    }
    return false;
}

// Removes the keys above KEY that the removal left with neither values nor keys.
void prune(int root, std::string key, un_report* report)
{
    // For key "A\B\C", tries "A\B" and then "A", stopping at the first one that is not empty or
    // cannot be deleted. The root itself is never reached, because the loop ends when no backslash
    // is left.
    for (size_t slash = key.rfind('\\'); slash != std::string::npos; slash = key.rfind('\\')) {
        key.resize(slash);
        if (!is_empty_key(root, key) || os_reg_delete_key(root, key.c_str()) != 0) return;
        un_report_add(report, UN_REMOVED, shown(root, key));
    }
}

}  // namespace

un_key_result un_key_remove(const std::string& text, const un_log& log, bool last_try, un_report* report)
{
    // An empty entry is reported as "key:" so the report line still names something.
    const std::string what = text.empty() ? std::string("key:") : text;
    KeyEntry entry;
    std::string refusal = parse(text, &entry);
    if (!refusal.empty()) {
        un_report_add(report, UN_REFUSED, what, refusal);
        return UN_KEY_DONE;
    }
    if (!entry.value.empty()) {
        os_hkey handle = nullptr;
        int code = os_reg_open_key(entry.root, entry.key.c_str(), OS_KEY_ALL_ACCESS, &handle);
        if (code == 0) {
            code = os_reg_delete_value(handle, entry.value.c_str());
            os_reg_close_key(handle);
        }
        // A missing key or value (ENOENT) is left unreported, because it is already gone.
        if (code == 0) {
            un_report_add(report, UN_REMOVED, what);
        } else if (code != ENOENT) {
            un_report_add(report, UN_NOT_REMOVED, what, un_os_reason("RegDeleteValue", code));
        }
        return UN_KEY_DONE;
    }

    std::vector<std::string> inside;
    int code = 0;
    if (!subkeys(entry.root, entry.key, &inside, &code)) {
        if (code != ENOENT) un_report_add(report, UN_NOT_REMOVED, what, un_os_reason("RegOpenKeyEx", code));
        return UN_KEY_DONE;
    }
    // If every subkey has its own key entry in the log, the call returns UN_KEY_WAIT so it can be
    // tried again after those entries are carried out. On the last try, or if any subkey is
    // unlisted, the entry is refused.
    if (!inside.empty()) {
        bool all_listed = true;
        for (const std::string& name : inside) all_listed = all_listed && listed_key(log, entry.root, entry.key + "\\" + name);
        if (all_listed && !last_try) return UN_KEY_WAIT;
        un_report_add(report, UN_REFUSED, what, un_msg("WHYKSUB"));
        return UN_KEY_DONE;
    }
    code = os_reg_delete_key(entry.root, entry.key.c_str());
    // The key vanished between the listing and the delete, which leaves it just as the entry asks.
    if (code == ENOENT) return UN_KEY_DONE;
    if (code) {
        un_report_add(report, UN_NOT_REMOVED, what, un_os_reason("RegDeleteKey", code));
        return UN_KEY_DONE;
    }
    un_report_add(report, UN_REMOVED, what);
    // Parents left empty go only after this key has been removed.
    prune(entry.root, entry.key, report);
    os_reg_remove_empty_store();
    return UN_KEY_DONE;
}
