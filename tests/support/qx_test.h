// Helpers shared by the tests: a fresh per-test folder, the shared fixtures and a message-box
// recorder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qx_test {

// A new empty folder for this test (removed by the next run), without a trailing slash.
std::string temp_dir();

// The folder of the real files made by other programs, or "" when it is not there.
std::string shared_fixtures();

// Skips the current test with a message naming PATH when PATH is missing.
#define QX_REQUIRE_FILE(path)                                                        \
    do {                                                                             \
        if (!qx_test::file_exists(path))                                             \
            GTEST_SKIP() << "fixture not available: " << (path) << " (../shared absent?)"; \
    } while (0)
bool file_exists(const std::string& path);

// Message boxes shown while a recorder is alive are recorded instead of shown. Each answer in
// ANSWERS is used once, in order; then OS_IDOK.
struct MessageBox {
    std::string title;
    std::string text;
    unsigned flags;
};
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(std::vector<int> answers = {});
    ~MessageBoxRecorder();
    const std::vector<MessageBox>& boxes() const;
    void clear();
};

// Confirmation questions asked while a recorder is alive are recorded and answered from ANSWERS in
// order, then -1, without showing a dialog. Outside a recorder every question is answered -1 (as
// Escape would), so no test waits for a user.
struct Confirmation {
    int kind;
    std::string question;
};
class ConfirmRecorder {
public:
    explicit ConfirmRecorder(std::vector<int> answers = {});
    ~ConfirmRecorder();
    const std::vector<Confirmation>& questions() const;
};
// Answers every question -1 (the test main does this once).
void install_refusing_confirmations();

// While a manual clock is alive, the program's clock (os_ticks_ms: timers, timed calls, message
// times) stands still from the present time except when advance moves it on, so tests of timing
// say exactly when things fall due instead of measuring the machine. Poll without waiting
// meanwhile (a null handler, or peeking): a wait for a timer would be measured on the system's
// clock.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    void advance(uint64_t ms);
    uint64_t now() const;
};

// Reads a whole file into a string ("" when it cannot be read).
std::string read_file(const std::string& path);
// Writes DATA to PATH; returns false on failure.
bool write_file(const std::string& path, const std::string& data);

}  // namespace qx_test
