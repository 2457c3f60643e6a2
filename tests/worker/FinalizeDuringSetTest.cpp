// A host that finalises the plug-in while a "Set" runs: from its own
// UWM_RUN_PROGRESS handler (the worker has just been resumed), or from a
// message of another window while the progress dialog is up (here the
// progress window's first report, handled while the worker is blocked in
// that very send). Finalize answers 0 at once and the controller looks
// finalised to the host; the run goes on to its own end with the engine and
// the page it started with, and the engine is closed and the page window
// destroyed once the run has returned. Under AddressSanitizer a page freed
// under its worker shows as a use after free.
#include <ostream>

#include "tests/worker/WorkerFixture.h"

namespace worker_test {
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
    const auto normal = Join({{40}, DefaultFirstWait(), {80, 100}});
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
         Join({{40}, DefaultFirstWait(), DefaultFailedPolls(), {100}})},
    };
}

class FinalizeDuringSet : public WorkerHostTest, public ::testing::WithParamInterface<FinalizeCase> {};

TEST_P(FinalizeDuringSet, TheRunEndsWithItsPageThenThePageGoes) {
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
        activeViewAfter = host->Plugin()->Exports().GetActiveView();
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
    EXPECT_TRUE(LockFreeForOthers(host->PrinterLock()));

    // Every later answer is that of a finalised plug-in.
    EXPECT_EQ(host->Finalize(), 0);
    EXPECT_EQ(host->Initialize(), -3);
    EXPECT_EQ(host->ChangeMenuState(1), -1);
}

INSTANTIATE_TEST_SUITE_P(Rows, FinalizeDuringSet, ::testing::ValuesIn(FinalizeCases()),
                         [](const ::testing::TestParamInfo<FinalizeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace worker_test

namespace worker_test {
namespace {

// The host finalises from its answer to the page's settings-saved message,
// sent while the page is being left (menu state 1 with an edit): the leave
// finishes on a page that still stands, then the page goes.
class FinalizeWhileLeaving : public WorkerHostTest {};

TEST_F(FinalizeWhileLeaving, TheLeaveEndsThenThePageGoes) {
    Start();
    EditSettings();
    int32_t finalizeResult = 1;
    int saved = 0;
    host->Main().SetSettingsSavedObserver([&] {
        if (saved++ == 0) finalizeResult = host->Finalize();
    });

    EXPECT_EQ(host->ChangeMenuState(1), 0);
    host->Main().SetSettingsSavedObserver({});

    EXPECT_EQ(saved, 1);
    EXPECT_EQ(finalizeResult, 0);
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(host->Plugin()->Exports().GetActiveView(), nullptr);
}

}  // namespace
}  // namespace worker_test
