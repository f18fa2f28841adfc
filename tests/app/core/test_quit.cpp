// Quitting asks about modified documents: none ends at once, one or several ask, Cancel keeps
// the program running.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/quit.h"
#include "platform/os_message.h"
#include "tests/app/core/core_fixture.h"
#include "toolkit/dialogs/confirm.h"

namespace {

using qx_test::CoreTest;

// Exit statuses caught by the hook that SetUp installs in place of ending the process, in the
// order the exits were asked for.
std::vector<int> exits;

class QuitTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        exits.clear();
        // The old hook is kept so that TearDown can put it back for the tests that follow.
        previous_ = os_set_exit_hook([](int status) { exits.push_back(status); });
    }
    void TearDown() override
    {
        os_set_exit_hook(previous_);
        // Clears any exit request left pending, so the next test does not start with one.
        os_exit_request_clear();
        CoreTest::TearDown();
    }
    // The new document stays in the document list; callers ignore the pointer and free it later
    // through doc_first.
    static Document* modified_doc(bool modified)
    {
        Document* doc = nullptr;
        EXPECT_EQ(doc_new(&doc), nullptr);
        doc->modified = modified ? 1 : 0;
        return doc;
    }

private:
    os_exit_hook previous_ = nullptr;
};

TEST_F(QuitTest, AsksOnlyAboutModifiedDocuments)
{
    // answers are fed in turn to the recorder; cancelled is what app_quit should return, and only
    // a case that is not cancelled should reach the exit hook.
    struct Case {
        int modified;
        int unmodified;
        std::vector<int> answers;
        const char* question;  // null: nothing asked
        bool cancelled;
    } cases[] = {
        {0, 2, {}, nullptr, false},
        {1, 1, {-1}, "1 file modified.", true},
        {2, 0, {-1}, "2 files modified.", true},
        {2, 1, {1}, "2 files modified.", false},
        {1, 0, {0}, "1 file modified.", true},  // only Discard ends the program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modified << " modified of " << c.modified + c.unmodified);
        for (int i = 0; i < c.modified; i++) modified_doc(true);
        for (int i = 0; i < c.unmodified; i++) modified_doc(false);
        exits.clear();
        qx_test::ConfirmRecorder confirmations(c.answers);
        EXPECT_EQ(app_quit(), c.cancelled);
        if (c.question) {
            ASSERT_EQ(confirmations.questions().size(), 1u);
            EXPECT_EQ(confirmations.questions()[0].question, c.question);
            EXPECT_EQ(confirmations.questions()[0].kind, CONFIRM_DISCARD_CANCEL);
        } else {
            EXPECT_TRUE(confirmations.questions().empty());
        }
        // A quit that goes ahead exits once, with status 0; a cancelled quit never calls the exit
        // hook.
        EXPECT_EQ(exits, c.cancelled ? std::vector<int>{} : std::vector<int>{0});
        EXPECT_EQ(doc_count(), c.modified + c.unmodified) << "quitting saves and frees nothing";
        while (Document* doc = doc_first()) doc_destroy(&doc);
        os_exit_request_clear();
    }
}

}  // namespace
