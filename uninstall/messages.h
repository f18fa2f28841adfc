// The uninstaller's texts: tokens looked up in its own messages resource, and the texts of the
// system's errors.
#pragma once
#include <initializer_list>
#include <string>

// The text of TOKEN in the resource "Messages", each "%s" in it replaced by the next of ARGS (in
// order; missing ones read as ""). An unknown token gives the token itself, so a slip shows.
std::string un_msg(const char* token, std::initializer_list<std::string> args = {});

// The system's text for error CODE followed by "(OPERATION) (CODE)", as every failure of a system
// call is reported.
std::string un_os_reason(const char* operation, int code);

// TEXT with each byte below 32 shown as "?", so a name from the disk cannot break a line.
std::string un_printable(const std::string& text);
