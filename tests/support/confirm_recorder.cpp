// Confirmation questions recorded and answered without a dialog.
#include <cstdio>

#include "tests/support/qx_test.h"
#include "toolkit/dialogs/confirm.h"

namespace qx_test {

namespace {

std::vector<Confirmation> asked;
std::vector<int> answers;
size_t next = 0;
tk_confirm_hook saved = nullptr;

int32_t record(int32_t kind, const char* question)
{
    asked.push_back(Confirmation{kind, question ? question : ""});
    return next < answers.size() ? answers[next++] : -1;
}

int32_t refuse(int32_t kind, const char* question)
{
    // A test that did not expect a question still must not wait for an answer.
    std::fprintf(stderr, "[confirm %d] %s\n", kind, question ? question : "");
    return -1;
}

}  // namespace

ConfirmRecorder::ConfirmRecorder(std::vector<int> given)
{
    asked.clear();
    answers = std::move(given);
    next = 0;
    saved = tk_set_confirm_hook(record);
}

ConfirmRecorder::~ConfirmRecorder() { tk_set_confirm_hook(saved); }

const std::vector<Confirmation>& ConfirmRecorder::questions() const { return asked; }

void install_refusing_confirmations() { tk_set_confirm_hook(refuse); }

}  // namespace qx_test
