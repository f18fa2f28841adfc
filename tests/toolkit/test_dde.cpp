// Open requests: the command grammar, what each command does, the acknowledgement that tells how
// each went, and requests that arrive over the socket from a client.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_requests.h"
#include "tests/support/qx_test.h"
#include "tests/toolkit/window_fixture.h"
#include "tests/toolkit/with_messages.h"
#include "toolkit/base/messages.h"
#include "toolkit/events/handlers.h"
#include "toolkit/exchange/dde.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/windows/poll.h"

namespace qx_test {
namespace {

constexpr int32_t type_sprite = 0xFF9;

std::vector<std::string> opened;
std::vector<std::string> printed;

int type_of(const char* path)
{
    const size_t length = std::strlen(path);
    return length > 4 && std::strcmp(path + length - 4, ".spr") == 0 ? type_sprite : 0xFFD;
}

tk_err open_sprite(const char* path, int32_t, intptr_t, intptr_t)
{
    opened.push_back(path);
    if (std::strstr(path, "broken")) return tk_make_error_text(0, "Cannot read %s", path);
    return nullptr;
}

tk_err take_print(tk_user_message* message, bool* claimed)
{
    int32_t type = 0;
    const char* path = nullptr;
    const char* printer = nullptr;
    tk_print_request_read(message, &type, &path, &printer);
    printed.push_back(std::to_string(type) + " " + path + " " + (printer ? printer : "-"));
    *claimed = true;
    return nullptr;
}

tk_err idle(void*) { return nullptr; }

struct Outcome {
    std::string command;
    std::string error;  // "" when done
    bool show;
};

void record(const char* command, tk_err err, bool show, void* context)
{
    static_cast<std::vector<Outcome>*>(context)->push_back({command, err ? err->text : "", show});
}

std::vector<Outcome> execute(const std::string& text)
{
    std::vector<Outcome> outcomes;
    tk_dde_execute(text.data(), text.size(), record, &outcomes);
    return outcomes;
}

class DdeTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(load_messages_and_errors());
        tk_set_type_from_name(type_of);
        ASSERT_EQ(tk_register_loadfile(type_sprite, open_sprite), nullptr);
        opened.clear();
        printed.clear();
        // Requests arrive once the loop runs: files load at once.
        tk_poll_loop_mark_started();
    }
    void TearDown() override
    {
        tk_dde_stop();
        tk_set_type_from_name(nullptr);
        tk_msg_clear();
        WindowTest::TearDown();
    }
    static void tk_poll_loop_mark_started()
    {
        // Entering the loop with an exit already requested marks it started and returns at once.
        os_exit_process(0);
        tk_poll_loop();
        os_exit_request_clear();
        exits().clear();
    }
};

TEST_F(DdeTest, TheGrammarTakesBracketsSpacesAndAnyCase)
{
    struct Case {
        const char* text;
        std::vector<std::string> opened;
        bool clean;  // no parse error at the end
    } cases[] = {
        {R"([open("/a.spr")][open("/b.spr")])", {"/a.spr", "/b.spr"}, true},
        {R"(open("/a.spr") open("/b.spr"))", {"/a.spr", "/b.spr"}, true},
        {R"(  [ OPEN ( "/a.spr" ) ]  )", {"/a.spr"}, true},
        {R"([Open("/with ""quotes"".spr")])", {"/with \"quotes\".spr"}, true},
        {R"([open("/a.spr")] rubbish)", {"/a.spr"}, false},
        // The end of the text right after the argument: the command is not run.
        {R"([open("/a.spr")", {}, false},
        {R"([open("/a.spr"))", {"/a.spr"}, false},  // the missing ] stops the parse after the open
        {"", {}, true},
    };
    for (const Case& c : cases) {
        opened.clear();
        std::vector<Outcome> outcomes = execute(c.text);
        EXPECT_EQ(opened, c.opened) << c.text;
        const bool clean = outcomes.empty() || !outcomes.back().command.empty();
        EXPECT_EQ(clean, c.clean) << c.text;
    }
}

TEST_F(DdeTest, EachCommandIsAnsweredWithWhatBecameOfIt)
{
    std::vector<Outcome> outcomes = execute(R"([open("/a.spr")][open("/broken.spr")][open("/notes.txt")][dance("x")])");
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].command, "open");
    EXPECT_EQ(outcomes[0].error, "");
    // A file that fails to open is shown to the user; the rest only go back to the requester.
    EXPECT_EQ(outcomes[1].error, "Cannot read /broken.spr");
    EXPECT_TRUE(outcomes[1].show);
    EXPECT_EQ(outcomes[2].error, "Unknown file type.");
    EXPECT_FALSE(outcomes[2].show);
    EXPECT_EQ(outcomes[3].command, "dance");
    EXPECT_EQ(outcomes[3].error, "Unknown request dance.");
}

TEST_F(DdeTest, AnOpenWithoutQuotesOpensNothingAndStopsTheParse)
{
    std::vector<Outcome> outcomes = execute("[open(/a.spr)][open(\"/b.spr\")]");
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].error, "Unknown file type.");  // the empty path
    EXPECT_EQ(outcomes[1].command, "");
    EXPECT_EQ(outcomes[1].error, "Request not understood from character 7 on.");
}

TEST_F(DdeTest, APathWithAZeroByteIsRefusedWhole)
{
    const char bytes[] = "[open(\"/a.spr\0/etc/b.spr\")]";
    const std::string text(bytes, sizeof bytes - 1);
    std::vector<Outcome> outcomes = execute(text);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].command, "");
}

TEST_F(DdeTest, PrintRequestsReachTheirHandlerOrAreAnsweredAsNotDone)
{
    std::vector<Outcome> outcomes = execute(R"([print("/a.spr")])");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, "Nothing in this program takes this request.");
    ASSERT_EQ(tk_register_message(TK_MESSAGE_PRINT_FILE, take_print), nullptr);
    outcomes = execute(R"([print("/a.spr")][printto("/b.spr", "Office")])");
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].error, "");
    EXPECT_EQ(outcomes[1].command, "printto");
    EXPECT_EQ(printed, (std::vector<std::string>{"4089 /a.spr -", "4089 /b.spr Office"}));
    // printto without its printer stops the parse.
    printed.clear();
    outcomes = execute(R"([printto("/b.spr")])");
    EXPECT_TRUE(printed.empty());
}

TEST_F(DdeTest, TheOpenCommandOfAPathParsesBackToThatPath)
{
    const char* paths[] = {"/plain.spr", "/a \"quoted\" name.spr", "/[brackets](and)\\back.spr", "/\"\".spr"};
    for (const char* path : paths) {
        char command[256];
        ASSERT_EQ(tk_dde_open_command(path, command, sizeof command), nullptr);
        opened.clear();
        std::vector<Outcome> outcomes = execute(command);
        EXPECT_EQ(opened, std::vector<std::string>{path}) << command;
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].error, "");
    }
    char small[8];
    EXPECT_NE(tk_dde_open_command("/long/path.spr", small, sizeof small), nullptr);
}

// A client in another thread sends requests while this thread runs the poll loop.
TEST_F(DdeTest, RequestsOverTheSocketAreAnsweredAfterTheyRan)
{
    ASSERT_EQ(tk_dde_start("quorix-test"), nullptr);
    ASSERT_TRUE(tk_dde_serving());

    std::vector<std::string> replies;
    std::atomic<int> result{-1};
    std::string long_request = "[open(\"" + std::string(OS_REQUEST_MAX_LENGTH, 'x') + ".spr\")]";
    std::thread client([&] {
        const char* texts[] = {R"([open("/a.spr")][open("/broken.spr")])", "[open(\"/b.spr\")", long_request.c_str()};
        result = os_request_send("quorix-test", texts, 3, 20000,
                                 [](int, const char* reply, void* context) {
                                     static_cast<std::vector<std::string>*>(context)->push_back(reply);
                                 },
                                 &replies);
    });
    MessageBoxRecorder boxes;
    // Polling without waiting, so the loop sees the client finish.
    ASSERT_EQ(tk_register_null(idle, nullptr), nullptr);
    while (result < 0) tk_poll();
    client.join();
    tk_deregister_null(idle, nullptr);
    EXPECT_EQ(result, OS_REQUEST_SENT);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0], "OK open\nERROR open: Cannot read /broken.spr\n");
    // The open ran; only the missing bracket after it stopped the parse.
    EXPECT_EQ(replies[1], "OK open\nERROR: Request not understood from character 16 on.\n");
    EXPECT_EQ(replies[2], "ERROR: Request too long (" + std::to_string(long_request.size()) + " bytes).\n");
    EXPECT_EQ(opened, (std::vector<std::string>{"/a.spr", "/broken.spr", "/b.spr"}));
    // The file that failed is shown to the user too, once the requester had its answer.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Cannot read /broken.spr");

    // Without a server nothing is sent.
    tk_dde_stop();
    const char* text = R"([open("/a.spr")])";
    EXPECT_EQ(os_request_send("quorix-test", &text, 1, 1000, nullptr, nullptr), OS_REQUEST_NO_SERVER);
}

}  // namespace
}  // namespace qx_test
