// Pictures of the scanning windows on a real X screen (run by tests/e2e/acquire_shots.sh, which
// looks at them too; skipped elsewhere): the source manager's Select Source, the test-pattern
// source, the scanner source after a preview with an area marked, and the acquisition dialog.
#include "platform/os_wia.h"
#include "tests/app/acquire/sane_fixture.h"
#include "tests/support/x_shots.h"

namespace qx_test {
namespace {

// SetUp and TearDown both check the shots folder first: without it the test skips before
// SaneTest::SetUp runs, and the base fixture is neither set up nor torn down.
class AcquireShotsUnderX : public SaneTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/acquire_shots.sh)";
        SaneTest::SetUp();
    }
    void TearDown() override
    {
        // SetUp skipped before the base fixture was set up, so there is nothing of it to tear
        // down.
        if (shots_dir().empty()) return;
        SaneTest::TearDown();
    }

    // The picture of the window holding the control NAME.
    static void snap_window(const char* name, const std::string& picture)
    {
        os_rect outer{};
        ASSERT_TRUE(os_automation_rect(name, &outer)) << name;
        snap(outer, picture);
    }
};

TEST_F(AcquireShotsUnderX, SelectSourceAndTheTestPatternSource)
{
    View* view = empty_view();
    // Select Source is modal, so scan_select_source returns only once the dialog is answered. This
    // callback, queued 100 ms ahead, runs inside the dialog's loop, gives it 800 ms to draw, snaps
    // it, then picks Test Pattern and presses Select.
    os_automation_later(100, [](void*) {
        os_automation_wait(800);
        snap_window("qx-select-source", "SelectSource");
        EXPECT_TRUE(os_automation_set("qx-select-source.list", "Test Pattern"));
        EXPECT_TRUE(os_automation_click("qx-select-source.select"));
    }, nullptr);
    ASSERT_EQ(scan_select_source(), nullptr);
    view_make_current(view);
    ASSERT_EQ(scan_acquire(), nullptr);
    // Gives the pattern source's window time to draw before it is snapped.
    settle(80);
    snap_window("qx-pattern", "PatternSource");
    ASSERT_TRUE(os_automation_click("qx-pattern.cancel"));
    ASSERT_TRUE(pump_until([] { return !twain_session_open(); }));
}

TEST_F(AcquireShotsUnderX, TheScannerSourceAfterAPreview)
{
    View* view = empty_view();
    open_source_window(view);
    set_options({{"mode", "Color"}, {"resolution", "100"}, {"test-picture", "Color pattern"}});
    ASSERT_TRUE(os_automation_click("qx-sane.preview-button"));
    // Each change reloads the preview, and the scan button is disabled until it is done, so
    // waiting for the button keeps the picture and the marked area in step.
    ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }));
    ASSERT_TRUE(os_automation_drag("qx-sane.preview", 0.2, 0.25, 0.7, 0.6));
    ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }));
    settle(80);
    snap_window("qx-sane-source", "SaneSource");
    // The scan is never run, so the session is still open and has to be ended here.
    twain_abort();
}

TEST_F(AcquireShotsUnderX, TheAcquisitionDialog)
{
    // Static because the callbacks have no captures, which lets them convert to the plain function
    // pointers os_automation_later takes. It is reset because a static outlives one run. The limit
    // of 400 steps, 50 ms apart, gives the dialog about 20 s.
    static int ticks;
    ticks = 0;
    os_automation_later(100, [](void*) {
        // Waits for the device, previews, marks an area, takes the picture and cancels.
        static int stage;
        stage = 0;
        // step queues itself again every 50 ms. A stage acts only when the scan button is enabled,
        // which means the dialog has finished the previous change. The last stage and the give-up
        // path return without queueing, which ends the loop and lets the dialog close through
        // cancel.
        static void (*step)(void*) = [](void*) {
            if (++ticks > 400) {
                ADD_FAILURE() << "the dialog did not get ready";
                os_automation_click("qx-acquire.cancel");
                return;
            }
            bool ready = os_automation_enabled("qx-acquire.scan");
            if (stage == 0 && ready) {
                os_automation_set("qx-acquire.opt.mode", "Color");
                stage = 1;
            } else if (stage == 1 && ready) {
                os_automation_set("qx-acquire.opt.test-picture", "Color pattern");
                stage = 2;
            } else if (stage == 2 && ready) {
                os_automation_click("qx-acquire.preview-button");
                stage = 3;
            } else if (stage == 3 && ready) {
                os_automation_drag("qx-acquire.preview", 0.15, 0.2, 0.55, 0.5);
                stage = 4;
            } else if (stage == 4 && ready) {
                os_automation_wait(500);
                snap_window("qx-acquire", "AcquireDialog");
                os_automation_click("qx-acquire.cancel");
                return;
            }
            os_automation_later(50, step, nullptr);
        };
        step(nullptr);
    }, nullptr);
    os_wia_manager* manager = os_wia_create();
    ASSERT_NE(manager, nullptr);
    os_guid format{};
    std::string path = temp_dir() + "/F01";
    // The dialog runs modally until the callback presses cancel, so the only result expected is
    // OS_WIA_CANCELLED.
    EXPECT_EQ(os_wia_get_image_dialog(manager, nullptr, 0, 3, 0, path.c_str(), &format), OS_WIA_CANCELLED);
    os_wia_release(manager);
}

}  // namespace
}  // namespace qx_test
