// A fresh handler table, an empty queue and a recorded exit for each toolkit test.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/os_app.h"
#include "platform/os_message.h"
#include "tests/support/qx_test.h"
#include "toolkit/events/handler_registry.h"
#include "toolkit/events/handlers.h"
#include "toolkit/windows/poll.h"

namespace qx_test {

// Moves CLOCK on MS milliseconds, one at a time, polling at each step until nothing posted is
// left; a null handler is registered meanwhile, so no poll waits.
inline void run_clock(ManualClock& clock, uint64_t ms)
{
    static const tk_handle_fn idle = [](void*) -> tk_err { return nullptr; };
    tk_register_null(idle, nullptr);
    for (uint64_t step = 0; step < ms; ++step) {
        clock.advance(1);
        tk_poll();
        for (int guard = 0; guard < 1000 && os_queued_count() > 0; ++guard) tk_poll();
    }
    tk_deregister_null(idle, nullptr);
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os_app_start(0, nullptr);
        tk_handlers_free();
        ASSERT_EQ(tk_handlers_init(), nullptr);
        os_queue_reset();
        os_exit_request_clear();
        exits().clear();
        previous_hook_ = os_set_exit_hook([](int status) { exits().push_back(status); });
        tk_poll_reset();
    }
    void TearDown() override
    {
        os_set_exit_hook(previous_hook_);
        os_exit_request_clear();
        os_queue_reset();
        tk_handlers_free();
        tk_handlers_init();
    }
    static std::vector<int>& exits()
    {
        static std::vector<int> statuses;
        return statuses;
    }

private:
    os_exit_hook previous_hook_ = nullptr;
};

}  // namespace qx_test
