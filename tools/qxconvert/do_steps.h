// qxconvert's --do: processing commands checked before anything is loaded and applied, in the
// order given, to the image before it is saved.
#pragma once
#include <string>
#include <vector>

#include "app/core/document.h"
#include "app/process/command.h"
#include "toolkit/base/error.h"

// The step text that asks for the list of commands.
constexpr const char* DO_LIST = "list";

// Reads every step text into OUT_STEPS; the first unknown command or key, or bad value, is the error.
tk_err do_steps_prepare(const std::vector<std::string>& specs, std::vector<ProcessStep>* out_steps);
// Applies STEPS in order to frame FRAME of DOC, or to every frame when FRAME is -1.
tk_err do_steps_run(const std::vector<ProcessStep>& steps, Document* doc, int32_t frame);
// Prints the list of commands with their keys and defaults.
void do_steps_list();
