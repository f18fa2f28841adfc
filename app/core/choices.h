// The program's main choices (the MAIN section of the configuration file) and the start-up step
// that reads the configuration file.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// Capacity of the ScrapPath text.
constexpr int32_t CHOICES_PATH_SIZE = 260;

// Values of DefaultUnits and Filter.
enum : int32_t { UNITS_PX = 0, UNITS_MM = 1, UNITS_IN = 2, UNITS_PT = 3 };
enum : int32_t { FILTER_NEAREST = 0, FILTER_LINEAR = 1, FILTER_CUBIC = 2, FILTER_LANCZOS = 3 };

// The MAIN section. Settings take effect for new views, documents and operations as soon as they
// change; choices_apply hands those that other modules keep to them.
struct Choices {
    int64_t max_memory;      // MaxMemory: memory limit in bytes
    int32_t default_rulers;  // DefaultRulers ... DefaultDither: what new views show
    int32_t default_info;
    int32_t default_print;
    int32_t default_tools;
    int32_t default_dither;
    int32_t default_width;   // DefaultWidth, DefaultHeight: page of new documents, millipoints
    int32_t default_height;
    int32_t default_x_res;   // DefaultXRes, DefaultYRes: resolution of new images, dpi
    int32_t default_y_res;
    int32_t default_units;   // DefaultUnits: UNITS_*
    int32_t filter;          // Filter: FILTER_*
    int32_t red_weight;      // RedWeight, GreenWeight, BlueWeight: grey conversion weights
    int32_t green_weight;
    int32_t blue_weight;
    int32_t long_process;    // LongProcess: LP_HOURGLASS, LP_FAST, LP_MULTITASK
    int32_t long_beep;       // LongBeep
    int32_t fsi_simple;      // FSISimple, FSIZigZag: error-diffusion options
    int32_t fsi_zigzag;
    int32_t undo_steps;      // UndoSteps: 0 keeps no history
    int32_t overhead;        // Overhead: heap bytes kept in reserve
    int32_t chunk_size;      // ChunkSize: band size in bytes
    int32_t poll_count;      // PollCount: kept in the file, used by nothing
    char scrap_path[CHOICES_PATH_SIZE];  // ScrapPath: base directory of scrap files
    int32_t window_x0;       // WindowX0, WindowX1, WindowY0, WindowY1: size of new views, OS units
    int32_t window_x1;
    int32_t window_y0;
    int32_t window_y1;
    int32_t tools_x;         // ToolsX, ToolsY: toolbox offset from its view
    int32_t tools_y;
    int32_t info_x;          // InfoX, InfoY: info palette offset from its view
    int32_t info_y;
};

extern Choices choices;

// The configuration file: the installation directory's config.txt.
constexpr const char* CHOICES_FILE = "<HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\>/config.txt";

// The grey weights given when those read add up to 0 or less, and the most undo steps.
constexpr int32_t CHOICES_RED_WEIGHT = 299;
constexpr int32_t CHOICES_GREEN_WEIGHT = 587;
constexpr int32_t CHOICES_BLUE_WEIGHT = 114;
constexpr int32_t CHOICES_MOST_UNDO_STEPS = 999;

// Puts every MAIN choice back to its built-in default.
void choices_set_defaults();
// Registers the MAIN section (tests and choices_init).
void choices_register();
// Makes every MAIN choice one its gadget (or its use) could have given: options 0 or 1, page sizes
// and resolutions above 0 (else the default), enumerations within their names, grey weights adding
// up to more than 0 (else 299, 587, 114), undo steps from 0 to 999, band size above 0. Run after
// the configuration file is read.
void choices_clamp();
// Hands the choices other modules keep to them: the band size, the memory reserve, the scrap path
// and the long-process style.
tk_err choices_apply();

// Start-up (the tenth initialiser): sets up the user's copy of the shipped data files on the
// first run (install_first_run), registers the MAIN section, reads the configuration file
// (a file that cannot be opened stops start-up with the system's error), broadcasts
// APPMSG_CHOICES_LOADED, hands the choices to their modules and sets the memory limit from
// MaxMemory and the machine's memory (writing the result back into MaxMemory).
tk_err choices_init();
// The same with the file at PATH (tests).
tk_err choices_init_from(const char* path);
