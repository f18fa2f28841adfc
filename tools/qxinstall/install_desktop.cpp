// The desktop's view of the installation: a menu entry that opens images with Quorix, and the
// RISC OS file types (names ending in ",ff9" and the like) made known to the file manager.
#include <string>

#include "platform/os_process.h"
#include "tools/qxinstall/install.h"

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

}  // namespace

tk_err install_desktop_files(const InstallPlan& plan, const std::string& program, InstallRecord* record)
{
    std::string exec;
    if (program.empty() || !exec_argument(program, &exec)) {
        install_say(plan, "No menu entry: the program's path cannot be used");
        return nullptr;
    }
    std::string data = plan.target.substr(0, plan.target.rfind('/'));
    std::string applications = data + "/applications";
    std::string packages = data + "/mime/packages";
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
    std::string entry_path = applications + "/quorix.desktop";
    std::string package_path = packages + "/quorix.xml";
    TK_TRY(install_write_text(entry_path, entry));
    TK_TRY(install_write_text(package_path, mime_package));
    record->files.push_back(entry_path);
    record->files.push_back(package_path);

    // The desktop's caches pick the new files up; without these tools they do so at next login.
    std::string mime = data + "/mime";
    const char* const update_mime[] = {"update-mime-database", mime.c_str(), nullptr};
    const char* const update_desktop[] = {"update-desktop-database", applications.c_str(), nullptr};
    os_run_program(update_mime);
    os_run_program(update_desktop);
    return nullptr;
}
