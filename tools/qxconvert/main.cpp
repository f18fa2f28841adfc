// qxconvert: converts images between the file formats of Quorix, without a display (see usage.cpp).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <string>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/codec.h"
#include "app/formats/filetypes.h"
#include "app/formats/format.h"
#include "app/formats/identify.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "app/image/memory.h"
#include "app/print/page_size.h"
#include "app/print/print.h"
#include "app/process/filters.h"
#include "toolkit/base/report.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/files/catalogue.h"
#include "tools/qxconvert/do_steps.h"
#include "tools/qxconvert/headless.h"
#include "tools/qxconvert/usage.h"

namespace {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Filled only by parse. The defaults mean frame 0, no histogram, no settings or steps, and nothing
// printed.
struct Options {
    const char* type = nullptr;  // --type: hexadecimal, "auto", or null for the name's type
    int32_t frame = 0;
    bool all_frames = false;
    bool info = false;
    int32_t histogram_bins = 0;         // --histogram[=BINS]: 0 for none
    std::vector<std::string> settings;  // "SECTION.KEY=VALUE"
    std::vector<std::string> steps;     // --do COMMAND[:KEY=VALUE,...], in order
    bool list_steps = false;            // --do list
    const char* input = nullptr;
    const char* output = nullptr;
    const char* print = nullptr;  // --print: the PDF file
    const char* page = nullptr;   // --page: a size of the Page Size menu
};

// Every usage error prints the problem and the synopsis to standard error and yields exit status
// 2.
int usage_error(const char* problem, const char* detail = "")
{
    std::fprintf(stderr, "qxconvert: %s%s\n%s", problem, detail, qxconvert_synopsis);
    return exit_usage;
}

// Accepts only a whole string of digits in BASE, from 0 to MAXIMUM; empty text, trailing
// characters, overflow and negatives are refused. For example "1f" in base 16 gives 31, and "12x"
// fails.
bool parse_number(const char* text, int base, long maximum, long* out)
{
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, base);
    if (!*text || *end || errno || value < 0 || value > maximum) return false;
    *out = value;
    return true;
}

// Declared here because parse checks --page with null outputs before the definition below.
bool page_parse(const char* text, int32_t* out_width, int32_t* out_height);

// Fills OPTIONS from the arguments; returns -1 to go on, else the exit status.
int parse(int argc, char** argv, Options* options)
{
    // Arguments are read left to right, so a later --type, --frame, --print or --page replaces an
    // earlier one, while --set and --do accumulate in order.
    std::vector<const char*> files;
    bool frame_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool takes_value = argument == "--type" || argument == "--frame" || argument == "--set" || argument == "--do" ||
                           argument == "--print" || argument == "--page";
        // An option that takes a value, given as the last argument, is an error before its branch
        // can read past argv.
        if (takes_value && i + 1 >= argc) return usage_error("missing value after ", argv[i]);
        if (argument == "--help" || argument == "-h") {
            std::fputs(qxconvert_manual, stdout);
            return 0;
        } else if (argument == "--type") {
            options->type = argv[++i];
        } else if (argument == "--frame") {
            long frame = 0;
            if (!parse_number(argv[++i], 10, INT32_MAX, &frame)) return usage_error("not a frame number: ", argv[i]);
            options->frame = static_cast<int32_t>(frame);
            frame_given = true;
        } else if (argument == "--all-frames") {
            options->all_frames = true;
        } else if (argument == "--set") {
            options->settings.push_back(argv[++i]);
        } else if (argument == "--do") {
            std::string step = argv[++i];
            if (step == DO_LIST) options->list_steps = true;
            else options->steps.push_back(step);
        } else if (argument == "--print") {
            options->print = argv[++i];
        } else if (argument == "--page") {
            options->page = argv[++i];
        } else if (argument == "--info") {
            options->info = true;
        } else if (argument == "--histogram" || argument.starts_with("--histogram=")) {
            // Plain --histogram is 11 characters and keeps 256 bins. With "=", the text after its
            // 12 characters is parsed: "--histogram=16" gives 16, while "--histogram=1",
            // "--histogram=" and "--histogram=x" all end below 2 and are refused.
            long bins = 256;
            if (argument.size() > 11 && !parse_number(argv[i] + 12, 10, 256, &bins)) bins = 0;
            if (bins < 2) return usage_error("the number of bins is from 2 to 256: ", argv[i]);
            options->histogram_bins = static_cast<int32_t>(bins);
        } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
            return usage_error("unknown option ", argv[i]);
        } else {
            // "--" makes the next argument a file name even when it starts with '-'; it covers
            // that one argument only.
            if (argument == "--" && i + 1 < argc) ++i;
            files.push_back(argv[i]);
        }
    }
    // --do list needs no files, so it returns before the file checks.
    if (options->list_steps) return -1;
    if (frame_given && options->all_frames) return usage_error("--frame and --all-frames exclude each other");
    if (files.empty() || files.size() > 2) return usage_error("give one INPUT and at most one OUTPUT");
    options->input = files[0];
    options->output = files.size() > 1 ? files[1] : nullptr;
    if (!options->output && !options->info && !options->print && !options->histogram_bins)
        return usage_error("nothing to do: give an OUTPUT, --print, --info or --histogram");
    if (options->print && options->all_frames) return usage_error("--print prints one image: --all-frames cannot go with it");
    if (options->page && !options->print) return usage_error("--page goes with --print");
    // page_parse with null outputs only validates, so a bad page name is a usage error before any
    // module starts.
    if (options->page && !page_parse(options->page, nullptr, nullptr))
        return usage_error("not a page size of the Page Size menu: ", options->page);
    return -1;
}

// Whether SECTION has the key KEY.
bool setting_exists(const std::string& section, const std::string& key)
{
    // Sections form a linked list; each key table ends at an entry with a null name.
    for (const CfgSection* entry = cfg_sections(); entry; entry = entry->next) {
        if (section != entry->name) continue;
        for (const CfgKey* k = entry->table; k && k->name; ++k)
            if (key == k->name) return true;
    }
    return false;
}

// Applies the --set overrides as if they stood in the configuration file, then hands the changed
// choices to their modules as start-up did.
tk_err apply_settings(const std::vector<std::string>& settings)
{
    if (settings.empty()) return nullptr;
    std::string text;
    for (const std::string& setting : settings) {
        size_t dot = setting.find('.');
        size_t equals = setting.find('=');
        // The first '.' and the first '=' split the text, so the value may hold either character
        // but the section may not; "SECTION.KEY=a=b" sets KEY to "a=b".
        if (dot == std::string::npos || equals == std::string::npos || equals < dot)
            return tk_make_error_text(0, "A setting is written SECTION.KEY=VALUE, not %s.", setting.c_str());
        std::string section = setting.substr(0, dot), key = setting.substr(dot + 1, equals - dot - 1);
        // Every setting is checked before any is read, so one bad setting leaves the configuration
        // unchanged.
        if (!setting_exists(section, key))
            return tk_make_error_text(0, "There is no setting %s in section %s.", key.c_str(), section.c_str());
        // Each setting becomes a line of section, key and value separated by spaces, so
        // "SECTION.KEY=3" becomes "SECTION KEY 3".
        text += section + " " + key + " " + setting.substr(equals + 1) + "\n";
    }
    cfg_read_text(text.data(), text.size());
    // After the text is read, modules hear that choices were loaded, then the choices are applied
    // and the memory limit is set from them, in that order.
    TK_TRY(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0));
    TK_TRY(choices_apply());
    mem_set_max_memory(choices.max_memory);
    return mem_limit_from_choices();
}

tk_err input_type(const Options& options, int32_t* out_type)
{
    if (!options.type) {
        *out_type = type_from_name(options.input);
        return nullptr;
    }
    // Without --type the type comes from the name, and with "auto" from the file's contents.
    // Anything else must be hexadecimal from 0 to fff, so "ff9" gives 0xff9.
    if (std::strcmp(options.type, "auto") == 0) return type_from_contents(options.input, out_type);
    long type = 0;
    if (!parse_number(options.type, 16, 0xFFF, &type))
        return tk_make_error_text(0, "A file type is a hexadecimal number from 0 to fff, or auto; not %s.", options.type);
    *out_type = static_cast<int32_t>(type);
    return nullptr;
}

tk_err load_input(const Options& options, Document** out_doc)
{
    int32_t type = 0;
    uint32_t kind = TK_OBJECT_NONE;
    // A name that is not a file is reported as file not found before the type is worked out.
    TK_TRY(tk_object_kind(options.input, &kind));
    if (kind != TK_OBJECT_FILE) return tk_make_error_f(FMT_ERR_FILE_NOT_FOUND, options.input);
    TK_TRY(input_type(options, &type));
    if (!find_format(type)) return tk_make_error(TK_ERR_UNKNOWN_FILE_TYPE);
    TK_TRY(load_new_document(options.input, type, nullptr, 1));
    TK_TRY(load_new_finish(nullptr));
    *out_doc = load_new_result();
    // A document with no images is an error, and --frame must be below the image count, so a file
    // of 3 images accepts frames 0 to 2.
    if (!*out_doc || (*out_doc)->frame_count == 0) return tk_make_error(FMT_ERR_NO_IMAGES);
    if (options.frame >= (*out_doc)->frame_count)
        return tk_make_error_text(0, "There is no image %d in this file; it holds %d.", options.frame, (*out_doc)->frame_count);
    return nullptr;
}

tk_err print_info(Document* doc, int32_t frame, bool heading)
{
    // The frame is loaded before its record is read. With a heading, every image after image 0 is
    // set off by a blank line.
    TK_TRY(frame_load(doc, nullptr, frame));
    const Frame* record = &doc->frames[frame];
    if (heading) std::printf("%sImage %d: %s\n", frame ? "\n" : "", frame, record->name);
    // Info lines are printed until frame_info_line gives null.
    for (int32_t line = 0; const char* text = frame_info_line(record, line); ++line) std::printf("%s\n", text);
    return nullptr;
}

// Prints the counts of the levels of image FRAME, red, green and blue, a line each.
tk_err print_histogram(Document* doc, int32_t frame, int32_t bins)
{
    TK_TRY(frame_load(doc, nullptr, frame));
    Image* image = doc->frames[frame].state->image;
    // The counts are made on the heap with nothrow new. A failed allocation is error 2, and the
    // block is freed whatever histogram_compute returns.
    auto* counts = new (std::nothrow) HistogramCounts;
    if (!counts) return tk_make_error(2);
    // The whole image, from (0, 0) to its width and height, is counted.
    tk_err err = histogram_compute(image, PixelRect{0, 0, image->width, image->height}, bins, counts);
    if (!err) std::fputs(histogram_text(counts, '\n').c_str(), stdout);
    delete counts;
    return err;
}

tk_err save_output(const Options& options, Document* doc)
{
    // The output type comes from the output name only; a format without a save function is
    // refused.
    int32_t type = type_from_name(options.output);
    const FileFormat* format = find_format(type);
    if (!format || !format->save)
        return tk_make_error_text(0, "Quorix cannot write files of the type of %s.", options.output);
    if (options.all_frames) return save_frames(doc, format, options.output, type);
    return save_frame(doc, options.frame, format, options.output, type, false);
}

// A size of the Page Size menu, "A5", "A5 Landscape" or "Letter Land" (any case): its width and
// height into *OUT_WIDTH and *OUT_HEIGHT (which may be null). False for anything else.
bool page_parse(const char* text, int32_t* out_width, int32_t* out_height)
{
    // The text is split at its first space. The part after it must be absent or be Landscape,
    // Land, Portrait or Port, in any case.
    std::string name = text, turn;
    const size_t space = name.find(' ');
    if (space != std::string::npos) {
        turn = name.substr(space + 1);
        name.resize(space);
    }
    const bool landscape = strcasecmp(turn.c_str(), "Landscape") == 0 || strcasecmp(turn.c_str(), "Land") == 0;
    if (!turn.empty() && !landscape && strcasecmp(turn.c_str(), "Portrait") != 0 && strcasecmp(turn.c_str(), "Port") != 0)
        return false;
    for (int32_t row = 0; row < PAGE_SIZE_ROWS; ++row) {
        const PageSize& size = page_size_row(row);
        if (strcasecmp(size.name, name.c_str()) != 0) continue;
        // Landscape swaps the row's sizes, so "A5 Landscape" gives A5's height as the width and
        // its width as the height.
        if (out_width) *out_width = landscape ? size.height : size.width;
        if (out_height) *out_height = landscape ? size.width : size.height;
        return true;
    }
    return false;
}

tk_err print_output(const Options& options, Document* doc)
{
    int32_t width = doc->default_width, height = doc->default_height;
    // The page was validated in parse, so the result is not checked here. Without --page the
    // document's default size is used.
    if (options.page) page_parse(options.page, &width, &height);
    return print_to_file(doc, options.frame, options.print, width, height);
}

tk_err convert(const Options& options, const std::vector<ProcessStep>& steps)
{
    Document* doc = nullptr;
    tk_err err = load_input(options, &doc);
    // With --all-frames the frame passed is -1, which makes do_steps_run process every image.
    if (!err) err = do_steps_run(steps, doc, options.all_frames ? -1 : options.frame);
    bool failed = false;
    // The order is fixed: steps, info, histogram, print, save. Each runs only while no error has
    // come.
    if (!err && options.info && !options.all_frames) err = print_info(doc, options.frame, false);
    // Every image: one that cannot be described is reported and the others still are (and saved).
    for (int32_t frame = 0; !err && options.info && options.all_frames && frame < doc->frame_count; ++frame) {
        tk_err frame_err = print_info(doc, frame, true);
        tk_report_error(frame_err);
        failed = failed || frame_err;
    }
    if (!err && options.histogram_bins) err = print_histogram(doc, options.frame, options.histogram_bins);
    if (!err && options.print) err = print_output(options, doc);
    if (!err && options.output) err = save_output(options, doc);
    // A description failure turns a run that otherwise worked into a reported failure, after the
    // output has been saved.
    if (!err && failed) err = tk_make_error(TK_ERR_REPORTED);
    // Letting the document go may fail as well; the first error is the one to report.
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    // The document is destroyed even when loading or a later step failed.
    return tk_error_keep(&kept, err, doc_destroy(&doc));
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    int status = parse(argc, argv, &options);
    // Help and usage errors return before any module is started.
    if (status >= 0) return status;
    tk_err err = headless_start("qxconvert");
    if (!err) err = apply_settings(options.settings);
    std::vector<ProcessStep> steps;
    status = 0;
    // The command list is printed after the settings are applied.
    if (!err && options.list_steps) {
        do_steps_list();
    } else if (!err) {
        // Processing commands are checked before anything is loaded.
        err = do_steps_prepare(options.steps, &steps);
        // A bad processing command exits with the usage status 2; other failures exit with 1.
        if (err) status = exit_usage;
        else err = convert(options, steps);
    }
    tk_report_error(err);
    // The modules are stopped whatever happened, after the error is reported.
    headless_stop();
    return err ? (status ? status : exit_failed) : 0;
}
