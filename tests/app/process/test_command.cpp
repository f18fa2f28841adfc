// Processing commands: reading NAME:KEY=VALUE,... against a command's keys, defaults, errors that
// name what is wrong, the list, and running a command on a frame through its apply function.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/process/command.h"
#include "tests/app/core/core_fixture.h"

namespace {

// Holds the parsed settings that try_fill writes. name keeps the text that follows a choice such
// as file:, and flag is -1 when flag was not given.
struct TrySettings {
    int64_t count;
    double angle;
    int32_t mode;
    int32_t flag;
    char name[64];
};

// The list of choices ends with nullptr. A choice's index becomes mode: "file:Greys,fed" gives
// mode 2 and name "Greys,fed", and "FILE:Web" matches too, because case is ignored.
const char* const modes[] = {"fast", "slow", "file:NAME", nullptr};
// The empty record ends the keys. try_fill reads values[i] in this order. flag has a default_note
// and no default_value, so the list shows that note where a default would be.
const ProcessKey try_keys[] = {
    {.name = "count", .kind = PROCESS_INTEGER, .default_value = "3", .minimum = 1, .maximum = 100},
    {.name = "angle", .kind = PROCESS_NUMBER, .default_value = "0", .minimum = -360, .maximum = 360},
    {.name = "mode", .kind = PROCESS_CHOICE, .default_value = "fast", .names = modes},
    {.name = "flag", .kind = PROCESS_FLAG, .default_note = "{DOIMDEPTH}"},
    {},
};

// Copies each value out by the index of its key. flag is -1 when values[3].present is false, which
// is how the cases tell "not given" apart from 0 or 1.
tk_err try_fill(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<TrySettings*>(out);
    settings->count = values[0].integer;
    settings->angle = values[1].number;
    settings->mode = static_cast<int32_t>(values[2].integer);
    // Copies at most 63 characters, so a long name cannot run past the end of the array.
    std::strncpy(settings->name, values[2].text.c_str(), sizeof settings->name - 1);
    settings->flag = values[3].present ? static_cast<int32_t>(values[3].integer) : -1;
    return nullptr;
}

// Counts calls to try_apply. SetUp resets it, so each test counts from 0.
int applied = 0;
TrySettings last_applied;

// Copies the settings into last_applied, so a test can check what the menu or process_run passed
// in.
tk_err try_apply(Document*, int32_t, View*, const void* settings)
{
    ++applied;
    std::memcpy(&last_applied, settings, sizeof last_applied);
    return nullptr;
}

// menu_command 40039 is how process_find_menu and process_menu_choose reach this command. It has
// no dialog, so the menu runs it with its defaults.
const ProcessCommand try_command = {
    .name = "trythis",
    .summary = "a command for the tests",
    .keys = try_keys,
    .settings_size = sizeof(TrySettings),
    .fill = try_fill,
    .apply = try_apply,
    .menu_command = 40039,
};

class CommandTest : public qx_test::CoreTest {
protected:
    // Clears the register before registering, so each test sees only trythis. Registering twice in
    // one test is covered by RegistrationAndList.
    void SetUp() override
    {
        CoreTest::SetUp();
        process_clear();
        ASSERT_EQ(process_register(&try_command), nullptr);
        applied = 0;
    }
    void TearDown() override
    {
        process_clear();
        CoreTest::TearDown();
    }
};

TEST_F(CommandTest, ValuesDefaultsAndErrors)
{
    struct Case {
        const char* step_text;
        const char* error;  // a piece of the error's text, or null for success
        int64_t count;
        double angle;
        int32_t mode;
        const char* name;
        int32_t flag;
    };
    // Each case gives a step text and either a piece of the expected error text or the values
    // expected. "trythis" alone gives the defaults 3, 0 and mode 0 ("fast"), with flag -1.
    // "TryThis" shows that the command name ignores case.
    const Case cases[] = {
        {"trythis", nullptr, 3, 0, 0, "", -1},
        {"TryThis:count=7", nullptr, 7, 0, 0, "", -1},
        {"trythis:angle=-13.5,mode=slow,flag=1", nullptr, 3, -13.5, 1, "", 1},
        {"trythis:mode=file:Greys,fed,count=100", nullptr, 100, 0, 2, "Greys,fed", -1},
        {"trythis:mode=FILE:Web", nullptr, 3, 0, 2, "Web", -1},
        {"nothing:count=1", "no processing command nothing", 0, 0, 0, "", 0},
        {"trythis:size=4", "trythis has no setting size", 0, 0, 0, "", 0},
        {"trythis:count=0", "Bad value '0' for count of trythis: it takes a whole number 1..100", 0, 0, 0, "", 0},
        {"trythis:count=1.5", "Bad value '1.5' for count", 0, 0, 0, "", 0},
        {"trythis:angle=400", "Bad value '400' for angle", 0, 0, 0, "", 0},
        {"trythis:mode=quick", "it takes fast|slow|file:NAME", 0, 0, 0, "", 0},
        {"trythis:mode=file:", "Bad value 'file:'", 0, 0, 0, "", 0},
        {"trythis:flag=2", "it takes 0|1", 0, 0, 0, "", 0},
        {"trythis:count=2,count=3", "count is given twice", 0, 0, 0, "", 0},
        {"trythis:count", "written NAME:KEY=VALUE", 0, 0, 0, "", 0},
        {"trythis:", "written NAME:KEY=VALUE", 0, 0, 0, "", 0},
        {"trythis:count=", "Bad value ''", 0, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step_text);
        ProcessStep step;
        tk_err err = process_parse(c.step_text, &step);
        // An error case only checks that the given piece appears in the error text. The values are
        // not looked at.
        if (c.error) {
            ASSERT_NE(err, nullptr);
            EXPECT_NE(std::string(err->text).find(c.error), std::string::npos) << err->text;
            continue;
        }
        ASSERT_EQ(err, nullptr) << err->text;
        // The settings are the bytes that try_fill wrote, so they are read back as TrySettings.
        auto* settings = reinterpret_cast<const TrySettings*>(step.settings);
        EXPECT_EQ(step.command, &try_command);
        EXPECT_EQ(settings->count, c.count);
        EXPECT_DOUBLE_EQ(settings->angle, c.angle);
        EXPECT_EQ(settings->mode, c.mode);
        EXPECT_STREQ(settings->name, c.name);
        EXPECT_EQ(settings->flag, c.flag);
    }
}

TEST_F(CommandTest, RegistrationAndList)
{
    // The same record again is nothing; another of the same name is refused.
    EXPECT_EQ(process_register(&try_command), nullptr);
    // A copy has the same name at a different address, so it counts as another command and is
    // refused. The original stays registered.
    ProcessCommand twin = try_command;
    EXPECT_NE(process_register(&twin), nullptr);
    EXPECT_EQ(process_find("TRYTHIS"), &try_command);
    EXPECT_EQ(process_find_menu(40039), &try_command);
    // 0 is not any command's menu number, so nothing is found.
    EXPECT_EQ(process_find_menu(0), nullptr);

    std::string list = process_list_text();
    EXPECT_NE(list.find("trythis  a command for the tests\n"), std::string::npos) << list;
    EXPECT_NE(list.find("    count=a whole number 1..100"), std::string::npos) << list;
    EXPECT_NE(list.find("(default: 3)\n"), std::string::npos) << list;
    EXPECT_NE(list.find("mode=fast|slow|file:NAME"), std::string::npos) << list;
    EXPECT_NE(list.find("(default: the image's depth)\n"), std::string::npos) << list;
}

TEST_F(CommandTest, MenuAndRunShareTheApplyFunction)
{
    Document* doc = nullptr;
    ASSERT_EQ(doc_new(&doc), nullptr);
    int32_t index = -1;
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
    // Gives the frame a 4 x 4 picture at 8 bits, so the menu and run calls have a frame state to
    // work on.
    ASSERT_EQ(state_create(4, 4, 8, &doc->frames[index].state), nullptr);

    // A command without a dialog runs from its menu with its defaults.
    bool handled = false;
    ASSERT_EQ(process_menu_choose(40039, doc, index, nullptr, nullptr, &handled), nullptr);
    EXPECT_TRUE(handled);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(last_applied.count, 3);
    // No command has 40040. The call still succeeds, but handled comes back false and try_apply is
    // not called.
    ASSERT_EQ(process_menu_choose(40040, doc, index, nullptr, nullptr, &handled), nullptr);
    EXPECT_FALSE(handled);

    ProcessStep step;
    ASSERT_EQ(process_parse("trythis:count=9", &step), nullptr);
    // Runs through the same try_apply as the menu, so applied goes to 2 and the parsed count of 9
    // is passed in.
    ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(last_applied.count, 9);
}

}  // namespace
