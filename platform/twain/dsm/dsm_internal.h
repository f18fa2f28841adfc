// The source manager's own parts: the sources it found, its default source, its dialog.
#pragma once
#include <string>
#include <vector>

#include "platform/twain/twain.h"

// The manager's exported entry point.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                     TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                                                     TW_MEMREF data);

// One data source library found in the manager's source folder.
struct DsmSource {
    std::string path;       // absolute path of the library
    TW_IDENTITY identity;   // as the source describes itself, with the Id the manager gave it
    DSENTRYPROC entry;      // its DS_Entry
};

// Loads every source library in the folder "twain" beside the manager's own library and asks each
// for its identity; libraries that do not load or do not answer are left out. They are listed by
// product name, with Ids 1, 2, ... in that order.
std::vector<DsmSource> dsm_find_sources();

// The product name of the default source kept in the registry, or "" when none was chosen yet.
std::string dsm_default_name();
// Keeps NAME as the default source.
void dsm_set_default_name(const std::string& name);

// Shows the Select Source dialog over SOURCES with the source at INITIAL chosen (-1: none) and
// waits. Returns the index of the chosen source, or -1 when the user cancelled.
int dsm_select_dialog(const std::vector<DsmSource>& sources, int initial);
