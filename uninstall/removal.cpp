// Carrying out the install log.
#include "uninstall/removal.h"

#include <set>
#include <vector>

#include "platform/os_file.h"
#include "platform/os_process.h"
#include "uninstall/file_removal.h"
#include "uninstall/key_removal.h"

namespace {

// The plain form of every path the log names.
std::set<std::string> listed_paths(const un_log& log)
{
    std::set<std::string> listed;
    std::vector<std::string> parts;
    for (const un_entry& entry : log.entries)
        if (entry.kind != UN_KEY && un_path_split(entry.text, &parts)) listed.insert(un_path_join(parts, parts.size()));
    return listed;
}

// Rebuilds the cache of FOLDER with TOOL when something was removed from it and it is still there.
void refresh(const un_file_work& work, const std::string& folder, const char* tool)
{
    os_file_info info;
    if (folder.empty() || !work.touched.count(folder) || !os_file_stat(folder.c_str(), &info)) return;
    const char* const argv[] = {tool, folder.c_str(), nullptr};
    os_run_program(argv);  // without the tool the desktop catches up by itself
}

}  // namespace

void un_remove_all(const un_log& log, const un_places& places, const un_options& options, un_report* report)
{
    const std::set<std::string> listed = listed_paths(log);
    un_file_work work;
    work.places = &places;
    work.listed = &listed;
    work.remove_added = options.remove_added;
    work.report = report;

    std::vector<std::pair<un_entry_kind, un_placement>> deferred;
    std::vector<const un_entry*> waiting;
    for (const un_entry& entry : log.entries) {
        if (entry.kind == UN_KEY) {
            if (un_key_remove(entry.text, log, false, report) == UN_KEY_WAIT) waiting.push_back(&entry);
            continue;
        }
        un_placement placement;
        std::string refusal = un_place(places, entry.text, entry.kind, &placement);
        if (!refusal.empty()) {
            un_report_add(report, UN_REFUSED, entry.text.empty() ? std::string("?") : entry.text, refusal);
        } else if (entry.kind != UN_LINK && un_on_own_path(places, placement.path)) {
            deferred.emplace_back(entry.kind, std::move(placement));
        } else {
            un_remove_path(&work, entry.kind, placement);
        }
    }
    for (const auto& [kind, placement] : deferred) un_remove_path(&work, kind, placement);

    // Keys whose keys were listed after them: each round removes those now empty.
    for (bool progress = true; progress && !waiting.empty();) {
        progress = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (un_key_remove((*it)->text, log, false, report) == UN_KEY_DONE) {
                it = waiting.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
    }
    for (const un_entry* entry : waiting) un_key_remove(entry->text, log, true, report);

    refresh(work, places.mime, "update-mime-database");
    refresh(work, places.applications, "update-desktop-database");
}
