// Scanning from SANE's test backend through our source manager and scanner source, with a
// configuration folder of the test's own, and the reference: what scanimage writes for the same
// options.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "tests/app/acquire/acquire_fixture.h"

namespace qx_test {

// A picture as scanimage writes it, read back: P4 (1 is black), P5 or P6 with 8 or 16 bits.
struct Pnm {
    int kind = 0;  // 4, 5 or 6
    int width = 0;
    int height = 0;
    int maxval = 1;
    size_t stride = 0;  // bytes per line as written (scanimage keeps a line's padding)
    std::string data;

    bool ok() const { return kind != 0 && width > 0 && height > 0; }
    // Pixel (X, Y) as 0xRRGGBB, 16-bit samples by their high byte.
    uint32_t colour(int x, int y) const
    {
        const auto* row = reinterpret_cast<const uint8_t*>(data.data()) + static_cast<size_t>(y) * stride;
        int bytes = maxval > 255 ? 2 : 1;
        switch (kind) {
        case 4: return (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 0xFFFFFF;
        case 5: return row[x * bytes] * 0x010101u;
        default:
            return static_cast<uint32_t>(row[3 * x * bytes]) << 16 | static_cast<uint32_t>(row[(3 * x + 1) * bytes]) << 8 |
                   row[(3 * x + 2) * bytes];
        }
    }
};

inline Pnm parse_pnm(const std::string& bytes)
{
    Pnm pnm;
    size_t at = 0;
    std::vector<long> numbers;
    if (bytes.size() < 2 || bytes[0] != 'P') return pnm;
    int kind = bytes[1] - '0';
    at = 2;
    int wanted = kind == 4 ? 2 : 3;
    while (static_cast<int>(numbers.size()) < wanted && at < bytes.size()) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
        } else if (std::isdigit(static_cast<unsigned char>(bytes[at]))) {
            long value = 0;
            while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) value = value * 10 + (bytes[at++] - '0');
            numbers.push_back(value);
            continue;
        }
        ++at;
    }
    ++at;  // the one whitespace character after the header
    if (static_cast<int>(numbers.size()) < wanted || at > bytes.size()) return pnm;
    pnm.kind = kind;
    pnm.width = static_cast<int>(numbers[0]);
    pnm.height = static_cast<int>(numbers[1]);
    pnm.maxval = kind == 4 ? 1 : static_cast<int>(numbers[2]);
    pnm.data = bytes.substr(at);
    pnm.stride = pnm.height ? pnm.data.size() / static_cast<size_t>(pnm.height) : 0;
    return pnm;
}

// The test backend keeps its option values for as long as the scanner library stays loaded, and
// the registry is the process's: each test needs a process of its own, as ctest runs them.
class SaneTest : public AcquireTest {
protected:
    void SetUp() override
    {
        if (!have_tool("scanimage")) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
        AcquireTest::SetUp();
        config_ = temp_dir() + "/sane";
        std::filesystem::create_directories(config_);
        write_file(config_ + "/dll.conf", "test\n");
        // The backend's own defaults as its shipped configuration sets them (without one, its
        // resolution starts at 50/65536 dpi).
        write_file(config_ + "/test.conf", "number_of_devices 2\nresolution 50.0\n");
        setenv("SANE_CONFIG_DIR", config_.c_str(), 1);
        choose_source("Scanners (SANE)");
    }

    static bool have_tool(const char* name)
    {
        std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // What `scanimage -d DEVICE` writes with ARGUMENTS (PNM).
    Pnm reference(const std::string& arguments, const std::string& device = "test:0")
    {
        std::string out = temp_dir() + "/reference.pnm";
        std::string command = "scanimage -d " + device + " --format=pnm " + arguments + " > '" + out + "' 2>/dev/null";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return parse_pnm(read_file(out));
    }

    // The scanner source's window, opened with File > Acquire in VIEW and ready to scan.
    void open_source_window(View* view)
    {
        view_make_current(view);
        ASSERT_EQ(scan_acquire(), nullptr);
        ASSERT_TRUE(twain_session_open());
        ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }, 20000))
            << control_text("qx-sane.status");
    }

    // Sets the options of the open source window in order, each taking effect before the next.
    void set_options(const std::vector<std::pair<std::string, std::string>>& options, const char* prefix = "qx-sane")
    {
        for (const auto& [name, value] : options) {
            std::string control = std::string(prefix) + ".opt." + name;
            ASSERT_TRUE(os_automation_set(control.c_str(), value.c_str())) << control << " = " << value;
            std::string scan = std::string(prefix) + ".scan";
            ASSERT_TRUE(pump_until([&] { return os_automation_enabled(scan.c_str()); }));
            EXPECT_EQ(control_text(control.c_str()), value) << "the device took another value for " << name;
        }
    }

    // Scans in the open source window and waits for the session to end.
    void scan_and_wait(int timeout_ms = 30000)
    {
        ASSERT_TRUE(os_automation_click("qx-sane.scan"));
        ASSERT_TRUE(pump_until([] { return !twain_session_open(); }, timeout_ms)) << control_text("qx-sane.status");
    }

    std::string config_;
};

}  // namespace qx_test
