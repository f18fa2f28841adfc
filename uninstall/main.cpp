// quorix-uninstall: removes an installation of Quorix by what its install log lists.
//
//     quorix-uninstall [LOG]                       the pages, then the removal
//     quorix-uninstall --yes [--remove-added] LOG  the same removal without pages
//
// With --yes, what was removed or kept goes to standard output, what could not be removed or was
// refused to standard error, and the exit status is 0 when everything went, 1 when something
// did not (or the log could not be used), 2 for a wrong command line or no display for the pages.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os_app.h"
#include "uninstall/messages.h"
#include "uninstall/pages.h"
#include "uninstall/removal.h"

namespace {

int usage()
{
    std::fprintf(stderr, "%s\n", un_msg("USAGE").c_str());
    return 2;
}

int remove_without_pages(const std::string& log_path, const un_places& places, const un_options& options)
{
    un_log log;
    std::string problem = un_log_read(log_path, &log);
    if (!problem.empty()) {
        std::fprintf(stderr, "quorix-uninstall: %s\n", un_printable(problem).c_str());
        return 1;
    }
    un_report report;
    un_remove_all(log, places, options, &report);
    for (const un_outcome& outcome : report.outcomes) {
        const bool bad = outcome.kind == UN_NOT_REMOVED || outcome.kind == UN_REFUSED;
        std::fprintf(bad ? stderr : stdout, "%s\n", un_report_line(outcome).c_str());
    }
    if (un_report_failed(report)) {
        size_t failed = un_report_count(report, UN_NOT_REMOVED) + un_report_count(report, UN_REFUSED);
        std::fprintf(stderr, "%s\n", un_msg("SUMFAIL", {std::to_string(failed)}).c_str());
        return 1;
    }
    std::printf("%s\n", un_msg("SUMOK").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool yes = false;
    un_options options;
    std::string log_path;
    bool have_log = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--yes") == 0) {
            yes = true;
        } else if (std::strcmp(argv[i], "--remove-added") == 0) {
            options.remove_added = true;
        } else if (argv[i][0] == '-' || have_log) {
            return usage();
        } else {
            log_path = argv[i];
            have_log = true;
        }
    }
    if ((yes && !have_log) || (options.remove_added && !yes)) return usage();

    un_places places;
    un_places_find(&places);
    if (yes) return remove_without_pages(log_path, places, options);
    if (!os_app_start(argc, argv)) {
        std::fprintf(stderr, "quorix-uninstall: %s\n", un_msg("NODISPLAY").c_str());
        return 2;
    }
    return un_pages_run(log_path, places);
}
