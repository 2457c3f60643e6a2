// "Set" and "Play" on the system's windows and threads: the host sends the
// command to the page; the plug-in's worker reads the real controls through
// cross-thread sends while the host's modal progress dialog runs on this
// thread, writes through the real engine module to the in-process printer
// simulator, waits for its restart on the virtual clock, reads back and
// stores. Failures show the page's message in a real message box, which the
// recorder's hook answers on whichever thread shows it.
#include <ostream>

#include "tests/windows/WineHost.h"

namespace windows_test {
namespace {

class SetUnderWine : public WineHostTest {};

TEST_F(SetUnderWine, SucceedsStoresAndReportsProgress) {
    Start();
    EditSettings();
    const uint64_t sleptBefore = VirtualClock::SleptMs();

    ClickSet();

    EXPECT_EQ(Progress().Values(), Join({{40}, Range(40, 49), {80, 100}}));
    EXPECT_TRUE(BoxTexts().empty());
    // The worker gathered the edit from the controls this thread owns.
    EXPECT_EQ(WordsOf(Printer().StoredSettings()), kEditedWords);
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(Printer().AcceptedWrites(), 1u);
    EXPECT_EQ(Printer().ReadRequests(), 1u);
    // First restart wait 10 x 500 ms, the probe and the ready state at once,
    // then the 1000 ms before the first read.
    EXPECT_EQ(VirtualClock::SleptMs() - sleptBefore, 6000u);

    EXPECT_EQ(Progress().CreateCount(), 1);
    EXPECT_EQ(Progress().RunCount(), 1);
    EXPECT_TRUE(Progress().LastRunSawThreadEnd());
    EXPECT_EQ(Progress().LastBlockOne(), 1);
    EXPECT_EQ(Progress().LastBlockHundred(), 100);
    EXPECT_EQ(Progress().LastThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_TRUE(Progress().LastRunEventSet());
    EXPECT_EQ(Progress().Handle(), nullptr);
    EXPECT_TRUE(TryEnterCriticalSection(&host->PrinterLock()));
    LeaveCriticalSection(&host->PrinterLock());

    // The saved copy is what was stored: leaving stores nothing more.
    EXPECT_EQ(LeavePage(), 0);
}

struct FailureCase {
    const char* name;
    std::vector<std::string> settings;  // simulator faults
    std::vector<int32_t> progress;
    std::u16string box;
    uint32_t acceptedWrites;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FailureCase> FailureCases() {
    const auto restartWait = Join({{40}, Range(40, 49)});
    return {
        {"WriteRefused", {"write=refuse"}, {40, 100}, kSetFailed, 0},
        {"WriteAnswersAnotherResult", {"write-result=2"}, {40, 100}, kSetFailed, 0},
        {"NotReadyAtStart", {"status=16"}, {}, kSetFailed, 0},
        {"ReadBackDiffers", {"readback=differ"}, Join({restartWait, {80, 100}}), kSetFailed, 1},
        {"PrinterNeverBack", {"restart=never"}, Join({restartWait, Range(50, 59), {100}}), kSetFailed, 1},
        // The reconnect's ten failed opens: the worker itself shows the
        // communication error, owned by a window of this thread.
        {"TenFailedOpensAfterRestart", {"open-fail=10"}, Join({restartWait, {100}}), kCommError, 1},
        {"NotReadyAfterRestart", {"ready-ms=70000"}, Join({restartWait, {100}}), kSetFailed, 1},
    };
}

class SetFailureUnderWine : public WineHostTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SetFailureUnderWine, ShowsTheMessageAndStoresNothing) {
    const FailureCase& c = GetParam();
    Start();
    EditSettings();
    for (const std::string& s : c.settings) Configure(s);

    ClickSet();

    EXPECT_EQ(Progress().Values(), c.progress);
    ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{c.box});
    const MessageBoxRecorder::Box box = Boxes().Boxes().front();
    EXPECT_EQ(box.caption, kCaption);
    EXPECT_EQ(box.type, UINT{MB_OK | MB_ICONWARNING});
    EXPECT_EQ(box.owner, host->Main().Handle()) << "owned by the host's window, as the page's boxes are";
    EXPECT_EQ(WordsOf(Stored()), kDefaultWords);
    EXPECT_EQ(Printer().AcceptedWrites(), c.acceptedWrites);
    EXPECT_EQ(Progress().Handle(), nullptr);
    // The edit is still the page's: leaving stores it.
    EXPECT_EQ(LeavePage(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, SetFailureUnderWine, ::testing::ValuesIn(FailureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// "Play" sounds the chosen test pattern; a refused test shows the page's box.
TEST_F(SetUnderWine, PlaySoundsTheChosenPattern) {
    Start();
    ASSERT_TRUE(platform::ClickButton(Control(kRadioOption)));
    SelectByData(kTestPattern, 4);
    ASSERT_TRUE(platform::ClickButton(Control(kPlayButton)));
    EXPECT_EQ(Printer().SoundedPatterns(), std::vector<uint8_t>{4});
    EXPECT_TRUE(BoxTexts().empty());

    Configure("test=refuse");
    ASSERT_TRUE(platform::ClickButton(Control(kPlayButton)));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Cannot communicate with the printer."});
    EXPECT_EQ(Printer().SoundedPatterns(), std::vector<uint8_t>{4});
}

}  // namespace
}  // namespace windows_test
