// Colour management: the installed colour profiles, the colour-management settings (the CMS
// section), the colour references of images, views and printing, and the transform of pixel rows
// from one reference to another.
//
// The profile table itself is app/image/profile_table.h; this module fills its file entries from
// the colour folders, opens profiles on first use, checks the profiles that come inside files and
// keeps one cached transform.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/document.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"

// Rendering intents.
enum : int32_t {
    CMS_PERCEPTUAL = 0,
    CMS_RELATIVE = 1,
    CMS_SATURATION = 2,
    CMS_ABSOLUTE = 3,
};

// Pixel formats of transform_row.
enum : int32_t {
    CMS_PIXEL_CMYK = 2,     // four bytes: cyan, magenta, yellow, black
    CMS_PIXEL_RGB = 3,      // three bytes: red, green, blue
    CMS_PIXEL_WORD = 4,     // a 32-bit word, red in the low byte, the top byte not used
    CMS_PIXEL_PALETTE = 5,  // palette words 0xBBGGRR00
    CMS_PIXEL_555 = 6,      // 16-bit 5-5-5 pixels, red lowest
};

// Which import profile a new image gets.
enum : int32_t {
    CMS_IMPORT_RGB = 0,
    CMS_IMPORT_CMYK = 1,
    CMS_IMPORT_SCANNER = 2,
};

// Error numbers of the module.
enum : int32_t {
    CMS_ERR_NO_PROFILES = 400,  // "{EIC00}"
    CMS_ERR_NO_SOURCE = 401,    // "{EIC01}"
};

constexpr size_t CMS_NAME_SIZE = 128;

// The CMS section of the configuration file.
struct CmsSettings {
    int32_t use_icm;         // UseICM: the colour module; only 0, the built-in engine, exists here
    int32_t monitor_system;  // MonitorSystem: the system's monitor profile (not available here)
    int32_t printer_system;  // PrinterSystem: the printer's own profile (not available here)
    int32_t proofing;        // Proofing: soft-proof the display through the printer profile
    int32_t printer_active;  // PrinterActive: colour-manage printing
    int32_t active;          // Active: colour-manage the display
    int32_t intent;          // Intent: the display's rendering intent
    int32_t printer_intent;  // PrinterIntent
    char cmyk[CMS_NAME_SIZE];     // CMYK: description of the CMYK import profile
    char monitor[CMS_NAME_SIZE];  // Monitor
    char scanner[CMS_NAME_SIZE];  // Scanner
    char printer[CMS_NAME_SIZE];  // Printer
    char rgb[CMS_NAME_SIZE];      // RGB: description of the RGB import profile
};
extern CmsSettings cms_settings;

// The profiles the settings name, as indexes of the profile table (-1 for none): set from the
// descriptions whenever the configuration is read or the Colour Management dialog applies.
struct CmsChoices {
    int32_t cmyk, monitor, scanner, printer, rgb;
};
extern CmsChoices cms_choices;

// Longest embedded profile taken from a file; larger ones are left out (the load goes on).
constexpr size_t CMS_EMBEDDED_MAX = 16u << 20;

// --- start-up and the profile list -----------------------------------------------------------------

// The module's start-up: the CMS section, the profile command, the hooks through which the formats
// hand over embedded profiles and the views show colours, and the folder scan once the
// configuration is read.
tk_err cms_init();
// The colour folders searched, in order: $QUORIX_ICC_PATH (folders apart by ':') when set, else
// /usr/share/color/icc, /usr/local/share/color/icc, ~/.local/share/icc and ~/.color/icc.
std::vector<std::string> cms_folders();
// Lists every profile file (extension .icc or .icm, any case) in FOLDERS and one subfolder deep
// as the table's file entries. A file the engine refuses is left out and its path added to
// OUT_SKIPPED (may be null); nothing else fails but a lack of memory.
tk_err cms_scan(const std::vector<std::string>& folders, std::vector<std::string>* out_skipped);
// Looks the remembered choices up by description; a missing CMYK choice falls back to the first
// CMYK profile, the others to the first RGB profile; clears the system-profile choices.
void cms_resolve_choices();
// The table index of the profile whose description or file leaf name is NAME (case ignored), -1
// when none.
int32_t cms_find_profile(const char* name);
// The description of an opened profile by its desc, dmnd and dmdd tags, "{no name}" when it has
// none; into OUT (CAPACITY bytes).
void cms_describe(void* profile, char* out, size_t capacity);

// --- colour references ------------------------------------------------------------------------------

// REF gets the import profile of KIND (CMS_IMPORT_*), intent 0, other fields 0.
void assign_import_profile(ColourProfileRef* ref, int32_t kind);
// Registers the LENGTH bytes at BYTES, a profile found inside a file, as an embedded entry and
// points REF at it (its intent and flags kept). A profile longer than CMS_EMBEDDED_MAX, or one
// the engine refuses, leaves REF as it was and returns the error saying why; callers that load
// files report nothing and go on without it.
tk_err add_embedded_profile(ColourProfileRef* ref, const void* bytes, size_t length);
// The bytes of IMAGE's embedded profile: false when its profile is not embedded.
bool embedded_profile_data(const Image* image, const void** out_bytes, size_t* out_length);
// TO takes FROM's reference (counted); TO's old one is released.
void copy_colour_ref(ColourProfileRef* to, const ColourProfileRef* from);
void release_colour_ref(ColourProfileRef* ref);
// The profile IMAGE's pixels are in: its own, else the import profile of its colour space; -1 for
// none.
int32_t cms_image_profile(const Image* image);
// The display's reference: the monitor profile, Intent, Active, Proofing and the printer profile.
ColourProfileRef monitor_colour_ref();
// The printer's reference: the printer profile, PrinterIntent, PrinterActive, no proofing.
ColourProfileRef printer_colour_ref();

// --- transforms ---------------------------------------------------------------------------------

// Transforms COUNT pixels of SOURCE (SOURCE_FORMAT, CMS_PIXEL_*), in SOURCE_REF's profile, into
// DESTINATION (DESTINATION_FORMAT) in DESTINATION_REF's profile, with DESTINATION_REF's intent and,
// when its proofing flag is set, soft-proofed through its proofing profile. DESTINATION may be
// SOURCE when both formats have the same size. Nothing happens (and nothing is an error) unless
// DESTINATION_REF is active and both references have a profile. The transform is kept for the
// next call with the same profiles, formats and intent. Main thread only.
tk_err transform_row(void* destination, const void* source, int32_t count, const ColourProfileRef* source_ref,
                     int32_t source_format, const ColourProfileRef* destination_ref, int32_t destination_format);
// The table index that stands for the engine's own sRGB profile in a reference.
constexpr int32_t CMS_BUILT_IN_SRGB = -2;

// The display of a row of IMAGE: IN is the image's row, WORDS the COUNT 32-bit colours the view
// made of it. CMYK images are shown through their profile (on the monitor profile, or sRGB when
// the display is not colour-managed); with display colour management on, RGB colours are taken
// from the image's profile to the monitor profile (soft-proofed when proofing is on). False when
// nothing was done: a CMYK image without any profile keeps the plain conversion.
bool cms_display_row(const Image* image, const uint8_t* in, uint32_t* words, int32_t count);
// Deletes the cached transform.
void cms_drop_transform();
// A transform of its own for a caller that runs on other threads (printing, the two-thread
// passes): the same rules as transform_row; *OUT_TRANSFORM stays null when nothing is to be done.
// Freed with cms_free_transform.
tk_err cms_make_transform(const ColourProfileRef* source_ref, int32_t source_format,
                          const ColourProfileRef* destination_ref, int32_t destination_format, void** out_transform);
// Transforms COUNT pixels of the formats the transform was made for (CMS_PIXEL_CMYK, RGB, WORD).
void cms_run_transform(void* transform, const void* source, void* destination, size_t count);
void cms_free_transform(void* transform);

// --- commands ---------------------------------------------------------------------------------------

// What the profile command does.
enum : int32_t {
    CMS_CONVERT = 0,  // convert the pixels to the profile (and to its colour space)
    CMS_ASSIGN = 1,   // take the profile without changing a pixel
    CMS_EMBED = 2,    // keep the image's profile file inside the image
};

struct CmsCommand {
    int32_t action;   // CMS_CONVERT ...
    int32_t profile;  // the table index of the new profile (not for CMS_EMBED)
    int32_t intent;   // CMS_CONVERT: the intent, or -1 for the image's own
};

// The image colour space (IMAGE_RGB, IMAGE_CMYK) profile INDEX is for; -1 for none or another.
int32_t cms_profile_space(int32_t index);

// Carries out COMMAND on frame INDEX of DOC as one undoable edit, VIEW being the view that shows
// it (may be null). Errors: CMS_ERR_NO_SOURCE when the image has no profile; a profile of
// another colour space than the image can take; the engine's message when it refuses.
tk_err cms_apply(Document* doc, int32_t index, View* view, const CmsCommand* command);

// --- dialogs ----------------------------------------------------------------------------------------

// Colour > Profile...: the "Colour profile" dialog on VIEW's frame (error 400 without profiles,
// 401 when the image has none). Its buttons run cms_apply.
tk_err open_profile_dialog(View* view, os_hwnd owner);
// Misc > Colour Management...: the "Colour management" dialog (error 400 without profiles).
tk_err open_cms_dialog(View* view, os_hwnd owner);
// The open dialogs' windows, or null.
os_hwnd cms_profile_dialog_window();
os_hwnd cms_dialog_window();
