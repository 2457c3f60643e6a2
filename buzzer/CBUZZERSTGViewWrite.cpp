// "Set" and "Play" of the buzzer page: the write-and-verify flow that runs on
// the worker thread of the page's CEngineCommCtrl, and the buzzer test.
#include <cstring>
#include <string>

#include "buzzer/CBUZZERSTGView.h"
#include "buzzer/EngineApi.h"
#include "formview/CommStages.h"
#include "formview/CommTiming.h"
#include "langres/LangMessages.h"
#include "plugin/HostContext.h"

namespace {

// No new read once more than this many calendar seconds have passed since the
// read-back began.
constexpr int64_t kReadBackLimitSeconds = 60;

// Calendar seconds that have gone forward since the read-back began. A clock
// that is set back adds nothing, so the 60-second bound neither fires early
// nor is cheated of the time that passes after the change.
class ForwardSeconds {
public:
    ForwardSeconds() : last_(CTime::GetCurrentTime().GetTime()) {}
    int64_t Elapsed() {
        int64_t now = CTime::GetCurrentTime().GetTime();
        if (now > last_) total_ += now - last_;
        last_ = now;
        return total_;
    }

private:
    int64_t last_;
    int64_t total_ = 0;
};

void SleepMs(int32_t ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

}  // namespace

void CBUZZERSTGView::OnSetCommand() {
    // The progress dialog keeps dispatching messages while a worker runs; a
    // second command then must not start a second worker on the same block.
    if (commCtrl.progressWnd) return;
    if (IsStoreOnlyMode())
        SaveSettings();
    else
        WriteSettings();
}

int32_t CBUZZERSTGView::WriteSettings() {
    // The progress dialog runs the host's messages until the worker ends; the
    // host may finalise meanwhile, and the page must stand until this returns.
    BusyScope busy(*this);
    commCtrl.threadRoutine = &CBUZZERSTGView::WriteWorker;
    ReopenPrinterPort(1);
    if (commCtrl.engineHandle != 0) {
        if (commCtrl.progressCallback)
            EngineApi::SetProgressCallback(commCtrl.engineHandle, commCtrl.progressCallback, &commCtrl);
        else
            EngineApi::ClearProgressCallback(commCtrl.engineHandle);
    }

    int32_t result = commCtrl.RunWorker(this, static_cast<CBUZZERSTGView*>(this));

    ReopenPrinterPort(0);
    if (result == BuzzerPageResult::kOk) {
        savedData = currentData;
    } else if (result != FormViewResult::kCommunicationError) {
        // -60 was already shown by the reconnect, whatever produced it.
        std::u16string text = LookupMessage(pageTexts, kMsgIdSetFailed, kMsgTextSetFailed);
        ShowWarning(GetSafeHwnd(), text.c_str());
    }
    return result;
}

DWORD WINAPI CBUZZERSTGView::WriteWorker(LPVOID parameter) {
    if (!parameter) return static_cast<DWORD>(BuzzerPageResult::kWorkerWithoutPage);
    auto* page = static_cast<CBUZZERSTGView*>(parameter);
    CEngineCommCtrl& comm = page->commCtrl;
    const EngineHandle engine = comm.engineHandle;
    auto report = [&comm](int32_t percent) {
        if (comm.progressCallback) comm.progressCallback(percent, &comm);
    };
    auto finish = [&](int32_t result) {
        report(kProgressDone);
        return static_cast<DWORD>(result);
    };

    // The engine's own reports would arrive without the page's structure; the
    // worker reports for itself.
    EngineApi::ClearProgressCallback(engine);
    page->GatherControls();

    uint8_t written[kEngineSettingsBlockSize];
    EngineApi::FillSettingsBlock(page->currentData, written);
    const int32_t writeResult = EngineApi::WriteBuzzerSettings(engine, written);
    report(kProgressWritten);
    if (writeResult != kEngineOk) return finish(writeResult);

    const int32_t restart = page->WaitForPrinterRestart(comm.progressCallback);
    if (restart != FormViewResult::kOk) return finish(restart);

    CommTiming timing;
    if (page->GetVerifyTiming(&timing) == kTimingNoOutput) timing = kDefaultVerifyTiming;

    SleepMs(timing.initialWait);
    report(kProgressReadBack);
    ForwardSeconds clock;

    bool matched = timing.attempts <= 0;  // no reads asked for: nothing to disprove the write
    int32_t result = 0;
    for (int32_t i = 0; !matched && i < timing.attempts; ++i) {
        uint8_t read[kEngineSettingsBlockSize] = {};
        const uint32_t marker = kEngineBlockMarker;
        std::memcpy(read + kBuzzerSettingsBytes, &marker, sizeof marker);
        result = EngineApi::ReadBuzzerSettings(engine, read);
        if (result == kEngineOk) {
            if (std::memcmp(read, written, sizeof read) == 0) {
                matched = true;
                break;
            }
            result = BuzzerPageResult::kReadBackDiffers;
            break;
        }
        report(kProgressReadBack + ((kProgressDone - kProgressReadBack) * (i + 1)) / timing.attempts);
        if (clock.Elapsed() > kReadBackLimitSeconds) {
            result = FormViewResult::kNotReady;
            break;
        }
        SleepMs(timing.interval);
    }

    if (matched) page->WriteOwnPluginData(&page->currentData, kBuzzerSettingDataSize);
    // A failing reconnect shows its own message; the result stays the worker's.
    page->ReconnectPrinterPort(0);
    return finish(matched ? BuzzerPageResult::kOk : result);
}

void CBUZZERSTGView::OnPlay() {
    if (commCtrl.progressWnd) return;  // a "Set" is talking to the printer
    const int index = comboTestPattern.GetCurSel();
    if (index == CB_ERR) return;
    const DWORD_PTR data = comboTestPattern.GetItemData(index);
    if (data == 0) return;

    uint8_t block[kEngineTestBlockSize];
    EngineApi::FillTestBlock(static_cast<uint8_t>(data & 0xFF), block);
    ReopenPrinterPort(1);
    const int32_t result = EngineApi::TestBuzzer(commCtrl.engineHandle, block);
    ReopenPrinterPort(0);
    if (result != kEngineOk) {
        std::u16string text = LookupMessage(pageTexts, kMsgIdNoPrinter, kMsgTextNoPrinter);
        ShowWarning(GetSafeHwnd(), text.c_str());
    }
}
