// Removing the registry values and keys that "key:" entries name.
//
// An entry is a root key's name (long or short form), "\", a key path, "\" and a value name; with
// no value name (the entry ends with "\") it names the key itself. A root key is never removed, nor
// a key that still holds keys the log does not list. Keys left empty above a removed key go too,
// and the registry's file with them once nothing is left in it.
#pragma once
#include <string>

#include "uninstall/install_log.h"
#include "uninstall/report.h"

enum un_key_result {
    UN_KEY_DONE,  // carried out, found already gone, or reported as not possible
    UN_KEY_WAIT,  // a key whose keys are all listed in the log: to be tried after them
};

// Carries out the "key:" entry TEXT of LOG. With LAST_TRY a key that still holds keys is refused
// instead of waiting.
un_key_result un_key_remove(const std::string& text, const un_log& log, bool last_try, un_report* report);
