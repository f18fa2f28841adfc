// A fresh handler table, an empty queue and a recorded exit for each toolkit test.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/os_app.h"
#include "platform/os_message.h"
#include "toolkit/events/handler_registry.h"
#include "toolkit/windows/poll.h"

namespace qx_test {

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
