// Every format's options pane handed to the formats table at start-up (the list is
// options_panes.def, so that each format adds its own line).
#include "app/views/options.h"

#define OPTIONS_PANE(record) extern const FormatOptions record;
#include "app/views/options_panes.def"
#undef OPTIONS_PANE

namespace {

const FormatOptions* const all_panes[] = {
#define OPTIONS_PANE(record) &record,
#include "app/views/options_panes.def"
#undef OPTIONS_PANE
};

}  // namespace

void options_register_panes()
{
    for (const FormatOptions* options : all_panes) format_set_options(options->file_type, options);
}
