// The install log: what an installation made, one entry a line, read whole.
//
// Every byte below 32 separates entries, so any line ends (and stray control bytes) do. Each
// non-empty entry starts with its kind, in any mix of case: "file:", "dir:" (an empty folder),
// "dirw:" (a folder with what is in it), "key:" (a registry value, or a key when it ends with
// "\") or "link:" (a menu entry or desktop type file). Other entries are ignored.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum un_entry_kind { UN_FILE, UN_DIR, UN_DIRW, UN_KEY, UN_LINK };

struct un_entry {
    un_entry_kind kind;
    std::string text;  // what follows the kind's prefix
};

struct un_log {
    std::vector<un_entry> entries;  // in the order of the file
};

// Logs larger than this are not ones an installer wrote.
inline constexpr size_t UN_LOG_MAX_BYTES = 16u << 20;

// The entries of the SIZE bytes at DATA, into OUT.
void un_log_parse(const char* data, size_t size, un_log* out);

// Reads the log at PATH whole and parses it. Returns "" when it can be used, else why not (a
// missing file, not a file, too large, unreadable, holding binary data, or listing nothing); OUT is
// then empty, so nothing is removed.
std::string un_log_read(const std::string& path, un_log* out);
