// The scanner source's devices: the one used last is there at once and found again under a new
// name, its settings kept; a network scanner out of reach holds nothing up; the preview marks the
// area to scan; the size is estimated before the scan.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/app/acquire/sane_fixture.h"

namespace qx_test {
namespace {

const char* const scanners_key = "Software\\Tarnwick\\Quorix\\Scanners";

void remember_device(const char* name, const std::vector<std::pair<std::string, std::string>>& settings = {})
{
    os_hkey key = nullptr;
    ASSERT_EQ(os_reg_create_key(OS_HKEY_CURRENT_USER, scanners_key, OS_KEY_WRITE, &key), 0);
    auto put = [&](const char* value_name, const std::string& text) {
        os_reg_set_value(key, value_name, OS_REG_SZ, text.c_str(), text.size() + 1);
    };
    put("Name", name);
    put("Vendor", "Noname");
    put("Model", "frontend-tester");
    put("Type", "virtual device");
    put("Backend", "test");
    os_reg_close_key(key);
    std::string device_key = std::string(scanners_key) + "\\test Noname frontend-tester";
    ASSERT_EQ(os_reg_create_key(OS_HKEY_CURRENT_USER, device_key.c_str(), OS_KEY_WRITE, &key), 0);
    for (const auto& [option, value] : settings) put(option.c_str(), value);
    os_reg_close_key(key);
}

std::string kept_setting(const char* option)
{
    std::string device_key = std::string(scanners_key) + "\\test Noname frontend-tester";
    os_hkey key = nullptr;
    if (os_reg_open_key(OS_HKEY_CURRENT_USER, device_key.c_str(), OS_KEY_READ, &key) != 0) return "";
    char text[128] = "";
    size_t size = sizeof text - 1;
    uint32_t type = 0;
    os_reg_query_value(key, option, &type, text, &size);
    os_reg_close_key(key);
    return text;
}

TEST_F(SaneTest, SettingsAreKeptPerDeviceAndTheDeviceIsFoundAgainUnderANewName)
{
    // Last time the device was test:7 (it has been plugged in again since) and scanned at 100 dpi
    // in grey, 12 x 9 mm.
    remember_device("test:7", {{"mode", "Gray"}, {"resolution", "100"}, {"br-x", "12"}, {"br-y", "9"}});
    View* view = empty_view();
    open_source_window(view);
    EXPECT_NE(control_text("qx-sane.device").find("(test:0)"), std::string::npos) << control_text("qx-sane.device");
    EXPECT_EQ(control_text("qx-sane.opt.resolution"), "100");
    EXPECT_EQ(control_text("qx-sane.opt.br-x"), "12");
    set_options({{"test-picture", "Grid"}});
    scan_and_wait();
    ASSERT_EQ(view->document->frame_count, 1);
    Image* image = view->document->frames[0].state->image;
    EXPECT_EQ(image->x_res, 100);
    Pnm expected = reference("--mode Gray --resolution 100 --test-picture Grid -x 12 -y 9");
    EXPECT_EQ(image->width, expected.width);
    EXPECT_EQ(image->height, expected.height);
    // What was used this time is kept for the next.
    EXPECT_EQ(kept_setting("test-picture"), "Grid");
    EXPECT_EQ(kept_setting("resolution"), "100");
    os_hkey key = nullptr;
    ASSERT_EQ(os_reg_open_key(OS_HKEY_CURRENT_USER, scanners_key, OS_KEY_READ, &key), 0);
    char name[64] = "";
    size_t size = sizeof name - 1;
    uint32_t type = 0;
    os_reg_query_value(key, "Name", &type, name, &size);
    os_reg_close_key(key);
    EXPECT_STREQ(name, "test:0");
}

// A server that takes connections on the scanner network port and never answers: the network
// backend waits on it for as long as it is there.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(6566);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0;
    }
    ~SilentServer()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
};

class SaneNetwork : public SaneTest {
protected:
    void SetUp() override
    {
        SaneTest::SetUp();
        if (IsSkipped()) return;
        if (!server_.ok()) GTEST_SKIP() << "port 6566 is taken: cannot stand in for a silent network scanner";
        write_file(config_ + "/dll.conf", "net\ntest\n");
        write_file(config_ + "/net.conf", "connect_timeout = 60\n127.0.0.1\n");
    }
    SilentServer server_;
};

TEST_F(SaneNetwork, AScannerOutOfReachHoldsNothingUp)
{
    remember_device("test:0");
    View* view = empty_view();
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(scan_acquire(), nullptr);
    EXPECT_TRUE(os_automation_visible("qx-sane-source"));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(), 1000);
    // The device used last can scan while discovery waits on the network.
    ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }, 10000)) << control_text("qx-sane.status");
    EXPECT_EQ(control_text("qx-sane.discovery"), "Looking for scanners...");
    set_options({{"resolution", "50"}, {"br-x", "10"}, {"br-y", "8"}});
    scan_and_wait();
    EXPECT_EQ(view->document->frame_count, 1);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(), 20000);
}

TEST_F(SaneNetwork, DevicesAreListedAsTheirBackendsAnswer)
{
    View* view = empty_view();
    view_make_current(view);
    ASSERT_EQ(scan_acquire(), nullptr);
    // Nothing remembered: the test devices come as soon as their backend has answered, while the
    // network backend still waits.
    ASSERT_TRUE(pump_until([] { return os_automation_count("qx-sane.device") >= 2; }, 15000));
    EXPECT_EQ(control_text("qx-sane.discovery"), "Looking for scanners...");
    ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }, 10000));
    twain_abort();
}

TEST_F(SaneTest, ThePreviewMarksTheAreaAndTheSizeIsEstimatedBeforehand)
{
    View* view = empty_view();
    open_source_window(view);
    set_options({{"mode", "Gray"}, {"resolution", "50"}, {"test-picture", "Grid"}, {"br-x", "40"}, {"br-y", "40"}});
    Pnm whole = reference("--mode Gray --resolution 50 --test-picture Grid -x 40 -y 40");
    EXPECT_EQ(control_text("qx-sane.estimate"), "About " + std::to_string(whole.width) + " x " +
                                                    std::to_string(whole.height) + " pixels, 0.0 MB");
    ASSERT_TRUE(os_automation_click("qx-sane.preview-button"));
    ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }));
    EXPECT_EQ(control_text("qx-sane.status"), "");
    // The preview took the whole area; the settings are as they were.
    EXPECT_EQ(control_text("qx-sane.opt.br-x"), "40");
    EXPECT_EQ(control_text("qx-sane.opt.resolution"), "50");
    // A drag across the middle of the preview marks a smaller area.
    ASSERT_TRUE(os_automation_drag("qx-sane.preview", 0.1, 0.3, 0.15, 0.35));
    ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }));
    double left = std::atof(control_text("qx-sane.opt.tl-x").c_str());
    double right = std::atof(control_text("qx-sane.opt.br-x").c_str());
    EXPECT_GT(left, 5);
    EXPECT_LT(right, 40);
    EXPECT_LT(left, right);
    scan_and_wait();
    ASSERT_EQ(view->document->frame_count, 1);
    EXPECT_LT(view->document->frames[0].state->image->width, whole.width);
}

}  // namespace
}  // namespace qx_test
