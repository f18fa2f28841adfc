// The About box.
#include "app/views/about.h"

bool about_box_available() { return false; }

tk_err about_box_open() { return nullptr; }
