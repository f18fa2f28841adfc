// Sessions: the window system's side of a device, forwarding to the scanner thread.
#include "platform/sane/core/scan_session.h"

#include <algorithm>
#include <cmath>

#include "platform/sane/core/scan_device.h"
#include "platform/sane/core/scan_discovery.h"
#include "platform/sane/core/scan_status.h"
#include "platform/sane/core/scan_worker.h"

// Shared between the session and the jobs it queued.
struct ScanSessionCore {
    // Written and read only on the window system's thread, so a reply can see that its session
    // went away.
    bool alive = true;               // false once the session went away (window system's thread)
    SaneDevice device;               // scanner thread only
    // Reset and cancelled from the window system's thread, handed to device_scan on the scanner
    // thread; progress reads its counters.
    ScanControl control;
    ScanDeviceInfo info;             // window system's thread
    std::vector<ScanOption> options; // the copy the dialogs read
    // open, scanning and feeder belong to the window system's thread; feeder is copied there from
    // the scanner thread's reading after each round trip.
    bool open = false;
    bool scanning = false;
    bool feeder = false;
    // The discovery listener that look_again waits on, or 0 when there is none; the destructor and
    // open drop it.
    int listener = 0;
};

namespace {

using Core = std::shared_ptr<ScanSessionCore>;

// Runs JOB on the scanner thread, then REPLY (with the options read again) on the window
// system's thread, unless the session went away meanwhile.
void round_trip(const Core& core, std::function<void()> job, std::function<void()> reply)
{
    // The lambdas hold core, so the device outlives a session destroyed mid-job. The options are
    // copied on the scanner thread, so the dialogs' copy is only written on the window system's
    // thread.
    scan_worker_post([core, job = std::move(job), reply = std::move(reply)]() mutable {
        job();
        std::vector<ScanOption> options = core->device.options;
        bool feeder = device_uses_feeder(&core->device);
        scan_to_ui([core, options = std::move(options), feeder, reply = std::move(reply)]() mutable {
            // Once the session has gone, neither the options nor the reply are touched.
            if (!core->alive) return;
            core->options = std::move(options);
            core->feeder = feeder;
            reply();
        });
    });
}

// Declared ahead because look_again and open_named call each other.
void open_named(const Core& core, ScanDeviceInfo device, bool may_look_again,
                std::function<void(const std::string&)> done);

// The device was not there under its name: once discovery has heard from its backend, the same
// vendor and model under another name is the same device plugged in again.
void look_again(const Core& core, ScanDeviceInfo device, std::function<void(const std::string&)> done,
                const std::string& error)
{
    // Returns true when the search is settled: a matching device was opened (without looking
    // again, so the search cannot repeat), or the backend answered with no match and the first
    // error is reported. Remembered entries are skipped because they are listings from earlier
    // runs, not devices found now.
    auto settle = [core, device, done, error]() {
        for (const ScanDeviceInfo& found : scan_discovery_devices())
            if (!found.remembered && found.name != device.name && found.backend == device.backend &&
                found.vendor == device.vendor && found.model == device.model) {
                open_named(core, found, false, done);
                return true;
            }
        if (!scan_discovery_backend_done(device.backend)) return false;
        done(error);
        return true;
    };
    // A fresh round makes the backend probe again; one already running is left to finish.
    if (!scan_discovery_running()) scan_discovery_start(true);
    if (settle()) return;
    // Re-checks each time discovery reports a change, and stops listening once settled.
    core->listener = scan_discovery_listen([core, settle]() {
        // Ignores calls that come after the session ended or the listener was dropped.
        if (!core->alive || !core->listener) return;
        int id = core->listener;
        if (settle()) {
            core->listener = 0;
            scan_discovery_unlisten(id);
        }
    });
}

void open_named(const Core& core, ScanDeviceInfo device, bool may_look_again, std::function<void(const std::string&)> done)
{
    // Shared so that the result set on the scanner thread can be read in the reply.
    auto status = std::make_shared<SANE_Status>(SANE_STATUS_GOOD);
    ScanSettings kept = scan_settings_load(device);
    round_trip(
        core,
        [core, device, status, kept]() {
            *status = device_open(&core->device, device.name);
            if (*status == SANE_STATUS_GOOD) device_apply(&core->device, kept);
        },
        [core, device, status, may_look_again, done]() {
            if (*status == SANE_STATUS_GOOD) {
                core->open = true;
                core->info = device;
                // The device is now open under this name, so it is no longer just a remembered
                // listing.
                core->info.remembered = false;
                done("");
                return;
            }
            std::string error = "The scanner " + device.vendor + " " + device.model + " (" + device.name +
                                ") cannot be opened: " + scan_status_text(*status);
            // Looks again only on the first attempt, and only when the backend is known, so
            // discovery can tell when to give up.
            if (may_look_again && !device.backend.empty()) {
                look_again(core, device, done, error);
                return;
            }
            done(error);
        });
}

}  // namespace

ScanSession::ScanSession() : core_(std::make_shared<ScanSessionCore>()) {}

// alive is cleared first so no reply reaches a dead session, and cancel stops a scan under way.
// The close is posted because the device is touched only on the scanner thread; the job holds its
// own reference to core.
ScanSession::~ScanSession()
{
    core_->alive = false;
    core_->control.cancel = true;
    if (core_->listener) scan_discovery_unlisten(core_->listener);
    Core core = core_;
    scan_worker_post([core]() { device_close(&core->device); });
}

// Drops a search still pending from an earlier open, so its DONE is not called.
void ScanSession::open(const ScanDeviceInfo& device, std::function<void(const std::string&)> done)
{
    core_->open = false;
    if (core_->listener) {
        scan_discovery_unlisten(core_->listener);
        core_->listener = 0;
    }
    open_named(core_, device, true, std::move(done));
}

const ScanDeviceInfo& ScanSession::device() const { return core_->info; }

bool ScanSession::is_open() const { return core_->open; }

const std::vector<ScanOption>& ScanSession::options() const { return core_->options; }

const ScanOption* ScanSession::option(const std::string& name) const
{
    for (const ScanOption& option : core_->options)
        if (option.name == name) return &option;
    return nullptr;
}

void ScanSession::set(const std::string& name, const std::string& value, std::function<void()> done)
{
    Core core = core_;
    round_trip(core, [core, name, value]() { device_set(&core->device, name, value); }, std::move(done));
}

void ScanSession::estimate(std::function<void(bool, const ScanFrameParams&)> done)
{
    Core core = core_;
    // The results live in shared pointers because the scanner thread writes them and the reply
    // reads them.
    auto params = std::make_shared<ScanFrameParams>();
    auto known = std::make_shared<bool>(false);
    round_trip(core, [core, params, known]() { *known = device_estimate(&core->device, params.get()); },
               [params, known, done]() { done(*known, *params); });
}

void ScanSession::scan(bool batch, bool preview, std::function<void(ScanPage&&)> page,
                       std::function<void(const ScanOutcome&)> done)
{
    Core core = core_;
    core->scanning = true;
    core->control.cancel = false;
    core->control.received = 0;
    core->control.expected = 0;
    core->control.page = 0;
    auto outcome = std::make_shared<ScanOutcome>();
    // The page is moved into a shared pointer so that the lambda carrying it can be copied.
    auto deliver = [core, page](ScanPage&& result) {
        auto shared = std::make_shared<ScanPage>(std::move(result));
        scan_to_ui([core, page, shared]() {
            // Pages finished after the session went away are dropped.
            if (core->alive) page(std::move(*shared));
        });
    };
    round_trip(
        core,
        [core, batch, preview, outcome, deliver]() {
            SaneDevice* device = &core->device;
            if (!device->handle) {
                outcome->status = SANE_STATUS_INVAL;
                outcome->message = "No scanner is open.";
                return;
            }
            if (!preview) {
                *outcome = device_scan(device, &core->control, batch && device_uses_feeder(device), deliver);
                return;
            }
            // A preview: the whole area at a low resolution, then the settings as they were.
            ScanSettings kept = device_settings(device);
            ScanSettings quick;
            // The preview area runs from the range minima of the top-left corner to the range
            // maxima of the bottom-right.
            for (const char* corner : {"tl-x", "tl-y"})
                if (const ScanOption* o = device_option(device, corner); o && o->has_range) quick.emplace_back(corner, std::to_string(o->min));
            for (const char* corner : {"br-x", "br-y"})
                if (const ScanOption* o = device_option(device, corner); o && o->has_range) quick.emplace_back(corner, std::to_string(o->max));
            // Resolution is 50 clamped to a range, or the listed value nearest 50: from 75, 150
            // and 300, 75 is chosen.
            if (const ScanOption* o = device_option(device, "resolution")) {
                double wanted = 50;
                if (o->has_range) wanted = std::max(o->min, std::min(o->max, wanted));
                if (!o->numbers.empty()) {
                    wanted = o->numbers.front();
                    for (double n : o->numbers)
                        if (std::fabs(n - 50) < std::fabs(wanted - 50)) wanted = n;
                }
                quick.emplace_back("resolution", std::to_string(wanted));
            }
            device_apply(device, quick);
            *outcome = device_scan(device, &core->control, false, deliver);
            // The settings read before the preview are put back whatever device_scan returned.
            device_apply(device, kept);
        },
        [core, outcome, done]() {
            core->scanning = false;
            done(*outcome);
        });
}

void ScanSession::cancel()
{
    if (core_->scanning) core_->control.cancel = true;
}

bool ScanSession::scanning() const { return core_->scanning; }

double ScanSession::progress() const
{
    // Returns -1 while the total is unknown. Otherwise 45000 of 90000 bytes gives 0.5, and more
    // bytes than expected still give 1.
    uint64_t expected = core_->control.expected;
    if (!expected) return -1;
    return std::min(1.0, static_cast<double>(core_->control.received) / static_cast<double>(expected));
}

bool ScanSession::uses_feeder() const { return core_->feeder; }

void ScanSession::remember()
{
    if (!core_->open) return;
    // Saves the dialogs' copy of the options under the name the device was opened by.
    scan_settings_save(core_->info, device_settings_of(core_->options));
    scan_settings_set_last_device(core_->info);
}
