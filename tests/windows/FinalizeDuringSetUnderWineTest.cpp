// A host that finalises the plug-in while a "Set" runs, on the system's
// user32 and threads: from its UWM_RUN_PROGRESS handler, or from the progress
// window's first report while the worker is blocked in that send. Finalize
// answers 0 at once; the run ends with the engine and the page it started
// with, and the page window goes once the run has returned.
#include <ostream>

#include "tests/windows/WineHost.h"

namespace windows_test {
namespace {

enum class FinalizeFrom { kRunHandler, kFirstProgressReport };

struct FinalizeCase {
    const char* name;
    FinalizeFrom from;
    std::vector<std::string> faults;  // simulator settings before the click
    bool stored;                      // the edit reached the data manager
    std::vector<std::u16string> boxes;
    std::vector<int32_t> progress;
};

void PrintTo(const FinalizeCase& c, std::ostream* os) { *os << c.name; }

std::vector<FinalizeCase> FinalizeCases() {
    const auto normal = Join({{40}, Range(40, 49), {80, 100}});
    return {
        {"EndsNormallyFinalizedFromRunHandler", FinalizeFrom::kRunHandler, {}, true, {}, normal},
        {"EndsNormallyFinalizedFromProgressReport", FinalizeFrom::kFirstProgressReport, {}, true, {}, normal},
        {"CutShortFinalizedFromRunHandler",
         FinalizeFrom::kRunHandler,
         {"write=refuse"},
         false,
         {kSetFailed},
         {40, 100}},
        {"CutShortFinalizedFromProgressReport",
         FinalizeFrom::kFirstProgressReport,
         {"write=refuse"},
         false,
         {kSetFailed},
         {40, 100}},
        {"NeverBackFinalizedFromProgressReport",
         FinalizeFrom::kFirstProgressReport,
         {"restart=never"},
         false,
         {kSetFailed},
         Join({{40}, Range(40, 49), Range(50, 59), {100}})},
    };
}

class FinalizeDuringSetUnderWine : public WineHostTest, public ::testing::WithParamInterface<FinalizeCase> {};

TEST_P(FinalizeDuringSetUnderWine, TheRunEndsWithItsPageThenThePageGoes) {
    const FinalizeCase& c = GetParam();
    Start();
    EditSettings();
    for (const std::string& s : c.faults) Configure(s);

    int finalizeCalls = 0;
    int32_t finalizeResult = 1;
    bool pageWindowDuringRun = false;
    void* activeViewAfter = reinterpret_cast<void*>(1);
    int32_t menuStateAfter = 0;
    auto finalizeNow = [&] {
        if (finalizeCalls != 0) return;
        ++finalizeCalls;
        finalizeResult = host->Finalize();
        // What the host sees at once: a finalised controller.
        activeViewAfter = Exports().GetActiveView();
        menuStateAfter = host->ChangeMenuState(2);
        pageWindowDuringRun = IsWindow(page) != FALSE;
    };

    if (c.from == FinalizeFrom::kRunHandler) {
        MainWindow::ProgressHooks hooks;
        hooks.create = [this] { return Progress().Create(); };
        hooks.run = [&](ProgressWaitBlock* block, LPARAM parameter) {
            finalizeNow();
            return Progress().Run(block, parameter);
        };
        host->Main().SetProgressHooks(std::move(hooks));
    } else {
        Progress().SetListener([&](int32_t) { finalizeNow(); });
    }

    ClickSet();
    Progress().SetListener({});

    ASSERT_EQ(finalizeCalls, 1) << "the host's hook never ran";
    EXPECT_EQ(finalizeResult, 0);
    EXPECT_EQ(activeViewAfter, nullptr);
    EXPECT_EQ(menuStateAfter, -1);
    // The page (and its controls, which the worker reads) stood until the run
    // was over; now it is gone.
    EXPECT_TRUE(pageWindowDuringRun);
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(Progress().Values(), c.progress);
    EXPECT_TRUE(Progress().LastRunSawThreadEnd());
    EXPECT_EQ(BoxTexts(), c.boxes);
    // The worker wrote what the user chose, through an engine that stayed
    // open for the whole run.
    EXPECT_EQ(WordsOf(Stored()), c.stored ? kEditedWords : kDefaultWords);
    if (c.stored) {
        EXPECT_EQ(WordsOf(Printer().StoredSettings()), kEditedWords);
    }
    EXPECT_TRUE(TryEnterCriticalSection(&host->PrinterLock()));
    LeaveCriticalSection(&host->PrinterLock());

    // Every later answer is that of a finalised plug-in.
    EXPECT_EQ(host->Finalize(), 0);
    EXPECT_EQ(host->Initialize(), -3);
    EXPECT_EQ(host->ChangeMenuState(1), -1);
}

INSTANTIATE_TEST_SUITE_P(Rows, FinalizeDuringSetUnderWine, ::testing::ValuesIn(FinalizeCases()),
                         [](const ::testing::TestParamInfo<FinalizeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace windows_test
