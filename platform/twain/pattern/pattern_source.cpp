// The test-pattern source's entry point: its driver for the shared source part, and the script
// that tests use to make it misbehave.
#include <QTimer>

#include "platform/twain/pattern/pattern.h"

namespace {

struct PatternSource {
    PatternSettings settings;
    DsMisbehaviour misbehaviour;
    bool press = false;       // scan as soon as the window shows (scripted)
    int32_t next_page = 0;    // pages of this session made so far
    PatternDialog* dialog = nullptr;
    DsCore* core = nullptr;
} source;

void scan()
{
    if (!source.core || ds_core_transferring(source.core)) return;
    source.next_page = 1;
    ds_core_page_ready(source.core, pattern_page(source.settings, 0));
}

void cancel()
{
    if (source.core) ds_core_request_close(source.core);
}

bool open_source(void*)
{
    ds_core_set_misbehaviour(source.core, source.misbehaviour);
    return true;
}

bool enable(void*, bool show_ui)
{
    if (show_ui) {
        source.dialog = pattern_dialog_show(&source.settings, scan, cancel);
        if (source.press) QTimer::singleShot(0, [] { scan(); });
    } else {
        // Without a window the page is made at once, once the enabling call has returned.
        QTimer::singleShot(0, [] { scan(); });
    }
    return true;
}

void disable(void*)
{
    pattern_dialog_hide(source.dialog);
    source.dialog = nullptr;
}

bool more_pages(void*)
{
    if (source.next_page >= source.settings.pages) return false;
    ds_core_next_page(source.core, pattern_page(source.settings, source.next_page++));
    return true;
}

void get_area(void*, double* left, double* top, double* right, double* bottom)
{
    *left = *top = 0;
    *right = static_cast<double>(source.settings.width) / source.settings.dpi;
    *bottom = static_cast<double>(source.settings.height) / source.settings.dpi;
}

const DsDriver driver = {
    "Quorix", "Test", "Test Pattern", nullptr, open_source, nullptr, enable, disable, more_pages, nullptr, get_area,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                    TW_UINT16 msg, TW_MEMREF data)
{
    return ds_core_entry(ds_core_for(&source.core, &driver), origin, dg, dat, msg, data);
}

// Replaces the settings and misbehaviours the next session uses with those SCRIPT names (see
// pattern_parse_script); null or "" restores the defaults. For tests.
extern "C" __attribute__((visibility("default"))) void qxpattern_script(const char* script)
{
    source.settings = PatternSettings{};
    source.misbehaviour = DsMisbehaviour{};
    source.press = false;
    if (script) pattern_parse_script(script, &source.settings, &source.misbehaviour, &source.press);
    if (source.core) ds_core_set_misbehaviour(source.core, source.misbehaviour);
}
