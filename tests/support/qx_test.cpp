// Shared test helpers.
#include "tests/support/qx_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os_msgbox.h"
#include "platform/os_timer.h"

namespace qx_test {

namespace {
std::vector<MessageBox> recorded;
std::vector<int> pending_answers;
size_t next_answer = 0;
os_message_box_hook saved_hook = nullptr;

// Null title or text is recorded as "", so the recorded strings are always safe to compare.
// Answers are consumed through next_answer, which each MessageBoxRecorder constructor resets to
// zero.
int record_box(const char* title, const char* text, unsigned flags)
{
    recorded.push_back({title ? title : "", text ? text : "", flags});
    if (next_answer < pending_answers.size()) return pending_answers[next_answer++];
    return OS_IDOK;
}

// Replaces each byte that is not a letter or digit, so "Suite.Name/1" becomes "Suite_Name_1", a
// usable folder name.
std::string sanitize(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}
}  // namespace

namespace {
uint64_t manual_now = 0;
os_clock_fn clock_before = nullptr;
}  // namespace

ManualClock::ManualClock()
{
    // A whole second, so that centisecond and millisecond deadlines agree; never behind the present.
    manual_now = (os_ticks_ms() / 1000 + 1) * 1000;
    // The lambda captures nothing, so it converts to a plain function pointer. It reads manual_now
    // on each call, so advance() takes effect at once. The previous clock is kept for the
    // destructor.
    clock_before = os_set_clock([] { return manual_now; });
}

ManualClock::~ManualClock() { os_set_clock(clock_before); }

void ManualClock::advance(uint64_t ms) { manual_now += ms; }

uint64_t ManualClock::now() const { return manual_now; }

std::string temp_dir()
{
    static std::atomic<int> counter{0};
    const char* base_env = std::getenv("QUORIX_TEST_TMP");
    // QUORIX_TEST_TMP is used only when it is set and non-empty.
    std::filesystem::path base = base_env && *base_env ? base_env : std::filesystem::temp_directory_path() / "quorix-tests";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? sanitize(std::string(info->test_suite_name()) + "." + info->name()) : "global";
    // The pid and the counter keep the folders apart for two calls in one test and for test
    // processes running side by side.
    std::filesystem::path dir = base / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // Errors go to ec and are ignored, so the path is returned even when the folder could not be
    // made.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

std::string shared_fixtures()
{
    std::string dir = std::string(QX_SHARED_DIR) + "/fixtures";
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    return "";
}

bool file_exists(const std::string& path)
{
    struct stat st;
    // An empty path is false without calling stat. Any kind of entry counts as existing.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

MessageBoxRecorder::MessageBoxRecorder(std::vector<int> answers)
{
    recorded.clear();
    pending_answers = std::move(answers);
    next_answer = 0;
    saved_hook = os_set_message_box_hook(record_box);
}

MessageBoxRecorder::~MessageBoxRecorder() { os_set_message_box_hook(saved_hook); }

const std::vector<MessageBox>& MessageBoxRecorder::boxes() const { return recorded; }

void MessageBoxRecorder::clear() { recorded.clear(); }

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool write_file(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

}  // namespace qx_test
