// Colour management: the settings, the profile files of the colour folders, embedded profiles
// and the colour references of images, the display and the printer.
#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/formats/profile.h"
#include "app/image/profile_table.h"
#include "app/process/cms.h"
#include "app/process/cms_internal.h"
#include "platform/os_cms.h"
#include "platform/os_dir.h"
#include "platform/os_env.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/handlers.h"

// Saved and loaded through cms_keys. The choices stay -1 until cms_resolve_choices maps the saved
// descriptions to table indexes.
CmsSettings cms_settings = {};
CmsChoices cms_choices = {-1, -1, -1, -1, -1};

namespace {

// Each key binds a setting field; string keys are bounded by the size of their array.
const CfgKey cms_keys[] = {
    cfg_int("UseICM", &cms_settings.use_icm),
    cfg_int("MonitorSystem", &cms_settings.monitor_system),
    cfg_int("PrinterSystem", &cms_settings.printer_system),
    cfg_int("Proofing", &cms_settings.proofing),
    cfg_int("PrinterActive", &cms_settings.printer_active),
    cfg_int("Active", &cms_settings.active),
    cfg_int("Intent", &cms_settings.intent),
    cfg_int("PrinterIntent", &cms_settings.printer_intent),
    cfg_string("CMYK", cms_settings.cmyk, sizeof cms_settings.cmyk),
    cfg_string("Monitor", cms_settings.monitor, sizeof cms_settings.monitor),
    cfg_string("Scanner", cms_settings.scanner, sizeof cms_settings.scanner),
    cfg_string("Printer", cms_settings.printer, sizeof cms_settings.printer),
    cfg_string("RGB", cms_settings.rgb, sizeof cms_settings.rgb),
    cfg_end(),
};
CfgSection cms_section = {"CMS", nullptr, nullptr};

// Set before the first scan, so the folders are scanned at most once even if that scan fails.
bool scanned = false;

// Packs four characters into an ICC tag signature, with the first character in the top byte.
constexpr uint32_t tag(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint8_t(name[3]);
}

// Checks the text after the last dot, ignoring case: "a.ICC" matches, and a name without a dot
// never does.
bool is_profile_name(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && (strcasecmp(dot, ".icc") == 0 || strcasecmp(dot, ".icm") == 0);
}

// Adds the profiles of FOLDER (and, with DEEPER, of its subfolders) to OUT.
void scan_folder(const std::string& folder, int32_t number, bool deeper, std::vector<ProfileFile>* out,
                 std::vector<std::string>* out_skipped)
{
    os_find search = nullptr;
    os_find_data found{};
    // A folder that cannot be listed adds nothing and reports nothing.
    if (!os_find_first((folder + "/*").c_str(), &search, &found)) return;
    std::vector<std::string> subfolders;
    do {
        if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
        std::string path = folder + "/" + found.name;
        if (found.info.attributes & OS_ATTR_DIRECTORY) {
            if (deeper) subfolders.push_back(path);
            continue;
        }
        if (!is_profile_name(found.name)) continue;
        os_cms_profile profile = nullptr;
        // Files that the engine cannot open go to OUT_SKIPPED, when given, and are left out of the
        // table.
        if (!os_cms_open_file(path.c_str(), &profile)) {
            if (out_skipped) out_skipped->push_back(path);
            continue;
        }
        char description[PROFILE_DESCRIPTION_SIZE];
        cms_describe(profile, description, sizeof description);
        out->push_back({path, description, os_cms_colour_space(profile), number});
        // The handle is needed only for the description and colour space and is closed at once.
        os_cms_close(profile);
    } while (os_find_next(search, &found));
    os_find_close(search);
    // Subfolders come after the folder's own files and are sorted, so their order does not depend
    // on the listing order.
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& subfolder : subfolders) scan_folder(subfolder, number, false, out, out_skipped);
}

int32_t first_of_space(uint32_t space)
{
    for (int32_t i = 0; i < profile_file_count(); ++i)
        if (profile_entry(i)->colour_space == space) return i;
    return -1;
}

// The file entry described DESCRIPTION in SPACE, else the first of SPACE. Pictures without a
// profile of their own are nearly always sRGB ones: for RGB an sRGB profile is the first choice.
int32_t choice_of(const char* description, uint32_t space)
{
    for (int32_t i = 0; i < profile_file_count(); ++i) {
        const ProfileEntry* entry = profile_entry(i);
        if (entry->colour_space == space && strcasecmp(entry->description, description) == 0) return i;
    }
    if (space == OS_CMS_SPACE_RGB)
        for (int32_t i = 0; i < profile_file_count(); ++i) {
            const ProfileEntry* entry = profile_entry(i);
            // strcasestr finds "sRGB" anywhere in the description, ignoring case.
            if (entry->colour_space == space && strcasestr(entry->description, "sRGB")) return i;
        }
    return first_of_space(space);
}

// Damaged profiles are reported once: their paths are remembered in the configuration folder's
// registry entry so later starts pass over them quietly.
void report_skipped(const std::vector<std::string>& skipped)
{
    std::string known = cms_known_damaged();
    std::string fresh;
    for (const std::string& path : skipped) {
        // Wrapping both sides in newlines matches whole lines only, so "x.icc" does not match a
        // known "a/x.icc".
        if (("\n" + known + "\n").find("\n" + path + "\n") != std::string::npos) continue;
        fresh += (fresh.empty() ? "" : ", ") + path;
        // New paths join KNOWN at once, so a path skipped twice in one scan is reported once.
        known += (known.empty() ? "" : "\n") + path;
    }
    if (fresh.empty()) return;
    cms_set_known_damaged(known);
    tk_report_error(tk_make_error_text(0, "{CMSSKIP}", fresh.c_str()));
}

// Runs each time the choices are loaded: it scans only the first time but always re-resolves the
// choices against the table.
tk_err choices_loaded(int32_t, void*, void*, intptr_t)
{
    if (!scanned) {
        scanned = true;
        std::vector<std::string> skipped;
        // A scan error is returned here, after SCANNED is already set, and choices are then not
        // resolved this time.
        TK_TRY(tk_no_throw([&] { return cms_scan(cms_folders(), &skipped); }));
        // The result of reporting is ignored, so a failure there does not stop resolving.
        tk_no_throw([&]() -> tk_err {
            report_skipped(skipped);
            return nullptr;
        });
    }
    cms_resolve_choices();
    return nullptr;
}

// Files hand their profiles over through here: bounded, checked by the engine, described.
tk_err attach_checked(Image* image, const void* data, size_t size)
{
    tk_err err = add_embedded_profile(&image->profile, data, size);
    // A profile that cannot be used is dropped; the picture itself is still good.
    return err && err->number == TK_ERR_NO_MEMORY ? err : nullptr;
}

bool bytes_of(const Image* image, const void** out_data, size_t* out_size)
{
    return embedded_profile_data(image, out_data, out_size);
}

}  // namespace

// Folder order decides each folder's number and the order of the table.
std::vector<std::string> cms_folders()
{
    std::vector<std::string> folders;
    // When the variable is set, only its folders are used, without the built-in defaults.
    if (const char* list = os_getenv("QUORIX_ICC_PATH")) {
        std::string text = list;
        size_t at = 0;
        // Splits on colons and skips empty parts, so "a::b:" gives a and b. AT ends at size+1,
        // which stops the loop.
        while (at <= text.size()) {
            size_t end = text.find(':', at);
            if (end == std::string::npos) end = text.size();
            if (end > at) folders.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return folders;
    }
    folders = {"/usr/share/color/icc", "/usr/local/share/color/icc"};
    if (const char* home = os_getenv("HOME"); home && *home) {
        folders.push_back(std::string(home) + "/.local/share/icc");
        folders.push_back(std::string(home) + "/.color/icc");
    }
    return folders;
}

tk_err cms_scan(const std::vector<std::string>& folders, std::vector<std::string>* out_skipped)
{
    std::vector<ProfileFile> files;
    for (size_t i = 0; i < folders.size(); ++i) scan_folder(folders[i], static_cast<int32_t>(i), true, &files, out_skipped);
    // The cached transform is dropped before the table is replaced, so it is not kept after the
    // profile set changes.
    cms_drop_transform();
    return profile_set_files(files);
}

void cms_resolve_choices()
{
    // Each saved description becomes a table index through choice_of; every choice except CMYK is
    // looked up among RGB profiles.
    cms_choices.cmyk = choice_of(cms_settings.cmyk, OS_CMS_SPACE_CMYK);
    cms_choices.monitor = choice_of(cms_settings.monitor, OS_CMS_SPACE_RGB);
    cms_choices.scanner = choice_of(cms_settings.scanner, OS_CMS_SPACE_RGB);
    cms_choices.printer = choice_of(cms_settings.printer, OS_CMS_SPACE_RGB);
    cms_choices.rgb = choice_of(cms_settings.rgb, OS_CMS_SPACE_RGB);
    // Only the built-in engine exists: there is no system profile to use.
    cms_settings.use_icm = 0;
    cms_settings.monitor_system = 0;
    cms_settings.printer_system = 0;
    // Intents are held to 0..3, the four intents the dialog lists.
    cms_settings.intent = std::clamp(cms_settings.intent, 0, 3);
    cms_settings.printer_intent = std::clamp(cms_settings.printer_intent, 0, 3);
}

int32_t cms_find_profile(const char* name)
{
    // Searches descriptions first, then file names, and only among file entries.
    for (int32_t i = 0; i < profile_file_count(); ++i)
        if (strcasecmp(profile_entry(i)->description, name) == 0) return i;
    for (int32_t i = 0; i < profile_file_count(); ++i) {
        const std::string& path = profile_entry(i)->path;
        // When the path has no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // is compared.
        const char* leaf = path.c_str() + path.rfind('/') + 1;
        if (strcasecmp(leaf, name) == 0) return i;
    }
    return -1;
}

void cms_describe(void* profile, char* out, size_t capacity)
{
    auto* handle = static_cast<os_cms_profile>(profile);
    char desc[PROFILE_DESCRIPTION_SIZE], model[PROFILE_DESCRIPTION_SIZE], device[PROFILE_DESCRIPTION_SIZE];
    const bool has_desc = os_cms_tag_text(handle, tag("desc"), desc, sizeof desc);
    // A description starting with "Copyrig" is taken as unusable, and the device and model tags
    // are tried instead.
    if (has_desc && std::strncmp(desc, "Copyrig", 7) != 0) {
        tk_strncpy_quiet(out, desc, capacity);
        return;
    }
    os_cms_tag_text(handle, tag("dmnd"), model, sizeof model);
    os_cms_tag_text(handle, tag("dmdd"), device, sizeof device);
    if (!model[0] && !device[0]) {
        tk_strncpy_quiet(out, has_desc ? desc : "{no name}", capacity);
        return;
    }
    // Joins device and model, such as "Printer X - Model 5", only when the model is set, the
    // device differs in its first 8 characters and is at most 30 long; otherwise the device alone
    // is used.
    if (model[0] && std::strncmp(device, model, 8) != 0 && std::strlen(device) <= 30)
        std::snprintf(out, capacity, "%s - %s", device, model);
    else
        tk_strncpy_quiet(out, device, capacity);
}

// The old reference is released before the fields are cleared. KIND picks the CMYK, scanner or, by
// default, RGB choice, and the proofing index is set to -1.
void assign_import_profile(ColourProfileRef* ref, int32_t kind)
{
    release_colour_ref(ref);
    *ref = {};
    ref->index = kind == CMS_IMPORT_CMYK ? cms_choices.cmyk : kind == CMS_IMPORT_SCANNER ? cms_choices.scanner : cms_choices.rgb;
    ref->proof_index = -1;
}

tk_err add_embedded_profile(ColourProfileRef* ref, const void* bytes, size_t length)
{
    if (length > CMS_EMBEDDED_MAX) return tk_make_error_text(0, "{CMSBIG}", length);
    os_cms_profile profile = nullptr;
    if (!os_cms_open_memory(bytes, length, &profile)) return tk_make_error_text(0, "{CMSBAD}", os_cms_last_error());
    // Works on a copy so REF is untouched if embedding fails.
    ColourProfileRef made = *ref;
    made.index = -1;
    tk_err err = profile_embed(&made, bytes, length);
    if (err) {
        // On failure the opened handle is closed here; on success cms_keep_handle takes it over
        // for the entry.
        os_cms_close(profile);
        return err;
    }
    ProfileEntry* entry = profile_entry(made.index);
    cms_describe(profile, entry->description, sizeof entry->description);
    entry->colour_space = os_cms_colour_space(profile);
    cms_keep_handle(entry, profile);
    // The old reference is released only after the new entry exists.
    release_colour_ref(ref);
    *ref = made;
    return nullptr;
}

bool embedded_profile_data(const Image* image, const void** out_bytes, size_t* out_length)
{
    return profile_embedded_data(&image->profile, out_bytes, out_length);
}

void copy_colour_ref(ColourProfileRef* to, const ColourProfileRef* from)
{
    // Without this check, releasing TO first could drop the last reference FROM still needs. The
    // copy is referenced before the old one is released.
    if (to == from) return;
    ColourProfileRef copy = *from;
    profile_add_reference(&copy);
    release_colour_ref(to);
    *to = copy;
}

void release_colour_ref(ColourProfileRef* ref) { profile_release(ref); }

int32_t cms_image_profile(const Image* image)
{
    // An image's own table entry comes first; otherwise the choice for its colour space, which is
    // -1 when none was found.
    if (profile_entry(image->profile.index)) return image->profile.index;
    return image->colour_space == IMAGE_CMYK ? cms_choices.cmyk : cms_choices.rgb;
}

ColourProfileRef monitor_colour_ref()
{
    // Fields in order: profile, intent, active, proofing, and the printer choice as the proofing
    // profile.
    return {cms_choices.monitor, cms_settings.intent, cms_settings.active, cms_settings.proofing, cms_choices.printer};
}

ColourProfileRef printer_colour_ref()
{
    // The printer reference never proofs, so its proofing index is -1.
    return {cms_choices.printer, cms_settings.printer_intent, cms_settings.printer_active, 0, -1};
}

// Only registers things; the scan waits for the choices-loaded message handled by choices_loaded.
tk_err cms_init()
{
    cfg_register(cms_keys, &cms_section);
    fmt_set_profile_hooks(attach_checked, bytes_of);
    TK_TRY(cms_register_command());
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, choices_loaded);
}
