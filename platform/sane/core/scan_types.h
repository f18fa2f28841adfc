// The scanner service's records: devices, their options, and the pages they scan.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A device as discovery found it (or as it was remembered from an earlier run).
struct ScanDeviceInfo {
    std::string name;     // what opening it takes ("backend:device")
    std::string vendor;
    std::string model;
    std::string type;
    std::string backend;  // the part of the name before the first ':'
    bool remembered = false;  // from the cache, not (yet) seen by this run's discovery
};

// Kinds of option values.
enum class ScanOptionKind { Bool, Int, Fixed, String, Button, Group };

// One option of an open device, as the backend describes it now.
struct ScanOption {
    int index = 0;
    std::string name;
    std::string title;
    std::string description;
    ScanOptionKind kind = ScanOptionKind::Int;
    int unit = 0;             // the backend's unit number (0 none, 1 pixel, 2 bit, 3 mm, 4 dpi, 5 %, 6 us)
    int count = 1;            // values it holds (arrays have more than one)
    bool active = false;
    bool settable = false;
    bool advanced = false;
    bool readable = false;
    // Constraint: a range (min, max, step 0 for any), a list of numbers or a list of texts.
    bool has_range = false;
    double min = 0, max = 0, step = 0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    // The value now (for arrays, the first element), as text: "1"/"0", a number, or the string.
    std::string value;
};

// Pixel kinds of a page.
enum class ScanPageKind { BlackWhite, Grey, Colour };

// A page as the program takes it: 1 bit (top bit first, 1 is black), 8-bit grey or 8-bit RGB.
struct ScanPage {
    ScanPageKind kind = ScanPageKind::Grey;
    int32_t width = 0;
    int32_t height = 0;
    double x_dpi = 0;
    double y_dpi = 0;
    uint32_t bytes_per_row = 0;
    std::vector<uint8_t> data;
};

// What a scan ended with.
struct ScanOutcome {
    int status = 0;           // the backend's status (0 good)
    bool cancelled = false;
    bool feeder_empty = false;  // the feeder had no page at the start
    std::string message;      // for the user; empty when all went well
    int pages = 0;
};
