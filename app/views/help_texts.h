// Help texts for dialog gadgets, taken from the manual's page for each dialog, so that the
// interactive help and the manual never say different things.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// A dialog's page is Manual/dialog-NAME.html, NAME being its template's name in lower case. An
// element carrying data-help="N" (a gadget id, or "window" for the dialog itself; several
// separated by spaces) holds that text for each of them; tags inside it are dropped, entities decoded and white space run together.
constexpr const char* HELP_MANUAL =
    "<HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorix.exe\\Path>/Manual";

// The gadget texts of one page's HTML, by gadget (-1: the window). Unreadable entries are skipped.
std::map<int32_t, std::string> help_texts_parse(const std::string& html);

// The help text for GADGET of the dialog made from template NAME, from the installed manual, or
// null. Pages are read once and kept.
const char* help_text_for(const char* name, int32_t gadget);

// Makes the manual the toolkit's help table (start-up), forgetting pages read before.
void help_texts_init();
