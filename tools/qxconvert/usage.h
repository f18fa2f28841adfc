// The manual page of qxconvert, shown by --help.
#pragma once

extern const char* const qxconvert_manual;
extern const char* const qxconvert_synopsis;
