// Opening web addresses and mail links in the desktop's own programs.
#pragma once

// Asks the desktop to open URL ("https://...", "mailto:..."). False (last error set) when there
// is no desktop to ask or it refused.
bool os_open_url(const char* url);

// Replaces the opening by HOOK (null restores it) and returns the hook it replaced (tests).
using os_open_url_hook = bool (*)(const char* url);
os_open_url_hook os_set_open_url_hook(os_open_url_hook hook);
