// The folders an installation may have put things in, and the test that keeps every removal inside
// them.
//
// The folders come from the environment and from where this program runs, never from the log:
// the data folder ($XDG_DATA_HOME/quorix), the configuration folder ($XDG_CONFIG_HOME/quorix), the
// menu entry and desktop type folders ($XDG_DATA_HOME/applications and .../mime), and, when this
// program runs from PREFIX/bin, the programs there, PREFIX/share/quorix, and the empty folders
// PREFIX/bin, PREFIX/share and PREFIX themselves. Paths compare by whole components, with case.
#pragma once
#include <string>
#include <vector>

#include "uninstall/install_log.h"

enum un_root_scope {
    UN_ROOT_TREE,         // the folder and anything below it
    UN_ROOT_PROGRAMS,     // the folder when empty, and the programs of Quorix directly in it
    UN_ROOT_MANUAL,       // the folder when empty, and the manual pages of Quorix directly in it
    UN_ROOT_FOLDER_ONLY,  // only the folder itself, when empty
};

struct un_root {
    std::string path;
    un_root_scope scope;
    bool user_files;  // files the user added below it may be removed when the user asks
};

struct un_places {
    std::string home;                 // "" when unknown: then everything is refused
    std::string data;                 // the data folder, where the user's own files live
    std::string applications, mime;   // the desktop's folders whose caches are refreshed
    std::string own_path;             // this program, "" when unknown
    std::vector<un_root> roots;
};

// The places for HOME, the data and configuration base folders and this program's path (each
// without a trailing "/"; empty ones are left out).
void un_places_make(const std::string& home, const std::string& data_home, const std::string& config_home,
                    const std::string& own_path, un_places* out);
// The places of the user running this program.
void un_places_find(un_places* out);

// PATH as its components; false when it is not a full path or holds a ".." component ("." and
// empty components are dropped).
bool un_path_split(const std::string& path, std::vector<std::string>* out);
// The components joined into a full path ("/" for none).
std::string un_path_join(const std::vector<std::string>& components, size_t count);

// Where an entry's PATH lies.
struct un_placement {
    const un_root* root = nullptr;
    std::vector<std::string> below;  // the components below the root's folder
    std::string path;                // PATH in its plain form
};

// Whether an entry of KIND may touch PATH. Returns "" with OUT filled in when it may, else the
// reason it is refused. Looks at the text only; links on the disk are the removal's concern.
std::string un_place(const un_places& places, const std::string& path, un_entry_kind kind, un_placement* out);

// Whether PATH is this program or one of the folders it lies in.
bool un_on_own_path(const un_places& places, const std::string& path);
