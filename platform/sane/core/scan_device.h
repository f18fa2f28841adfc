// An open device on the scanner thread: its options, settings applied in a sensible order, the
// parameters it expects, and scanning. Everything here runs on the scanner thread only.
#pragma once
#include <sane/sane.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/sane/core/scan_frame.h"
#include "platform/sane/core/scan_settings.h"
#include "platform/sane/core/scan_types.h"

struct SaneDevice {
    SANE_Handle handle = nullptr;
    std::vector<ScanOption> options;
    int reloads = 0;  // option reloads while applying settings
};

// What a scan shares with the window system's thread while it runs.
struct ScanControl {
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> received{0};  // bytes of the current page
    std::atomic<uint64_t> expected{0};  // 0 when not known
    std::atomic<int> page{0};           // pages finished
};

// Opens NAME; the status (SANE_STATUS_GOOD when open, with the options read).
SANE_Status device_open(SaneDevice* device, const std::string& name);
void device_close(SaneDevice* device);
// Reads every option's description and value again.
void device_read_options(SaneDevice* device);
// The option NAME, or null.
const ScanOption* device_option(const SaneDevice* device, const std::string& name);
// Sets NAME to VALUE (text) when the option is active and settable; reloads the options when the
// backend says so. The status of the setting (SANE_STATUS_INVAL for an unknown or inactive one).
SANE_Status device_set(SaneDevice* device, const std::string& name, const std::string& value);
// Applies SETTINGS in a sensible order (source, mode, depth, resolution, the scan area, then the
// rest), leaving inactive and read-only options alone and going over them again, a few times at
// most, while option reloads undo earlier settings.
void device_apply(SaneDevice* device, const ScanSettings& settings);
// The settings worth keeping: every active, settable single value of OPTIONS (or of DEVICE's).
ScanSettings device_settings_of(const std::vector<ScanOption>& options);
ScanSettings device_settings(const SaneDevice* device);
// The parameters of the next scan as the backend estimates them before it starts.
bool device_estimate(SaneDevice* device, ScanFrameParams* out);
// The resolution in force (dots per inch; 0 when the device has no such option).
double device_resolution(const SaneDevice* device, bool vertical);
// Whether the source in force is a document feeder.
bool device_uses_feeder(const SaneDevice* device);

// Scans: one page, or with BATCH every page the feeder holds. Each page goes to PAGE_DONE (on the
// scanner thread) as it is complete. Stops at the first error, when CONTROL asks to cancel (after
// the read under way), or when the feeder runs out; the scan is cancelled once at the end in every
// case.
ScanOutcome device_scan(SaneDevice* device, ScanControl* control, bool batch,
                        const std::function<void(ScanPage&&)>& page_done);

// Converts the backend's parameters.
ScanFrameParams device_frame_params(const SANE_Parameters& params);
