// Long-process styles: busy pointer, nothing, multitasking with polls and beeps.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/longproc.h"
#include "platform/os_progress.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/handlers.h"

namespace {

// Percentages sent to the progress display, beeps and prepolls, recorded by the hooks installed in
// SetUp.
std::vector<int> percents;
int beeps = 0;
int polls = 0;

class LongProcessTest : public qx_test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        percents.clear();
        beeps = 0;
        polls = 0;
        // The display and beep hooks are replaced by recorders, and the previous ones are kept so
        // TearDown can restore them.
        previous_display_ = os_progress_set_hook([](int percent) { percents.push_back(percent); });
        previous_beep_ = os_set_beep_hook([] { ++beeps; });
        tk_register_prepoll(count_poll, nullptr);
        // The busy pointer may already be raised; every check compares against this count.
        busy_before_ = tk_pointer_busy_count();
    }
    void TearDown() override
    {
        // Ends any process a failed check left running, then returns the style to LP_HOURGLASS and
        // the beep to off for the next test.
        lp_end();
        EXPECT_EQ(tk_pointer_busy_count(), busy_before_);
        lp_set_style(LP_HOURGLASS);
        lp_set_beep(false);
        os_progress_set_hook(previous_display_);
        os_set_beep_hook(previous_beep_);
        ToolkitTest::TearDown();
    }
    static tk_err count_poll(void*)
    {
        ++polls;
        return nullptr;
    }
    int busy_before_ = 0;

private:
    os_progress_hook previous_display_ = nullptr;
    os_beep_hook previous_beep_ = nullptr;
};

void run_steps(int steps)
{
    for (int i = 0; i < steps; ++i) lp_step();
}

TEST_F(LongProcessTest, Styles)
{
    struct Case {
        int32_t style;
        bool forced;
        bool busy, multitask, shows_percent;
    } cases[] = {
        {LP_HOURGLASS, false, true, false, true},
        {LP_FAST, false, false, false, false},
        {LP_MULTITASK, false, false, true, true},
        {LP_FAST, true, true, false, true},       // loading forces the busy pointer
        {LP_MULTITASK, true, true, false, true},
    };
    for (const Case& c : cases) {
        lp_set_style(c.style);
        percents.clear();
        polls = 0;
        // Four steps are announced, so each lp_step adds a quarter (25, 50, 75, 100), and
        // lp_progress(1, 3) shows 33. While multitasking each of these five calls polls once.
        lp_begin(c.forced, 4);
        EXPECT_EQ(tk_pointer_busy_count(), busy_before_ + (c.busy ? 1 : 0)) << c.style << c.forced;
        // Multitasking installs one null handler, which lp_end removes.
        EXPECT_EQ(tk_null_handler_count(), c.multitask ? 1 : 0) << c.style << c.forced;
        run_steps(4);
        lp_progress(1, 3);
        EXPECT_EQ(polls, c.multitask ? 5 : 0) << "one poll per step while multitasking";
        if (c.shows_percent) {
            EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100, 33})) << c.style << c.forced;
        } else {
            EXPECT_TRUE(percents.empty());
        }
        lp_end();
        EXPECT_EQ(tk_pointer_busy_count(), busy_before_);
        EXPECT_EQ(tk_null_handler_count(), 0);
    }
}

TEST_F(LongProcessTest, BeepsAtStartAndAfterALongRun)
{
    lp_set_style(LP_MULTITASK);
    lp_set_beep(true);
    lp_begin(false, 10);
    run_steps(10);
    lp_end();
    EXPECT_EQ(beeps, 1) << "a short process beeps at the start only";

    qx_test::ManualClock clock;
    // A two-step run with the clock moved 350 or 351 ms between its steps; only the longer run
    // beeps again at the end.
    for (uint64_t ms : {350, 351}) {
        beeps = 0;
        lp_begin(false, 2);
        lp_step();
        clock.advance(ms);
        lp_step();
        lp_end();
        EXPECT_EQ(beeps, ms > 350 ? 2 : 1) << "a second beep at the end only after more than 350 ms, " << ms;
    }

    beeps = 0;
    lp_set_style(LP_HOURGLASS);
    lp_begin(false, 1);
    lp_end();
    lp_set_beep(false);
    lp_set_style(LP_MULTITASK);
    lp_begin(false, 1);
    lp_end();
    EXPECT_EQ(beeps, 0) << "only multitasking beeps, and only with LongBeep";
}

TEST_F(LongProcessTest, ProcessesDoNotNest)
{
    lp_begin(false, 10);
    lp_begin(false, 20);  // replaces the first: the pointer is busy once, not twice
    EXPECT_EQ(tk_pointer_busy_count(), busy_before_ + 1);
    lp_end();
    EXPECT_EQ(tk_pointer_busy_count(), busy_before_);
    lp_end();  // an end without a process changes nothing
    lp_step();
    EXPECT_EQ(tk_pointer_busy_count(), busy_before_);

    lp_begin(false, 0);  // no steps announced: no division by zero
    lp_step();
    lp_progress(5, 0);
    lp_end();
    EXPECT_TRUE(percents.empty());
}

}  // namespace
