// Start-up and quitting of the whole program: the initialiser chain, the command line, the quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/document.h"
#include "app/core/startup.h"
#include "platform/os_message.h"
#include "tests/support/qx_test.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/events/handler_registry.h"
#include "toolkit/events/handlers.h"
#include "toolkit/files/reg_paths.h"
#include "toolkit/windows/poll.h"

namespace {

// Both vectors are emptied in SetUp: exits holds the statuses seen by the exit hook, and events
// holds the initialiser and message trace in the order things ran.
std::vector<int> exits;
std::vector<std::string> events;

// A handler that only records its number. The tests compare the messages by that number and in
// this order.
tk_err record_tkmsg(int32_t number, void*, void*, intptr_t)
{
    events.push_back("tkmsg " + std::to_string(number));
    return nullptr;
}

// Registered last: notes the application's messages and ends the run once the loop has started.
tk_err init_watch()
{
    tk_register_tkmsg(APPMSG_STARTED, nullptr, record_tkmsg);
    tk_register_tkmsg(APPMSG_QUITTING, nullptr, record_tkmsg);
    // Posting a quit message when polling starts is what lets app_main_with return. Without it the
    // run would keep polling.
    return tk_register_tkmsg(TK_TKMSG_POLL_STARTED, nullptr, [](int32_t number, void*, void*, intptr_t) -> tk_err {
        record_tkmsg(number, nullptr, nullptr, 0);
        os_post_quit_message(0);
        return nullptr;
    });
}

// Returns an error, so start-up must stop here. init_never comes after it in the table and proves
// that nothing later runs.
tk_err init_fail()
{
    events.push_back("fail");
    return tk_make_error(768);
}

tk_err init_never()
{
    events.push_back("never");
    return nullptr;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Handlers, the message queue, the exit request and the poll state are all reset, so each
        // call to run starts fresh; the command-line test depends on this because it calls SetUp
        // for each case.
        tk_handlers_free();
        os_queue_reset();
        os_exit_request_clear();
        tk_poll_reset();
        exits.clear();
        events.clear();
        previous_ = os_set_exit_hook([](int status) { exits.push_back(status); });
        // An installation holding the shipped configuration file, which start-up reads.
        install_dir = qx_test::temp_dir();
        // Start-up reads the configuration file from the installation folder, so the shipped file
        // is copied into a temporary folder.
        qx_test::write_file(install_dir + "/config.txt",
                            qx_test::read_file(std::string(QX_SOURCE_DIR) + "/resources/data/config.txt"));
        // The registry value tells start-up where that temporary folder is.
        ASSERT_EQ(tk_reg_write_path("HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\", install_dir.c_str()), nullptr);
    }
    void TearDown() override
    {
        os_set_exit_hook(previous_);
        os_exit_request_clear();
        os_queue_reset();
    }
    // The program's own initialisers followed by EXTRA.
    static std::vector<app_initialiser> with(std::vector<app_initialiser> extra)
    {
        std::vector<app_initialiser> table;
        // Copies the program's table up to its terminating entry, the one whose init is null. The
        // extra entries are appended, and a new null entry is added at the end so app_main_with
        // can find where the table stops.
        for (const app_initialiser* entry = app_initialisers; entry->init; ++entry) table.push_back(*entry);
        table.insert(table.end(), extra.begin(), extra.end());
        table.push_back({nullptr, nullptr});
        return table;
    }
    int run(std::vector<const char*> args, const std::vector<app_initialiser>& table)
    {
        // argv[0] is the program name, so app_program_leaf gives "quorix".
        args.insert(args.begin(), "quorix");
        return app_main_with(static_cast<int>(args.size()), const_cast<char**>(args.data()), table.data());
    }

    std::string install_dir;

private:
    os_exit_hook previous_ = nullptr;
};

TEST_F(StartupTest, RunsToThePollLoopAndQuitsWithStatusZero)
{
    qx_test::MessageBoxRecorder boxes;
    EXPECT_EQ(run({}, with({{"watch", init_watch}})), 0);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(boxes.boxes().empty());
    // The three application messages as the watch recorded them, in the order they arrived.
    EXPECT_EQ(events, (std::vector<std::string>{"tkmsg 3", "tkmsg 65543", "tkmsg 4"}));
    EXPECT_STREQ(app_program_leaf(), "quorix");
}

TEST_F(StartupTest, AFailingInitialiserShowsItsErrorOnceAndEndsTheProgram)
{
    qx_test::MessageBoxRecorder boxes;
    auto table = with({{"watch", init_watch}, {"fail", init_fail}, {"never", init_never}});
    // Start-up fails with status 1, which is returned and also passed to the exit hook.
    EXPECT_EQ(run({}, table), 1);
    EXPECT_EQ(exits, std::vector<int>{1});  // a program that could not start has failed
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Not enough RAM (no blocks to swop out).");
    EXPECT_EQ(boxes.boxes()[0].title, "Quorix");
    // Shutdown ran (the quitting broadcast), the rest of the chain and the loop did not.
    EXPECT_EQ(events, (std::vector<std::string>{"fail", "tkmsg 4"}));
}

TEST_F(StartupTest, AConfigurationFileThatCannotBeReadEndsStartUp)
{
    // Removing the copied configuration file makes start-up fail on reading it. The box must name
    // the failing call and the full path.
    std::remove((install_dir + "/config.txt").c_str());
    qx_test::MessageBoxRecorder boxes;
    EXPECT_EQ(run({}, with({{"watch", init_watch}})), 1);
    EXPECT_EQ(exits, std::vector<int>{1});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("(CreateFile) (2) (" + install_dir + "/config.txt)"), std::string::npos)
        << boxes.boxes()[0].text;
    // The watch initialiser never ran, so nothing was recorded.
    EXPECT_TRUE(events.empty()) << "the chain stops before the later initialisers";
}

TEST_F(StartupTest, CommandLineChoosesTheFirstDocument)
{
    std::string missing = qx_test::temp_dir() + "/no such file.png";
    std::string present = qx_test::temp_dir() + "/there.png";
    qx_test::write_file(present, "x");
    std::string notes = qx_test::temp_dir() + "/notes.txt";
    qx_test::write_file(notes, "some words");
    std::string folder = qx_test::temp_dir();
    std::string folder_leaf = folder.substr(folder.rfind('/') + 1);
    // A file that cannot be shown says why, and a new picture is shown instead: never no window.
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> boxes;
        // documents is how many documents the run adds. "-DDE" in either case opens none, and so
        // does a second argument.
        int documents;
    } cases[] = {
        {{}, {}, 1},
        {{"-DDE"}, {}, 0},
        {{"-dde"}, {}, 0},
        {{present.c_str()}, {"Quorix cannot open there.png: Quorix does not read files of this type."}, 1},
        {{notes.c_str()}, {"Quorix cannot open notes.txt: it is a Text file, and Quorix does not read files of that type."}, 1},
        {{folder.c_str()}, {"Quorix cannot open " + folder_leaf + ": it is a folder, not an image file."}, 1},
        {{missing.c_str()}, {"File not found (" + missing + ")."}, 1},
        {{missing.c_str(), "second"}, {}, 0},
    };
    for (const Case& c : cases) {
        // run leaves handlers, queue and exit state behind, so each case resets them first.
        SetUp();
        qx_test::MessageBoxRecorder boxes;
        const int32_t before = doc_count();
        // Whatever the arguments, every run should end with status 0.
        run(c.args, with({{"watch", init_watch}}));
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxes) << c.args.size();
        EXPECT_EQ(doc_count() - before, c.documents) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(exits, std::vector<int>{0});
    }
}

TEST_F(StartupTest, TemplatesAreFoundByNumber)
{
    // Templates can be found only after start-up has run.
    run({}, with({{"watch", init_watch}}));
    EXPECT_STREQ(tk_template_name(TPL_MAIN), "main");
    EXPECT_STREQ(tk_template_name(TPL_INFO), "Info");
    EXPECT_EQ(tk_find_template(TPL_PROFILE, nullptr), nullptr);
    // Numbers with no template give error 21, and its text names the number.
    for (int32_t unused : {260, 261, 262, 299, 9999}) {
        tk_err err = tk_find_template(unused, nullptr);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->number, 21);
        EXPECT_EQ(std::string(err->text), "Bad template tag " + std::to_string(unused) + ".");
    }
}

}  // namespace
