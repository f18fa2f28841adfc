// What the scanner service remembers across runs, in the registry: the device used last, and
// each device's settings (by vendor, model and backend, so that a device found under another
// name after being plugged in again keeps them).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/sane/core/scan_types.h"

using ScanSettings = std::vector<std::pair<std::string, std::string>>;  // option name, value text

// The device used last; false when none was used yet.
bool scan_settings_last_device(ScanDeviceInfo* out);
void scan_settings_set_last_device(const ScanDeviceInfo& device);
// A value of the service's own (NAME), "" when it was never kept.
std::string scan_settings_value(const char* name);
void scan_settings_set_value(const char* name, const std::string& value);
// The settings kept for DEVICE (in the order they were kept), and keeping them.
ScanSettings scan_settings_load(const ScanDeviceInfo& device);
void scan_settings_save(const ScanDeviceInfo& device, const ScanSettings& settings);
