// qxconvert's --do: reading the processing commands and applying them.
#include "tools/qxconvert/do_steps.h"

#include <cstdio>

tk_err do_steps_prepare(const std::vector<std::string>& specs, std::vector<ProcessStep>* out_steps)
{
    try {
        // The steps get one slot per text, in the same order. The first parse failure returns at
        // once, leaving later slots unparsed, and running out of memory becomes error 2.
        out_steps->resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i) TK_TRY(process_parse(specs[i].c_str(), &(*out_steps)[i]));
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    return nullptr;
}

tk_err do_steps_run(const std::vector<ProcessStep>& steps, Document* doc, int32_t frame)
{
    // Any negative FRAME covers 0 to frame_count - 1. Each frame gets every step before the next
    // frame starts, and the first failing step stops the run.
    int32_t first = frame < 0 ? 0 : frame;
    int32_t end = frame < 0 ? doc->frame_count : frame + 1;
    for (int32_t index = first; index < end; ++index)
        for (const ProcessStep& step : steps) TK_TRY(process_run(&step, doc, index, nullptr));
    return nullptr;
}

void do_steps_list() { std::fputs(process_list_text().c_str(), stdout); }
