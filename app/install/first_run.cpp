// The first run of an installed program for a user who has not installed it: the data set up.
#include <string>

#include "app/install/install.h"
#include "platform/os_file.h"
#include "toolkit/files/reg_paths.h"

namespace {

bool is_folder(const std::string& path)
{
    os_file_info info;
    return !path.empty() && os_file_stat(path.c_str(), &info) && (info.attributes & OS_ATTR_DIRECTORY);
}

bool registered()
{
    char value[4096];
    size_t size = sizeof value;
    return tk_reg_read_path(INSTALL_PROGRAM_KEY, value, &size);
}

// The shipped data files for the program in FOLDER: "" when there are none.
std::string shipped_data(const std::string& folder, std::string* out_looked)
{
    std::string prefix = folder.substr(0, folder.rfind('/'));
    std::string installed = prefix + "/share/quorix";
    *out_looked = installed;
    if (is_folder(installed)) return installed;
#ifdef QX_SOURCE_DATA_DIR
    // A build tree (CMake's cache beside the program) takes the data of its source tree.
    if (install_exists(folder + "/CMakeCache.txt") && is_folder(QX_SOURCE_DATA_DIR)) return QX_SOURCE_DATA_DIR;
#endif
    return {};
}

}  // namespace

tk_err install_first_run(std::string* out_missing)
{
    out_missing->clear();
    if (registered()) return nullptr;
    std::string folder = install_program_folder();
    std::string looked;
    InstallPlan plan;
    plan.source = folder.empty() ? std::string() : shipped_data(folder, &looked);
    plan.quiet = true;
    if (plan.source.empty()) {
        *out_missing = looked;
        return nullptr;
    }
    return install_for_user(&plan, false);
}
