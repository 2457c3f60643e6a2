// CBUZZERSTGView: the buzzer settings page, the plug-in's one page. It shows
// the BuzzerSettingData record that the host keeps in its PluginDataMgr, lets
// the user choose the buzzer and, per printer event, the count and pattern,
// and gathers the controls back into the record.
//
// The class is implemented in three files:
//   buzzer/CBUZZERSTGView.cpp       page behaviour, SaveSettings
//   buzzer/CBUZZERSTGViewWrite.cpp  "Set" and "Play" (OnSetCommand,
//                                   WriteSettings, WriteWorker, OnPlay)
//   batchsave/CBUZZERSTGViewBatch.cpp  IBatchSave and the setting keys
//
// Ownership: made by the view controller; once its window exists the window
// owns it (the page base deletes it after WM_NCDESTROY). Its destructor gives
// the batch-save store back (ReleaseBatchStore). The HostContext, the store and
// the data manager belong to the host.
//
// Threads: the user-interface thread, except WriteWorker, which runs on the
// worker thread of "Set"; it reads the controls through window messages that the
// user-interface thread answers while it waits in the host's progress dialog.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit.h"
#include "platform/win32.h"

#include "batchsave/IBatchSave.h"
#include "buzzer/BuzzerSettingData.h"
#include "formview/CRadioButtonItem.h"
#include "formview/CSingleFormView.h"
#include "resources/BuzzerPageIds.h"

struct HostContext;
class BatchSaveStore;
class BatchSaveData;

// Radio index of the buzzer choice.
namespace BuzzerRadio {
inline constexpr int32_t kDisable = 0;
inline constexpr int32_t kOption = 1;
inline constexpr int32_t kInternal = 2;
}  // namespace BuzzerRadio

// Whether the event rows (the group box, each event's label and boxes, and
// the test row) are on the page.
enum class EventRows {
    Shown,
    Hidden,
};

// Page results beyond those of the page base.
namespace BuzzerPageResult {
inline constexpr int32_t kOk = 1;
inline constexpr int32_t kReadBackDiffers = -65;
inline constexpr int32_t kWorkerWithoutPage = -9998;
inline constexpr int32_t kNoBatchStore = -5000;
}  // namespace BuzzerPageResult

class CBUZZERSTGView : public CSingleFormView, public IBatchSave {
public:
    using ControlId = BuzzerControlId;

    CBUZZERSTGView();
    ~CBUZZERSTGView() override;

    // Toolkit overrides.
    void DoDataExchange(CDataExchange* dx) override;
    void OnInitialUpdate() override;

    // Page-base hooks.
    int32_t IsSettingChanged() override;     // gathers, then 1 when the 64 bytes differ from the saved copy
    int32_t WriteSettings() override;        // "Set": write, verify, store (CBUZZERSTGViewWrite.cpp)
    int32_t SaveSettings() override;         // store without printer traffic, tell the host; always 1
    void LoadSettings() override;            // data manager -> both records -> controls
    int32_t ReadPrinterSettings() override;  // batch store -> record -> data manager (CBUZZERSTGViewBatch.cpp)

    // IBatchSave (CBUZZERSTGViewBatch.cpp).
    int32_t BatchExport() override;
    int32_t BatchCommit() override;
    int32_t BatchImport(int unused) override;

    // The page's own virtual operations, after those of the page bases
    // (CBUZZERSTGViewBatch.cpp).
    virtual int32_t OnBatchExport(int32_t unused);
    virtual int32_t RestoreSettingKeys();
    virtual int32_t StoreSettingKeys(int32_t mode);

    // Copies the controls into the current record: buzzerSelect from the radio
    // index (0 or 1 only), each count/pattern field from its box when the box is
    // visible (through every ancestor) and has a selection.
    void GatherControls();
    // Shows or hides the event rows; in store-only mode the test row stays
    // hidden.
    void ShowEventRows(EventRows state);
    // Reads the radio buttons into radioIndex (DDX_Radio).
    void ReadRadioIndex();

    // Worker routine of "Set" (CBUZZERSTGViewWrite.cpp); parameter is the page.
    // Returns the signed result as the thread's exit code.
    static DWORD WINAPI WriteWorker(LPVOID page);

    // Batch-save helpers (CBUZZERSTGViewBatch.cpp). Keys and values are 8-bit
    // text; results 1 or a failure code (-5000 without accessor/store).
    static int32_t ReadSettingValue(BatchSaveData* data, const std::string& key, std::string& value);
    static int32_t WriteSettingValue(const std::string& value, BatchSaveStore* store, int32_t mode,
                                     const std::string& key);
    // Gives the store back to the host's manager (ReleaseStore(1)) when both
    // exist, and clears the pointer. Called by the destructor.
    void ReleaseBatchStore();

    // Control objects, in this order.
    CRadioButtonItem radioDisableBuzzer;   // 1001
    CRadioButtonItem radioOptionBuzzer;    // 1002
    CRadioButtonItem radioInternalBuzzer;  // 1016
    CStatic labelPulse1;                   // 1006
    CComboBox comboPulse1Count;            // 1009
    CStatic labelPulse2;                   // 1007
    CComboBox comboPulse2Count;            // 1010
    CStatic labelError;                    // 1004
    CComboBox comboErrorCount;             // 1014
    CComboBox comboErrorPattern;           // 1017 (never emptied, read or shown)
    CStatic labelAutoCut;                  // 1005
    CComboBox comboAutoCutCount;           // 1008
    CComboBox comboAutoCutPattern;         // 1018
    CStatic labelPaperEnd;                 // 1021 (never shown)
    CComboBox comboPaperEndCount;          // 1022 (never shown)
    CComboBox comboPaperEndPattern;        // 1023 (never shown)
    CStatic labelPowerOn;                  // 1024 (never shown)
    CComboBox comboPowerOnCount;           // 1025 (never shown)
    CComboBox comboPowerOnPattern;         // 1026 (never shown)
    CComboBox comboPulse1Pattern;          // 1019
    CComboBox comboPulse2Pattern;          // 1020
    CStatic labelBuzzerTest;               // 1027
    CComboBox comboTestPattern;            // 1028 (the test pattern, not stored)
    CButton buttonPlay;                    // 1029
    CButton buttonSet;                     // 1015 (hidden for the page's life)

    BuzzerSettingData currentData{};  // what the controls edit
    BuzzerSettingData savedData{};    // what was last loaded or stored
    int32_t radioIndex = BuzzerRadio::kDisable;
    BatchSaveStore* batchSaveStore = nullptr;
    HostContext* hostContext = nullptr;  // from the controller at the initial update

protected:
    // Message-map handlers.
    void OnSetCommand();          // 1015 clicked (CBUZZERSTGViewWrite.cpp)
    void OnBuzzerSelect();        // 1001, 1016, 1002 clicked
    void OnPulse1CountChange();   // 1009 selection changed
    void OnPulse2CountChange();   // 1010 selection changed
    void OnAutoCutCountChange();  // 1008 selection changed
    void OnPlay();                // 1029 clicked (CBUZZERSTGViewWrite.cpp)

    // The enable rule of a row: the pattern box is enabled only while the count
    // box has a selection whose data is not 0.
    static void OnCountChange(CComboBox& count, CComboBox& pattern);

    bool IsStoreOnlyMode() const;

    DECLARE_MESSAGE_MAP()

private:
    void EmptyComboBoxes();
};
