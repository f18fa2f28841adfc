// A device as a dialog uses it: every call is answered later, on the window system's thread, by
// the callback given; the device itself is only touched on the scanner thread. A session that goes
// away while its device is busy is not called back; its device is closed once the work ends.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sane/core/scan_frame.h"
#include "platform/sane/core/scan_settings.h"
#include "platform/sane/core/scan_types.h"

struct ScanSessionCore;

class ScanSession {
public:
    ScanSession();
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // Opens DEVICE with its kept settings applied. A device that cannot be opened under its name
    // but was seen before (the same vendor, model and backend) is looked for again and opened under
    // the name it has now. DONE gets an error text ("" when open).
    void open(const ScanDeviceInfo& device, std::function<void(const std::string& error)> done);
    // The device open (by the name it was opened under), and whether one is.
    const ScanDeviceInfo& device() const;
    bool is_open() const;
    // The options as last read.
    const std::vector<ScanOption>& options() const;
    const ScanOption* option(const std::string& name) const;
    // Sets one option (the user changed it); DONE once the options are read again.
    void set(const std::string& name, const std::string& value, std::function<void()> done);
    // The parameters the device expects for the next scan (estimates before it starts).
    void estimate(std::function<void(bool known, const ScanFrameParams& params)> done);
    // Scans one page, or with BATCH every page of the feeder when the feeder is the source. PAGE is
    // called for each page, DONE at the end. With PREVIEW, a quick look at the whole area at a low
    // resolution; the settings are put back afterwards.
    void scan(bool batch, bool preview, std::function<void(ScanPage&& page)> page,
              std::function<void(const ScanOutcome& outcome)> done);
    // Asks the scan under way to stop (after the read under way).
    void cancel();
    // Whether a scan is under way; its progress from 0 to 1, or -1 while it cannot be told.
    bool scanning() const;
    double progress() const;
    // Whether the feeder is the source in force.
    bool uses_feeder() const;
    // Keeps the settings in force for this device, and the device as the one used last.
    void remember();

private:
    std::shared_ptr<ScanSessionCore> core_;
};
