// Recording and wording the outcomes of a removal.
#include "uninstall/report.h"

#include "uninstall/messages.h"

// Outcomes are found through places, which holds each one's index into outcomes, so a later word
// keeps the first-met position: a folder recorded as kept and later removed shows once, as
// removed, where it was first met, while one recorded as not removed stays so.
void un_report_add(un_report* report, un_outcome_kind kind, const std::string& what, const std::string& why)
{
    auto found = report->places.find(what);
    if (found != report->places.end()) {
        // A failure stays reported whatever is said of the same thing later.
        un_outcome& earlier = report->outcomes[found->second];
        if (earlier.kind != UN_NOT_REMOVED && earlier.kind != UN_REFUSED) earlier = un_outcome{kind, what, why};
        return;
    }
    report->places.emplace(what, report->outcomes.size());
    report->outcomes.push_back(un_outcome{kind, what, why});
}

bool un_report_has(const un_report& report, const std::string& what) { return report.places.count(what) != 0; }

size_t un_report_count(const un_report& report, un_outcome_kind kind)
{
    size_t count = 0;
    for (const un_outcome& each : report.outcomes)
        if (each.kind == kind) ++count;
    return count;
}

bool un_report_failed(const un_report& report)
{
    return !report.log_problem.empty() || un_report_count(report, UN_NOT_REMOVED) + un_report_count(report, UN_REFUSED) > 0;
}

std::string un_short_path(const std::string& path, const std::string& home)
{
    // HOME "/" is left alone, since it would put every path in "~" form. With HOME "/home/ann",
    // "/home/ann/x" gives "~/x" and "/home/ann" gives "~", while "/home/anne" stays as it is
    // because the byte after HOME is not "/".
    if (home.empty() || home == "/" || path.compare(0, home.size(), home) != 0) return path;
    if (path.size() == home.size()) return "~";
    return path[home.size()] == '/' ? "~" + path.substr(home.size()) : path;
}

std::string un_report_line(const un_outcome& outcome, const std::string& home)
{
    const std::string what = un_printable(un_short_path(outcome.what, home));
    switch (outcome.kind) {
    case UN_REMOVED: return outcome.why.empty() ? un_msg("DONE", {what}) : un_msg("DONEWHY", {what, outcome.why});
    case UN_KEPT: return un_msg("KEPT", {what, outcome.why});
    case UN_NOT_REMOVED: return un_msg("NOTDONE", {what, outcome.why});
    case UN_REFUSED: return un_msg("REFUSED", {what, outcome.why});
    }
    // Reached only for a kind outside the four cases.
    return what;
}

std::vector<std::string> un_report_lines(const un_report& report, const std::string& home)
{
    std::vector<std::string> lines;
    // Each pass keeps the recorded order within its group.
    for (const un_outcome& each : report.outcomes)
        if (each.kind == UN_NOT_REMOVED || each.kind == UN_REFUSED) lines.push_back(un_report_line(each, home));
    for (const un_outcome& each : report.outcomes)
        if (each.kind == UN_REMOVED || each.kind == UN_KEPT) lines.push_back(un_report_line(each, home));
    return lines;
}
