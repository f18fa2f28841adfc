// The desktop's view of the installation: a menu entry that opens images with Quorix, and the
// RISC OS file types (names ending in ",ff9" and the like) made known to the file manager.
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/os_file.h"

#include "platform/os_process.h"
#include "app/install/install.h"

namespace {

// Every type Quorix opens, for the menu entry.
const char* const opened_types =
    "image/x-riscos-sprite;image/x-riscos-draw;image/x-riscos-clear;application/x-riscos-palette;image/x-mtv;"
    "image/bmp;image/gif;image/jpeg;image/png;image/tiff;image/x-pcx;image/x-portable-bitmap;"
    "image/x-portable-graymap;image/x-portable-pixmap;image/vnd.microsoft.icon;image/x-win-bitmap;";

// The RISC OS types without a desktop type of their own, and the RISC OS suffixes of the common
// formats added to the types the desktop already knows.
const char* const mime_package = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="image/x-riscos-sprite">
    <comment>RISC OS sprite</comment>
    <glob pattern="*.spr"/>
    <glob pattern="*,ff9"/>
  </mime-type>
  <mime-type type="image/x-riscos-draw">
    <comment>RISC OS Draw file</comment>
    <glob pattern="*.aff"/>
    <glob pattern="*.drw"/>
    <glob pattern="*,aff"/>
  </mime-type>
  <mime-type type="image/x-riscos-clear">
    <comment>RISC OS Clear image</comment>
    <glob pattern="*.clr"/>
    <glob pattern="*,690"/>
  </mime-type>
  <mime-type type="application/x-riscos-palette">
    <comment>RISC OS palette</comment>
    <glob pattern="*,fed"/>
  </mime-type>
  <mime-type type="image/x-mtv">
    <comment>MTV ray tracer image</comment>
    <glob pattern="*.mtv"/>
    <glob pattern="*,699"/>
  </mime-type>
  <mime-type type="image/bmp"><glob pattern="*,69c"/><glob pattern="*.dib"/></mime-type>
  <mime-type type="image/gif"><glob pattern="*,695"/></mime-type>
  <mime-type type="image/jpeg"><glob pattern="*,c85"/></mime-type>
  <mime-type type="image/png"><glob pattern="*,b60"/></mime-type>
  <mime-type type="image/tiff"><glob pattern="*,ff0"/></mime-type>
  <mime-type type="image/x-pcx"><glob pattern="*,697"/></mime-type>
  <mime-type type="image/x-portable-bitmap"><glob pattern="*,69e"/></mime-type>
  <mime-type type="image/vnd.microsoft.icon"><glob pattern="*,132"/></mime-type>
  <mime-type type="image/x-win-bitmap"><glob pattern="*,133"/></mime-type>
</mime-info>
)";

// PROGRAM as one argument of an Exec line: quoted, with the characters the quoting reserves
// escaped, then backslashes doubled and "%" doubled as the file's string rules ask. False for a
// path that cannot be written on one line.
bool exec_argument(const std::string& program, std::string* out)
{
    std::string quoted = "\"";
    for (char c : program) {
        if (static_cast<unsigned char>(c) < 32) return false;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    out->clear();
    for (char c : quoted) {
        if (c == '\\') *out += '\\';
        if (c == '%') *out += '%';
        *out += c;
    }
    return true;
}

// Every file and folder below the desktop folders that the caches' tools write to.
struct Snapshot {
    std::set<std::string> paths;
};

bool any_name(const char*) { return true; }

tk_err take_snapshot(const std::string& mime, const std::string& applications, Snapshot* out)
{
    std::vector<std::string> files, folders;
    TK_TRY(install_list_tree(mime, any_name, &files, &folders));
    out->paths.insert(files.begin(), files.end());
    out->paths.insert(folders.begin(), folders.end());
    out->paths.insert(applications + "/mimeinfo.cache");
    for (auto it = out->paths.begin(); it != out->paths.end();)
        it = install_exists(*it) ? std::next(it) : out->paths.erase(it);
    return nullptr;
}

// A menu entry of ENTRIES written to PATH and recorded.
tk_err write_entry(const std::string& path, const std::string& text, InstallRecord* record)
{
    TK_TRY(install_write_text(path, text));
    record->links.push_back(path);
    return nullptr;
}

}  // namespace

tk_err install_desktop_files(const InstallPlan& plan, const std::string& program, const std::string& uninstaller,
                             InstallRecord* record)
{
    std::string exec;
    if (program.empty() || !exec_argument(program, &exec)) {
        install_say(plan, "No menu entry: the program's path cannot be used");
        return nullptr;
    }
    std::string data = plan.target.substr(0, plan.target.rfind('/'));
    std::string applications = data + "/applications";
    std::string mime = data + "/mime";
    std::string packages = mime + "/packages";
    // What was there before, so that what this install makes is known and recorded.
    const bool had_applications = install_exists(applications);
    const bool had_mime = install_exists(mime);
    const bool had_packages = install_exists(packages);
    Snapshot before;
    TK_TRY(take_snapshot(mime, applications, &before));
    TK_TRY(install_make_folders(applications));
    TK_TRY(install_make_folders(packages));

    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Quorix\n"
        "GenericName=Image Editor\n"
        "Comment=Acquire, convert, edit and print images\n"
        "Exec=" + exec + " %f\n"
        "Icon=image-x-generic\n"
        "Terminal=false\n"
        "Categories=Graphics;2DGraphics;RasterGraphics;Scanning;\n"
        "MimeType=" + opened_types + "\n";
    TK_TRY(write_entry(applications + "/quorix.desktop", entry, record));
    std::string remover, log;
    if (!uninstaller.empty() && exec_argument(uninstaller, &remover) &&
        exec_argument(plan.target + "/install.log", &log)) {
        std::string uninstall_entry =
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Uninstall Quorix\n"
            "Comment=Remove Quorix and the files it installed\n"
            "Exec=" + remover + " " + log + "\n"
            "Icon=edit-delete\n"
            "Terminal=false\n"
            "Categories=Settings;\n";
        TK_TRY(write_entry(applications + "/quorix-uninstall.desktop", uninstall_entry, record));
    }
    TK_TRY(write_entry(packages + "/quorix.xml", mime_package, record));

    // The desktop's caches pick the new files up; without these tools they do so at next login.
    const char* const update_mime[] = {"update-mime-database", mime.c_str(), nullptr};
    const char* const update_desktop[] = {"update-desktop-database", applications.c_str(), nullptr};
    os_run_program(update_mime);
    os_run_program(update_desktop);

    // What the tools made (or an earlier install made) is part of the installation; files the
    // tools only rewrote belong to the desktop, which rebuilds them once ours are gone.
    Snapshot after;
    TK_TRY(take_snapshot(mime, applications, &after));
    std::vector<std::string> made_folders;
    for (const std::string& path : after.paths) {
        if (std::find(record->links.begin(), record->links.end(), path) != record->links.end()) continue;
        if (!install_made(plan, path, before.paths.count(path) != 0)) continue;
        os_file_info info;
        if (os_file_stat(path.c_str(), &info) && (info.attributes & OS_ATTR_DIRECTORY))
            made_folders.push_back(path);
        else
            record->files.push_back(path);
    }
    if (install_made(plan, packages, had_packages)) made_folders.push_back(packages);
    if (install_made(plan, mime, had_mime)) made_folders.push_back(mime);
    if (install_made(plan, applications, had_applications)) made_folders.push_back(applications);
    // Deepest first: a folder's path sorts after those of the folders it is in.
    std::sort(made_folders.begin(), made_folders.end());
    made_folders.erase(std::unique(made_folders.begin(), made_folders.end()), made_folders.end());
    record->outer_folders.insert(record->outer_folders.end(), made_folders.rbegin(), made_folders.rend());
    return nullptr;
}
