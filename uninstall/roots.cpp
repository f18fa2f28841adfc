// The installation's folders, and placing an entry's path among them.
#include "uninstall/roots.h"

#include <cstdlib>

#include "platform/os_env.h"
#include "uninstall/messages.h"

namespace {

// Quorix's programs, the only files removed from PREFIX/bin.
const char* const programs[] = {"quorix", "qxconvert", "quorix-uninstall", "qxinstall"};
// Manual pages allowed directly in PREFIX/share/man/man1.
const char* const manual_pages[] = {"quorix.1", "qxconvert.1"};

// Whether the components of OUTER lead to (or are) those of INNER.
bool leads_to(const std::vector<std::string>& outer, const std::vector<std::string>& inner)
{
    // An OUTER longer than INNER cannot lead to it; matching components mean OUTER is INNER or one
    // of its folders, so /usr leads to /usr/bin.
    if (outer.size() > inner.size()) return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (outer[i] != inner[i]) return false;
    return true;
}

// PATH in plain form, or "" when it is not a full path without "..".
std::string plain(const std::string& path)
{
    std::vector<std::string> parts;
    if (path.empty() || !un_path_split(path, &parts)) return {};
    return un_path_join(parts, parts.size());
}

void add_root(un_places* out, const std::string& path, un_root_scope scope, bool user_files = false)
{
    // An empty path adds no root, so a folder that could not be found never matches anything.
    if (!path.empty()) out->roots.push_back(un_root{path, scope, user_files});
}

bool is_program(const std::string& name, un_root_scope scope)
{
    // The manual folder checks the manual pages' names; the programs folder checks the programs'
    // names.
    if (scope == UN_ROOT_MANUAL) {
        for (const char* each : manual_pages)
            if (name == each) return true;
        return false;
    }
    for (const char* each : programs)
        if (name == each) return true;
    return false;
}

}  // namespace

bool un_path_split(const std::string& path, std::vector<std::string>* out)
{
    out->clear();
    if (path.empty() || path[0] != '/') return false;
    size_t start = 1;
    // The bound includes the end so the last component, with no "/" after it, is read too:
    // "/a//b/./c/" gives a, b, c, and "/" gives no components.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") out->push_back(std::move(part));
        start = end + 1;
    }
    return true;
}

std::string un_path_join(const std::vector<std::string>& components, size_t count)
{
    if (count == 0) return "/";
    std::string out;
    // A COUNT above the number of components is capped, giving the whole path.
    for (size_t i = 0; i < count && i < components.size(); ++i) out += "/" + components[i];
    return out;
}

void un_places_make(const std::string& home, const std::string& data_home, const std::string& config_home,
                    const std::string& own_path, un_places* out)
{
    *out = un_places{};
    out->home = plain(home);
    out->own_path = plain(own_path);
    // Without a home folder no root is added, and un_place refuses everything anyway.
    if (out->home.empty()) return;
    std::string data = plain(data_home);
    std::string config = plain(config_home);
    if (!data.empty()) {
        out->data = data + "/quorix";
        out->applications = data + "/applications";
        out->mime = data + "/mime";
    }
    // Only the data folder lets the user's own added files go.
    add_root(out, out->data, UN_ROOT_TREE, true);
    add_root(out, config.empty() ? std::string() : config + "/quorix", UN_ROOT_TREE);
    add_root(out, out->applications, UN_ROOT_TREE);
    add_root(out, out->mime, UN_ROOT_TREE);

    // Installed programs live in PREFIX/bin; a program run from anywhere else has no prefix.
    std::vector<std::string> own;
    // own ends in bin and the program's name: for /opt/q/bin/quorix-uninstall the prefix is
    // /opt/q; for /bin/x it is "/", whose base is "" so the roots read "/bin" and not "//bin".
    if (!out->own_path.empty() && un_path_split(out->own_path, &own) && own.size() >= 2 && own[own.size() - 2] == "bin") {
        std::string prefix = un_path_join(own, own.size() - 2);
        std::string base = prefix == "/" ? std::string() : prefix;
        add_root(out, base + "/bin", UN_ROOT_PROGRAMS);
        add_root(out, base + "/share/quorix", UN_ROOT_TREE);
        add_root(out, base + "/share/man/man1", UN_ROOT_MANUAL);
        add_root(out, base + "/share/man", UN_ROOT_FOLDER_ONLY);
        add_root(out, base + "/share", UN_ROOT_FOLDER_ONLY);
        add_root(out, base + "/lib/quorix", UN_ROOT_TREE);
        add_root(out, base + "/lib", UN_ROOT_FOLDER_ONLY);
        // The prefix itself may only be removed as a folder.
        add_root(out, prefix, UN_ROOT_FOLDER_ONLY);
    }
}

void un_places_find(un_places* out)
{
    const char* home = std::getenv("HOME");
    // A lookup that fails leaves its place empty, which un_places_make treats as unknown.
    char data[4096] = "", config[4096] = "", own[4096] = "";
    if (!os_user_dir(OS_USER_DATA, nullptr, data, sizeof data)) data[0] = '\0';
    if (!os_user_dir(OS_USER_CONFIG, nullptr, config, sizeof config)) config[0] = '\0';
    if (!os_executable_path(own, sizeof own)) own[0] = '\0';
    un_places_make(home ? home : "", data, config, own, out);
}

std::string un_place(const un_places& places, const std::string& path, un_entry_kind kind, un_placement* out)
{
    *out = un_placement{};
    std::vector<std::string> parts;
    if (path.empty() || path[0] != '/') return un_msg("WHYREL");
    if (!un_path_split(path, &parts)) return un_msg("WHYDOTS");
    if (parts.empty()) return un_msg("WHYROOT");
    std::vector<std::string> home;
    if (!un_path_split(places.home, &home) || home.empty()) return un_msg("WHYNOHOME");
    // The home folder and every folder above it are refused: PATH leading to home means it is home
    // or an ancestor, as /home is for /home/ann.
    if (leads_to(parts, home)) return un_msg("WHYHOME");

    const un_root* best = nullptr;
    size_t best_depth = 0;
    std::vector<std::string> root_parts;
    // The deepest root that leads to PATH wins, the first of equal depth: with prefix /opt/q,
    // /opt/q/share/quorix/x falls under share/quorix, not under share or /opt/q.
    for (const un_root& root : places.roots) {
        if (!un_path_split(root.path, &root_parts) || !leads_to(root_parts, parts)) continue;
        if (!best || root_parts.size() > best_depth) {
            best = &root;
            best_depth = root_parts.size();
        }
    }
    if (!best) return un_msg("WHYOUT");
    std::vector<std::string> below(parts.begin() + static_cast<std::ptrdiff_t>(best_depth), parts.end());
    switch (best->scope) {
    case UN_ROOT_TREE: break;
    // Here the folder itself may go only as a directory, and below it only a file or link named in
    // the lists and lying directly in it: /opt/q/bin/quorix passes, /opt/q/bin/sub/quorix does
    // not.
    case UN_ROOT_PROGRAMS:
    case UN_ROOT_MANUAL:
        if (below.empty()) {
            if (kind != UN_DIR) return un_msg("WHYONLY");
        } else if (below.size() != 1 || (kind != UN_FILE && kind != UN_LINK) || !is_program(below[0], best->scope)) {
            return un_msg("WHYPROG");
        }
        break;
    case UN_ROOT_FOLDER_ONLY:
        // Anything below a folder-only root lies under no deeper root, so it counts as out of
        // place.
        if (!below.empty()) return un_msg("WHYOUT");
        if (kind != UN_DIR) return un_msg("WHYONLY");
        break;
    }
    out->root = best;
    out->below = std::move(below);
    // The plain form drops "." and doubled slashes, the same form listed_paths gives the log's
    // paths.
    out->path = un_path_join(parts, parts.size());
    return {};
}

bool un_on_own_path(const un_places& places, const std::string& path)
{
    std::vector<std::string> own, parts;
    if (!un_path_split(places.own_path, &own) || own.empty() || !un_path_split(path, &parts) || parts.empty())
        return false;
    // True when PATH is the program or one of its folders: /opt/q/bin for
    // /opt/q/bin/quorix-uninstall, but not /opt/q/share.
    return leads_to(parts, own);
}
