// Devices on the scanner thread: options read and set, settings applied, and scans read into pages.
#include "platform/sane/core/scan_device.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <regex>
#include <thread>

#include "platform/sane/core/scan_status.h"
#include "platform/sane/core/scan_worker.h"

namespace {

// Passes over the settings while option reloads undo earlier ones.
constexpr int max_passes = 3;
// Option reloads acted on while applying one set of settings.
constexpr int max_reloads = 24;

std::string format_number(double value)
{
    char text[64];
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Builds the record for backend option INDEX from its descriptor. A missing descriptor, or a type
// outside the five known ones, yields a Group entry, so the index still has a slot.
ScanOption describe(SANE_Handle handle, int index)
{
    ScanOption option;
    option.index = index;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, index);
    if (!d) {
        option.kind = ScanOptionKind::Group;
        return option;
    }
    option.name = d->name ? d->name : "";
    option.title = d->title ? d->title : "";
    option.description = d->desc ? d->desc : "";
    switch (d->type) {
    case SANE_TYPE_BOOL: option.kind = ScanOptionKind::Bool; break;
    case SANE_TYPE_INT: option.kind = ScanOptionKind::Int; break;
    case SANE_TYPE_FIXED: option.kind = ScanOptionKind::Fixed; break;
    case SANE_TYPE_STRING: option.kind = ScanOptionKind::String; break;
    case SANE_TYPE_BUTTON: option.kind = ScanOptionKind::Button; break;
    default: option.kind = ScanOptionKind::Group; break;
    }
    option.unit = d->unit;
    bool numeric = option.kind == ScanOptionKind::Int || option.kind == ScanOptionKind::Fixed || option.kind == ScanOptionKind::Bool;
    // For numeric kinds, the size in bytes divided by the word size gives the number of values;
    // for example, 12 bytes with 4-byte words gives 3. Strings and sizes below one word count as
    // 1, and device_set and device_settings_of act only on count 1.
    option.count = numeric && d->size >= static_cast<SANE_Int>(sizeof(SANE_Word)) ? d->size / static_cast<SANE_Int>(sizeof(SANE_Word)) : 1;
    option.active = SANE_OPTION_IS_ACTIVE(d->cap);
    option.settable = SANE_OPTION_IS_SETTABLE(d->cap);
    // The current value is read further down only when this capability bit is set; otherwise value
    // stays empty.
    option.readable = (d->cap & SANE_CAP_SOFT_DETECT) != 0;
    option.advanced = (d->cap & SANE_CAP_ADVANCED) != 0;
    // Fixed words are converted from SANE's fixed-point form, while Int and Bool words are taken
    // as plain numbers.
    auto number = [&](SANE_Word word) {
        return option.kind == ScanOptionKind::Fixed ? SANE_UNFIX(word) : static_cast<double>(word);
    };
    switch (d->constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        if (d->constraint.range) {
            option.has_range = true;
            option.min = number(d->constraint.range->min);
            option.max = number(d->constraint.range->max);
            // The backend's quant becomes the step as it is, so a quant of 0 gives a step of 0.
            option.step = number(d->constraint.range->quant);
        }
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        // The first word holds the list length, so values are read from index 1 up to that length.
        // The list {3, 75, 150, 300} gives 75, 150 and 300.
        if (d->constraint.word_list)
            for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) option.numbers.push_back(number(d->constraint.word_list[i]));
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        // The string list ends at a null pointer.
        if (d->constraint.string_list)
            for (int i = 0; d->constraint.string_list[i]; ++i) option.texts.push_back(d->constraint.string_list[i]);
        break;
    default: break;
    }
    // The value, when it can be read now.
    if (option.active && option.readable && option.kind != ScanOptionKind::Button && option.kind != ScanOptionKind::Group &&
        d->size > 0) {
        // One zero byte more than the option size, so a string the backend fills to its full size
        // still ends before it is copied into value.
        std::vector<uint8_t> buffer(static_cast<size_t>(d->size) + 1, 0);
        if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD) {
            if (option.kind == ScanOptionKind::String) {
                option.value = reinterpret_cast<const char*>(buffer.data());
            } else {
                // Only the first word is kept, so a multi-value option shows its first element.
                // Bool becomes "1" or "0", and numbers go through format_number.
                SANE_Word word;
                std::memcpy(&word, buffer.data(), sizeof word);
                option.value = option.kind == ScanOptionKind::Bool ? (word ? "1" : "0") : format_number(number(word));
            }
        }
    }
    return option;
}

// A mutable lookup that takes the first option with NAME, so device_set can overwrite that record
// in place.
ScanOption* find(SaneDevice* device, const std::string& name)
{
    for (ScanOption& option : device->options)
        if (option.name == name) return &option;
    return nullptr;
}

// Strings must match exactly. Numbers are parsed and compared within 0.001, so "300" matches
// "300.0000" and a Fixed value rounded by SANE_FIX still counts as reached. Text that does not
// parse reads as 0.
bool same_value(const ScanOption& option, const std::string& value)
{
    if (option.kind == ScanOptionKind::String) return option.value == value;
    char* end = nullptr;
    double wanted = std::strtod(value.c_str(), &end);
    double now = std::strtod(option.value.c_str(), nullptr);
    return std::fabs(wanted - now) < 1e-3;
}

// The four corners of the scan area; device_apply gives these a second pass when they do not
// stick.
bool is_geometry(const std::string& name) { return name == "tl-x" || name == "tl-y" || name == "br-x" || name == "br-y"; }

// The order settings are applied in: each named option's rank, the rest after them.
int rank(const std::string& name)
{
    // The rank is the position in this list. Unlisted names get 100, so the stable sort keeps them
    // after the listed ones in their given order.
    static const char* const order[] = {"source", "mode", "depth", "resolution", "x-resolution", "y-resolution",
                                        "tl-x", "tl-y", "br-x", "br-y"};
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i)
        if (name == order[i]) return static_cast<int>(i);
    return 100;
}

}  // namespace

SANE_Status device_open(SaneDevice* device, const std::string& name)
{
    // Closing first means the record never holds two handles; after a failed open it is left
    // closed with no options.
    device_close(device);
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(name.c_str(), &handle);
    if (status != SANE_STATUS_GOOD) return status;
    device->handle = handle;
    device_read_options(device);
    return SANE_STATUS_GOOD;
}

void device_close(SaneDevice* device)
{
    if (device->handle) sane_close(device->handle);
    device->handle = nullptr;
    device->options.clear();
}

// Option 0 holds the option count including itself, so descriptions are read for indices 1 to
// count-1, and each record's index equals the backend index that device_set passes back. A failed
// read gives no options.
void device_read_options(SaneDevice* device)
{
    device->options.clear();
    if (!device->handle) return;
    SANE_Int count = 0;
    if (sane_control_option(device->handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) count = 0;
    count = std::clamp<SANE_Int>(count, 0, 4096);
    for (int i = 1; i < count; ++i) device->options.push_back(describe(device->handle, i));
}

const ScanOption* device_option(const SaneDevice* device, const std::string& name)
{
    for (const ScanOption& option : device->options)
        if (option.name == name) return &option;
    return nullptr;
}

SANE_Status device_set(SaneDevice* device, const std::string& name, const std::string& value)
{
    ScanOption* option = find(device, name);
    // Refuses from the cached record alone, so options must have been read since the last change.
    if (!device->handle || !option || !option->active || !option->settable || option->count != 1 ||
        option->kind == ScanOptionKind::Group)
        return SANE_STATUS_INVAL;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(device->handle, option->index);
    if (!d) return SANE_STATUS_INVAL;
    SANE_Int info = 0;
    SANE_Status status;
    // A button is pressed by setting it with no value.
    if (option->kind == ScanOptionKind::Button) {
        status = sane_control_option(device->handle, option->index, SANE_ACTION_SET_VALUE, nullptr, &info);
    } else if (option->kind == ScanOptionKind::String) {
        // At least one byte, and strncpy copies at most one byte less, so the text always ends in
        // NUL. Longer text is cut: size 4 and "Flatbed" give "Fla".
        std::vector<char> buffer(static_cast<size_t>(std::max<SANE_Int>(d->size, 1)), '\0');
        std::strncpy(buffer.data(), value.c_str(), buffer.size() - 1);
        status = sane_control_option(device->handle, option->index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    } else {
        // The text is parsed as a number. Int rounds to nearest ("299.6" gives 300), Bool is true
        // for any nonzero, and Fixed goes through SANE_FIX.
        double number = std::strtod(value.c_str(), nullptr);
        SANE_Word word = option->kind == ScanOptionKind::Fixed ? SANE_FIX(number)
                         : option->kind == ScanOptionKind::Bool ? (number != 0 ? SANE_TRUE : SANE_FALSE)
                                                                 : static_cast<SANE_Word>(std::lround(number));
        status = sane_control_option(device->handle, option->index, SANE_ACTION_SET_VALUE, &word, &info);
    }
    // A reload rebuilds the whole options vector, so OPTION and any pointer from device_option are
    // stale afterwards; the counter lets device_apply notice. This happens whatever the status.
    if (info & SANE_INFO_RELOAD_OPTIONS) {
        device->reloads++;
        device_read_options(device);
    } else {
        // The value the backend actually took (it may have rounded it).
        *option = describe(device->handle, option->index);
    }
    return status;
}

// Sets a rank-sorted copy of SETTINGS, skipping options that are missing, inactive, read-only or
// already at the value. A pass is repeated when an option reload happened or a corner did not
// stick. There are at most max_passes passes, and it stops once max_reloads reloads have happened.
// device_set's statuses are not checked.
void device_apply(SaneDevice* device, const ScanSettings& settings)
{
    ScanSettings ordered = settings;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    device->reloads = 0;
    for (int pass = 0; pass < max_passes; ++pass) {
        bool again = false;
        for (const auto& [name, value] : ordered) {
            // Looked up again for each setting, because a reload caused by an earlier one rebuilds
            // the options vector.
            const ScanOption* option = device_option(device, name);
            if (!option || !option->active || !option->settable || same_value(*option, value)) continue;
            int reloads_before = device->reloads;
            device_set(device, name, value);
            // Looked up again after setting, for the same reason, to compare the value the backend
            // kept.
            option = device_option(device, name);
            // An area corner kept from moving past the other corner is set again in the next pass.
            if (option && !same_value(*option, value) && is_geometry(name)) again = true;
            if (device->reloads != reloads_before) again = true;
            if (device->reloads >= max_reloads) return;
        }
        if (!again) return;
    }
}

ScanSettings device_settings(const SaneDevice* device) { return device_settings_of(device->options); }

// Keeps only options whose value can be read and set back as one value. The settings follow the
// options' backend order.
ScanSettings device_settings_of(const std::vector<ScanOption>& options)
{
    ScanSettings settings;
    for (const ScanOption& option : options)
        if (option.active && option.settable && option.readable && option.count == 1 && !option.name.empty() &&
            option.kind != ScanOptionKind::Button && option.kind != ScanOptionKind::Group)
            settings.emplace_back(option.name, option.value);
    return settings;
}

ScanFrameParams device_frame_params(const SANE_Parameters& params)
{
    ScanFrameParams out;
    switch (params.format) {
    case SANE_FRAME_GRAY: out.format = ScanFrameFormat::Grey; break;
    case SANE_FRAME_RGB: out.format = ScanFrameFormat::Rgb; break;
    case SANE_FRAME_RED: out.format = ScanFrameFormat::Red; break;
    case SANE_FRAME_GREEN: out.format = ScanFrameFormat::Green; break;
    case SANE_FRAME_BLUE: out.format = ScanFrameFormat::Blue; break;
    default: out.format = ScanFrameFormat::Other; break;
    }
    out.last_frame = params.last_frame != SANE_FALSE;
    out.bytes_per_line = params.bytes_per_line;
    out.pixels_per_line = params.pixels_per_line;
    out.lines = params.lines;
    out.depth = params.depth;
    return out;
}

// False when there is no handle or the backend refuses, leaving OUT untouched.
bool device_estimate(SaneDevice* device, ScanFrameParams* out)
{
    SANE_Parameters params{};
    if (!device->handle || sane_get_parameters(device->handle, &params) != SANE_STATUS_GOOD) return false;
    *out = device_frame_params(params);
    return true;
}

// The axis option wins when it is active, and "resolution" is the fallback. If x-resolution is
// inactive and resolution is "300", both axes give 300. The result is 0 when neither is active or
// the value was not readable.
double device_resolution(const SaneDevice* device, bool vertical)
{
    const ScanOption* option = device_option(device, vertical ? "y-resolution" : "x-resolution");
    if (!option || !option->active) option = device_option(device, "resolution");
    if (!option || !option->active || option->value.empty()) return 0;
    return std::strtod(option->value.c_str(), nullptr);
}

bool device_uses_feeder(const SaneDevice* device)
{
    const ScanOption* option = device_option(device, "source");
    if (!option || !option->active) return false;
    // Case-insensitive search anywhere in the source's value, so "ADF Front" or "Automatic
    // Document Feeder" match and "Flatbed" does not.
    static const std::regex feeder("adf|feeder|duplex", std::regex::icase);
    return std::regex_search(option->value, feeder);
}

ScanOutcome device_scan(SaneDevice* device, ScanControl* control, bool batch,
                        const std::function<void(ScanPage&&)>& page_done)
{
    ScanOutcome outcome;
    SANE_Handle handle = device->handle;
    // The resolutions come from the option values in force before scanning and are passed to each
    // page.
    const double x_dpi = device_resolution(device, false), y_dpi = device_resolution(device, true);
    std::vector<uint8_t> buffer(64 * 1024);
    // Every exit goes through this: it cancels the backend once and returns a copy of the outcome
    // with STATUS and MESSAGE.
    auto stop = [&](int status, std::string message) {
        sane_cancel(handle);
        outcome.status = status;
        outcome.message = std::move(message);
        return outcome;
    };
    for (int page = 0;; ++page) {
        if (control->cancel) {
            outcome.cancelled = true;
            return stop(SANE_STATUS_CANCELLED, scan_status_text(SANE_STATUS_CANCELLED));
        }
        // Progress counters start from zero for each page, with a new assembler.
        control->received = 0;
        control->expected = 0;
        ScanAssembler assembler;
        for (;;) {
            // One frame: colour in three frames starts again for each.
            SANE_Status status = sane_start(handle);
            // No documents after at least one page means the feeder ran out normally: GOOD with no
            // message. On the first page it is an error, with feeder_empty set.
            if (status == SANE_STATUS_NO_DOCS && page > 0) return stop(SANE_STATUS_GOOD, "");
            if (status != SANE_STATUS_GOOD) {
                outcome.feeder_empty = status == SANE_STATUS_NO_DOCS;
                outcome.cancelled = status == SANE_STATUS_CANCELLED;
                return stop(status, scan_status_text(status, page == 0));
            }
            SANE_Parameters params{};
            status = sane_get_parameters(handle, &params);
            std::string error;
            if (status != SANE_STATUS_GOOD) return stop(status, scan_status_text(status));
            if (!assembler.begin_frame(device_frame_params(params), &error)) return stop(SANE_STATUS_INVAL, error);
            // expected_bytes may be 0, which ScanControl treats as unknown.
            control->expected = assembler.expected_bytes();
            for (;;) {
                SANE_Int length = 0;
                status = sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
                if (status == SANE_STATUS_GOOD && length > 0) {
                    // A chunk the assembler cannot take ends the scan as NO_MEM, with the
                    // assembler's text.
                    if (!assembler.add(buffer.data(), static_cast<size_t>(length), &error))
                        return stop(SANE_STATUS_NO_MEM, error);
                    control->received = assembler.received_bytes();
                }
                // Cancellation is checked after each read, even one that brought data, so it takes
                // effect once the read under way returns.
                if (control->cancel || scan_worker_stopping()) {
                    outcome.cancelled = true;
                    return stop(SANE_STATUS_CANCELLED, scan_status_text(SANE_STATUS_CANCELLED));
                }
                if (status == SANE_STATUS_EOF) break;
                if (status != SANE_STATUS_GOOD) {
                    outcome.cancelled = status == SANE_STATUS_CANCELLED;
                    return stop(status, scan_status_text(status));
                }
                // A backend reading without blocking may have nothing yet.
                if (length == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            assembler.end_frame();
            // Three-frame colour goes round once per red, green and blue frame, each with its own
            // sane_start, until the backend marks the last frame.
            if (params.last_frame) break;
        }
        ScanPage result;
        std::string error;
        if (!assembler.take_page(x_dpi, y_dpi, &result, &error)) return stop(SANE_STATUS_IO_ERROR, error);
        page_done(std::move(result));
        // Counts are updated only after PAGE_DONE has taken the page.
        outcome.pages = page + 1;
        control->page = page + 1;
        // A single-page scan ends here; a batch goes on until sane_start reports no documents.
        if (!batch) return stop(SANE_STATUS_GOOD, "");
    }
}
