// Acquiring from SANE's test backend through the scanner source: the frames hold exactly what
// scanimage writes for the same options, in every mode, depth and resolution and with the
// backend's awkward behaviours; faults, the feeder, cancel, and the remembered device.
#include <set>

#include "app/views/view_menu.h"
#include "tests/app/acquire/sane_fixture.h"

namespace qx_test {
namespace {

// Pixels of IMAGE that differ from the reference.
int32_t differences(Image* image, const Pnm& pnm)
{
    int32_t wrong = 0;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) wrong += colour_at(image, x, y) != pnm.colour(x, y);
    return wrong;
}

struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> options;  // in the order they are set
    std::string arguments;                                       // the same for scanimage
    int32_t bpp;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

std::vector<Case> mode_cases()
{
    std::vector<Case> cases;
    for (const char* mode : {"Gray", "Color"})
        for (const char* depth : {"1", "8", "16"})
            for (const char* resolution : {"50", "100", "300"}) {
                // scanimage cannot write colour at one bit per sample: those are checked apart.
                if (std::string(mode) == "Color" && std::string(depth) == "1") continue;
                std::string name = std::string(mode) + depth + "bit" + resolution + "dpi";
                std::string arguments = std::string("--mode ") + mode + " --depth " + depth + " --resolution " + resolution +
                                        " --test-picture 'Color pattern' -x 10 -y 8";
                int32_t bpp = std::string(mode) == "Color" ? 24 : std::string(depth) == "1" ? 1 : 8;
                cases.push_back({name,
                                 {{"mode", mode}, {"depth", depth}, {"resolution", resolution},
                                  {"test-picture", "Color pattern"}, {"br-x", "10"}, {"br-y", "8"}},
                                 arguments, bpp});
            }
    return cases;
}

// A case scanned through the source's window into a new document, against scanimage.
class SaneCase : public SaneTest, public ::testing::WithParamInterface<Case> {
protected:
    void scan_and_compare(const Case& c, int32_t dpi)
    {
        Pnm expected = reference(c.arguments);
        ASSERT_TRUE(expected.ok());
        View* view = empty_view();
        open_source_window(view);
        set_options(c.options);
        scan_and_wait();
        EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0].text);
        Document* doc = view->document;
        ASSERT_EQ(doc->frame_count, 1) << control_text("qx-sane.status");
        Image* image = doc->frames[0].state->image;
        EXPECT_EQ(image->bits_per_pixel, c.bpp);
        ASSERT_EQ(image->width, expected.width);
        ASSERT_EQ(image->height, expected.height);
        EXPECT_EQ(differences(image, expected), 0);
        EXPECT_EQ(image->x_res, dpi);
        EXPECT_EQ(image->y_res, dpi);
    }
};

class SaneModes : public SaneCase {};

TEST_P(SaneModes, FramesHoldWhatScanimageWrites)
{
    const Case& c = GetParam();
    scan_and_compare(c, std::atoi(c.options[2].second.c_str()));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SaneModes, ::testing::ValuesIn(mode_cases()), case_name);

// The backend's awkward behaviours: lengths not known in advance, colour in three frames in every
// order, reads of any size, lines padded beyond their pixels, estimates that are wrong, reads that
// do not wait.
std::vector<Case> behaviour_cases()
{
    const std::vector<std::pair<std::string, std::string>> small = {
        {"resolution", "50"}, {"test-picture", "Color pattern"}, {"br-x", "10"}, {"br-y", "8"}};
    const std::string small_args = " --resolution 50 --test-picture 'Color pattern' -x 10 -y 8";
    auto with = [&](std::vector<std::pair<std::string, std::string>> first) {
        first.insert(first.end(), small.begin(), small.end());
        return first;
    };
    std::vector<Case> cases = {
        // The hand scanner has no area to set: it goes last.
        {"HandScanner", with({{"mode", "Gray"}}), "--mode Gray --hand-scanner=yes" + small_args, 8},
        {"HandScannerColour16", with({{"mode", "Color"}, {"depth", "16"}}),
         "--mode Color --depth 16 --hand-scanner=yes" + small_args, 24},
        {"ReadsOfOneByte", with({{"mode", "Color"}, {"read-limit", "1"}, {"read-limit-size", "1"}}),
         "--mode Color --read-limit=yes --read-limit-size 1" + small_args, 24},
        {"PaddedLines", with({{"mode", "Gray"}, {"ppl-loss", "7"}}), "--mode Gray --ppl-loss 7" + small_args, 8},
        {"PaddedBitLines", with({{"mode", "Gray"}, {"depth", "1"}, {"ppl-loss", "5"}}),
         "--mode Gray --depth 1 --ppl-loss 5" + small_args, 1},
        {"FuzzyEstimates", with({{"mode", "Color"}, {"fuzzy-parameters", "1"}}),
         "--mode Color --fuzzy-parameters=yes" + small_args, 24},
        {"ReadsThatDoNotWait", with({{"mode", "Color"}, {"non-blocking", "1"}}),
         "--mode Color --non-blocking=yes" + small_args, 24},
    };
    for (int i = 0; i < 2; ++i) cases[i].options.push_back({"hand-scanner", "1"});
    for (const char* order : {"RGB", "RBG", "GBR", "GRB", "BRG", "BGR"})
        cases.push_back({std::string("ThreePass") + order,
                         with({{"mode", "Color"}, {"three-pass", "1"}, {"three-pass-order", order}}),
                         std::string("--mode Color --three-pass=yes --three-pass-order ") + order + small_args, 24});
    return cases;
}

class SaneBehaviours : public SaneCase {};

TEST_P(SaneBehaviours, FramesHoldWhatScanimageWrites) { scan_and_compare(GetParam(), 50); }

INSTANTIATE_TEST_SUITE_P(Backend, SaneBehaviours, ::testing::ValuesIn(behaviour_cases()), case_name);

TEST_F(SaneTest, ColourAtOneBitArrivesAsColourOfFullIntensities)
{
    // scanimage cannot write this mode; the grid (black lines on white) shows the bits landed
    // where the grey one-bit grid has them, on the columns of whole bytes.
    Pnm grey = reference("--mode Gray --depth 1 --resolution 100 --test-picture Grid -x 12 -y 8");
    ASSERT_TRUE(grey.ok());
    View* view = empty_view();
    open_source_window(view);
    set_options({{"mode", "Color"}, {"depth", "1"}, {"resolution", "100"}, {"test-picture", "Grid"}, {"br-x", "12"}, {"br-y", "8"}});
    scan_and_wait();
    ASSERT_EQ(view->document->frame_count, 1) << control_text("qx-sane.status");
    Image* image = view->document->frames[0].state->image;
    EXPECT_EQ(image->bits_per_pixel, 24);
    ASSERT_EQ(image->width, grey.width);
    ASSERT_EQ(image->height, grey.height);
    int32_t wrong = 0;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width / 8 * 8; ++x) wrong += colour_at(image, x, y) != grey.colour(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST_F(SaneTest, EveryReadErrorIsToldApartAndChangesNothing)
{
    Document* doc = document_with(picture(6, 5, 8, 90, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }));
    View* view = open_view(doc);
    FrameState* before = doc->frames[0].state;
    open_source_window(view);
    set_options({{"mode", "Gray"}, {"resolution", "50"}, {"br-x", "10"}, {"br-y", "8"}});
    const char* statuses[] = {"SANE_STATUS_UNSUPPORTED", "SANE_STATUS_CANCELLED",  "SANE_STATUS_DEVICE_BUSY",
                              "SANE_STATUS_INVAL",       "SANE_STATUS_EOF",        "SANE_STATUS_JAMMED",
                              "SANE_STATUS_NO_DOCS",     "SANE_STATUS_COVER_OPEN", "SANE_STATUS_IO_ERROR",
                              "SANE_STATUS_NO_MEM",      "SANE_STATUS_ACCESS_DENIED"};
    std::set<std::string> messages;
    for (const char* status : statuses) {
        SCOPED_TRACE(status);
        set_options({{"read-return-value", status}});
        ASSERT_TRUE(os_automation_click("qx-sane.scan"));
        ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }));
        std::string message = control_text("qx-sane.status");
        EXPECT_FALSE(message.empty());
        EXPECT_TRUE(messages.insert(message).second) << "the same text twice: " << message;
        EXPECT_TRUE(twain_session_open());
        EXPECT_EQ(doc->frames[0].state, before);
    }
    EXPECT_NE(messages.count("The document feeder is jammed."), 0u);
    EXPECT_NE(messages.count("The scanner's cover is open."), 0u);
    EXPECT_EQ(doc->modified, 0);
    // Nothing has to be started again: the next scan works.
    set_options({{"read-return-value", "Default"}});
    scan_and_wait();
    EXPECT_EQ(doc->frames[0].state->image->width, reference("--mode Gray --resolution 50 -x 10 -y 8").width);
    EXPECT_EQ(doc->frames[0].state->previous, nullptr);
}

TEST_F(SaneTest, TheFeederGivesItsTenPagesAsTenFrames)
{
    Pnm expected = reference("--mode Gray --resolution 50 --test-picture 'Color pattern' -x 10 -y 8");
    View* view = empty_view();
    open_source_window(view);
    set_options({{"source", "Automatic Document Feeder"}, {"mode", "Gray"}, {"resolution", "50"},
                 {"test-picture", "Color pattern"}, {"br-x", "10"}, {"br-y", "8"}});
    scan_and_wait();
    EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0].text);
    Document* doc = view->document;
    ASSERT_EQ(doc->frame_count, 10);
    for (int32_t page = 0; page < 10; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(differences(doc->frames[page].state->image, expected), 0);
    }
    EXPECT_FALSE(os_automation_visible("qx-sane-source"));
}

TEST_F(SaneTest, CancelDuringASlowScanStopsWithinOneReadAndTheNextScanWorks)
{
    View* view = empty_view();
    open_source_window(view);
    // The backend waits after each buffer it passes on: some 14 of them here, 200 ms apart.
    set_options({{"mode", "Gray"}, {"resolution", "300"}, {"br-x", "80"}, {"br-y", "80"}, {"read-delay", "1"},
                 {"read-delay-duration", "200000"}});
    ASSERT_TRUE(os_automation_click("qx-sane.scan"));
    // Progress shows while the slow reads come in.
    ASSERT_TRUE(pump_until([] { return std::atoi(control_text("qx-sane.progress").c_str()) > 0; }, 5000))
        << control_text("qx-sane.progress") << " " << control_text("qx-sane.status");
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(os_automation_click("qx-sane.cancel"));
    EXPECT_EQ(control_text("qx-sane.status"), "Cancelling...");
    ASSERT_TRUE(pump_until([] { return os_automation_enabled("qx-sane.scan"); }, 5000));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // One read of 200 ms, and room for a busy machine.
    EXPECT_LT(took, 1500);
    EXPECT_EQ(control_text("qx-sane.status"), "The scan was cancelled.");
    EXPECT_EQ(view->document->frame_count, 0);
    EXPECT_TRUE(twain_session_open());
    set_options({{"read-delay", "0"}});
    scan_and_wait();
    ASSERT_EQ(view->document->frame_count, 1);
    EXPECT_EQ(view->document->frames[0].state->image->width, reference("--mode Gray --resolution 300 -x 80 -y 80").width);
}

}  // namespace
}  // namespace qx_test
