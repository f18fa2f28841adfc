// Finding the data sources: every library in the "twain" folder beside the manager.
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/twain/dsm/dsm_internal.h"

namespace {

// The folder this library was loaded from.
std::string own_folder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DSM_Entry), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool ends_with(const std::string& text, const char* tail)
{
    size_t length = std::strlen(tail);
    return text.size() > length && text.compare(text.size() - length, length, tail) == 0;
}

}  // namespace

std::vector<DsmSource> dsm_find_sources()
{
    std::vector<DsmSource> sources;
    std::string folder = own_folder();
    // Only an absolute folder is searched: sources are loaded by absolute path.
    if (folder.empty() || folder[0] != '/') return sources;
    folder += "/twain";
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name[0] != '.' && ends_with(name, ".so")) names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        DsmSource source{};
        source.path = folder + "/" + name;
        void* handle = dlopen(source.path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) continue;
        source.entry = reinterpret_cast<DSENTRYPROC>(dlsym(handle, TWAIN_DS_ENTRY_NAME));
        if (!source.entry) continue;
        std::memset(&source.identity, 0, sizeof source.identity);
        if (source.entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source.identity) != TWRC_SUCCESS) continue;
        source.identity.ProductName[sizeof source.identity.ProductName - 1] = '\0';
        sources.push_back(source);
    }
    // Listed by name; the first is the default until the user chooses.
    std::sort(sources.begin(), sources.end(), [](const DsmSource& a, const DsmSource& b) {
        return std::strcmp(a.identity.ProductName, b.identity.ProductName) < 0;
    });
    for (size_t i = 0; i < sources.size(); ++i) sources[i].identity.Id = static_cast<TW_UINT32>(i + 1);
    return sources;
}
