// Help > Help Topics: the manual shipped with the data files, opened in the desktop's browser.
#pragma once
#include <string>

#include "toolkit/base/error.h"

// The manual's first page, through the registry's record of the installation directory.
constexpr const char* HELP_INDEX =
    "<HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorix.exe\\Path>/Manual/index.html";

// The file:// address of the absolute PATH, with every byte outside the unreserved characters
// and "/" written as %XX, so that no character of a file name changes what the address means.
std::string help_file_address(const std::string& path);

// Opens the manual's first page in the desktop's browser. A manual that is not installed gives
// an error naming the page looked for; a browser that cannot be started, the system's error.
tk_err help_topics_open();
