// What a removal did: each thing removed, kept, not removed or refused, with the reason.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

enum un_outcome_kind {
    UN_REMOVED,
    UN_KEPT,         // left in place on purpose (files the user added, folders that hold them)
    UN_NOT_REMOVED,  // the removal was tried and failed
    UN_REFUSED,      // the log asked for something this program will not do
};

struct un_outcome {
    un_outcome_kind kind;
    std::string what;  // a path or a registry entry
    std::string why;   // "" for things removed as listed
};

struct un_report {
    std::vector<un_outcome> outcomes;      // in the order things were first met
    std::map<std::string, size_t> places;  // what -> its outcome's index
    std::string log_problem;               // why the log could not be used, or ""
};

// Records what happened to WHAT. A later word on the same thing replaces the earlier one in its
// place (a folder kept as not empty may be removed later in the run), unless the earlier one is a
// failure, which stays.
void un_report_add(un_report* report, un_outcome_kind kind, const std::string& what, const std::string& why = {});
// Whether WHAT has an outcome yet.
bool un_report_has(const un_report& report, const std::string& what);
// The number of outcomes of KIND.
size_t un_report_count(const un_report& report, un_outcome_kind kind);
// Whether the run failed: the log could not be used, or something was not removed or refused.
bool un_report_failed(const un_report& report);
// PATH with the home folder HOME at its start written "~" (as it is when HOME is "").
std::string un_short_path(const std::string& path, const std::string& home);
// One outcome as a line for the user ("Removed ...", "Not removed: ... (...)"), paths in the
// folder HOME shortened with "~" when HOME is given.
std::string un_report_line(const un_outcome& outcome, const std::string& home = {});
// The outcomes as lines, failures first, then the rest in order.
std::vector<std::string> un_report_lines(const un_report& report, const std::string& home = {});
