// Finding devices in the background: one probe process per backend named in the scanner
// library's configuration, a few at a time, so that devices are listed as each backend answers
// and a backend that never answers delays nobody. Each physical device is listed once. Called on
// the window system's thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/sane/core/scan_types.h"

// Starts a round unless one is running or one has already run (AGAIN starts afresh, forgetting
// what was found).
void scan_discovery_start(bool again = false);
// Whether a round is running, and whether this round's probe of BACKEND has answered.
bool scan_discovery_running();
bool scan_discovery_backend_done(const std::string& backend);
// Lists DEVICE (a device remembered from an earlier run) until discovery finds it, under its name
// or, when it was plugged in again, under a new one; nothing when it is listed already.
void scan_discovery_remember(const ScanDeviceInfo& device);
// The devices found so far.
std::vector<ScanDeviceInfo> scan_discovery_devices();
// Calls CHANGED (on the window system's thread) whenever devices are found or a round ends, until
// scan_discovery_unlisten with the number this returns.
int scan_discovery_listen(std::function<void()> changed);
void scan_discovery_unlisten(int id);

// The backends the configuration names (dll.conf and the files of dll.d in the first folders of
// the configuration path that hold them), each once, in order.
std::vector<std::string> scan_config_backends();
// Whether two devices found by discovery are the same physical device (the same network address
// or bus position).
bool scan_same_device(const ScanDeviceInfo& a, const ScanDeviceInfo& b);
