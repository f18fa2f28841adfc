// Fuzzes the uninstaller's reading of install logs: any bytes split into entries without a crash
// or a hang, and no entry's path is ever placed outside the installation's folders, at the root
// or at the home folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "uninstall/install_log.h"
#include "uninstall/roots.h"

namespace {

bool leads_to(const std::vector<std::string>& outer, const std::vector<std::string>& inner)
{
    if (outer.size() > inner.size()) return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (outer[i] != inner[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static un_places places = [] {
        un_places made;
        un_places_make("/home/ann", "/home/ann/.local/share", "/home/ann/.config", "/opt/q/bin/quorix-uninstall", &made);
        return made;
    }();
    static std::vector<std::string> home = [] {
        std::vector<std::string> parts;
        un_path_split("/home/ann", &parts);
        return parts;
    }();
    un_log log;
    un_log_parse(reinterpret_cast<const char*>(data), size, &log);
    for (const un_entry& entry : log.entries) {
        if (entry.kind == UN_KEY) continue;
        un_placement placement;
        if (!un_place(places, entry.text, entry.kind, &placement).empty()) continue;
        std::vector<std::string> path, root;
        if (!un_path_split(placement.path, &path) || path.empty() || leads_to(path, home)) std::abort();
        if (!un_path_split(placement.root->path, &root) || !leads_to(root, path)) std::abort();
        for (const std::string& part : path)
            if (part == ".." || part == "." || part.empty() || part.find('/') != std::string::npos) std::abort();
    }
    return 0;
}
