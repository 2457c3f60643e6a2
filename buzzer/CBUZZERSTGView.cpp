// The buzzer page's controls and record: binding, loading the record into the
// controls, the rows that follow the counts and the radio buttons, gathering
// back and saving ("Set" and "Play" are CBUZZERSTGViewWrite.cpp, the batch
// half batchsave/CBUZZERSTGViewBatch.cpp).
#include "buzzer/CBUZZERSTGView.h"

#include <cstring>

#include "buzzer/BuzzerPageControls.h"
#include "formview/HostMessages.h"
#include "plugin/HostContext.h"

// Moves the buzzer record between the host's data manager and the controls, keeping two copies of
// it. LoadSettings fills currentData and savedData from the same read, sets the controls from
// currentData and then derives which rows are shown and which pattern boxes are enabled.
// GatherControls goes the other way, into currentData only, so IsSettingChanged can compare the
// two copies and SaveSettings can make them equal again. Row visibility is part of the data path,
// not just looks: a box that is not visible is skipped when gathering.
static_assert(sizeof(BuzzerSettingData) == 64);

// The three radio buttons share one handler, which reads the group's index instead of relying on
// which button was clicked. The error count has no entry because no pattern box depends on it.
BEGIN_MESSAGE_MAP(CBUZZERSTGView, CSingleFormView)
ON_BN_CLICKED(IDC_BUTTON_SET, &CBUZZERSTGView::OnSetCommand)
ON_BN_CLICKED(IDC_RADIO_DISABLE_BUZZER, &CBUZZERSTGView::OnBuzzerSelect)
ON_BN_CLICKED(IDC_RADIO_INTERNAL_BUZZER, &CBUZZERSTGView::OnBuzzerSelect)
ON_BN_CLICKED(IDC_RADIO_OPTION_BUZZER, &CBUZZERSTGView::OnBuzzerSelect)
ON_CBN_SELCHANGE(IDC_COMBO_PULSE1_COUNT, &CBUZZERSTGView::OnPulse1CountChange)
ON_CBN_SELCHANGE(IDC_COMBO_PULSE2_COUNT, &CBUZZERSTGView::OnPulse2CountChange)
ON_CBN_SELCHANGE(IDC_COMBO_AUTOCUT_COUNT, &CBUZZERSTGView::OnAutoCutCountChange)
ON_BN_CLICKED(IDC_BUTTON_PLAY, &CBUZZERSTGView::OnPlay)
END_MESSAGE_MAP()

CBUZZERSTGView::CBUZZERSTGView() = default;

CBUZZERSTGView::~CBUZZERSTGView() { ReleaseBatchStore(); }

void CBUZZERSTGView::DoDataExchange(CDataExchange* dx) {
    CSingleFormView::DoDataExchange(dx);
    DDX_Control(dx, IDC_RADIO_DISABLE_BUZZER, radioDisableBuzzer);
    DDX_Control(dx, IDC_RADIO_OPTION_BUZZER, radioOptionBuzzer);
    DDX_Control(dx, IDC_RADIO_INTERNAL_BUZZER, radioInternalBuzzer);
    DDX_Control(dx, IDC_STATIC_PULSE1, labelPulse1);
    DDX_Control(dx, IDC_COMBO_PULSE1_COUNT, comboPulse1Count);
    DDX_Control(dx, IDC_STATIC_PULSE2, labelPulse2);
    DDX_Control(dx, IDC_COMBO_PULSE2_COUNT, comboPulse2Count);
    DDX_Control(dx, IDC_STATIC_ERROR, labelError);
    DDX_Control(dx, IDC_COMBO_ERROR_COUNT, comboErrorCount);
    DDX_Control(dx, IDC_COMBO_ERROR_PATTERN, comboErrorPattern);
    DDX_Control(dx, IDC_STATIC_AUTOCUT, labelAutoCut);
    DDX_Control(dx, IDC_COMBO_AUTOCUT_COUNT, comboAutoCutCount);
    DDX_Control(dx, IDC_COMBO_AUTOCUT_PATTERN, comboAutoCutPattern);
    DDX_Control(dx, IDC_STATIC_PAPER_END, labelPaperEnd);
    DDX_Control(dx, IDC_COMBO_PAPER_END_COUNT, comboPaperEndCount);
    DDX_Control(dx, IDC_COMBO_PAPER_END_PATTERN, comboPaperEndPattern);
    DDX_Control(dx, IDC_STATIC_POWER_ON, labelPowerOn);
    DDX_Control(dx, IDC_COMBO_POWER_ON_COUNT, comboPowerOnCount);
    DDX_Control(dx, IDC_COMBO_POWER_ON_PATTERN, comboPowerOnPattern);
    DDX_Control(dx, IDC_COMBO_PULSE1_PATTERN, comboPulse1Pattern);
    DDX_Control(dx, IDC_COMBO_PULSE2_PATTERN, comboPulse2Pattern);
    DDX_Control(dx, IDC_STATIC_BUZZER_TEST, labelBuzzerTest);
    DDX_Control(dx, IDC_COMBO_TEST_PATTERN, comboTestPattern);
    DDX_Control(dx, IDC_BUTTON_PLAY, buttonPlay);
    DDX_Control(dx, IDC_BUTTON_SET, buttonSet);
    // The exchange takes the first button of the group and works with positions in it, not control
    // ids: 0 is disable, 1 option, 2 internal, as in BuzzerRadio.
    DDX_Radio(dx, IDC_RADIO_DISABLE_BUZZER, radioIndex);
}

void CBUZZERSTGView::OnInitialUpdate() {
    CSingleFormView::OnInitialUpdate();
    // Needed before any ShowEventRows call that must respect store-only mode: while the pointer is
    // null, IsStoreOnlyMode answers false and the test row would be shown with the others.
    hostContext = GetHostContext();
    EmptyComboBoxes();
    for (BuzzerControlId id : kControlsHiddenByPage)
        if (HWND control = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(control, SW_HIDE);
    pageTexts.ApplyCaptions(m_hWnd);
    pageTexts.ApplyComboItems(m_hWnd);
}

void CBUZZERSTGView::EmptyComboBoxes() {
    // The language texts add every item at the end of its box, so the boxes
    // must start empty. The boxes that are hidden in the template are never
    // filled and stay as they are.
    for (const BuzzerPageCombo& combo : kBuzzerPageCombos) {
        // A box missing from the template is skipped. Otherwise the first item is deleted until
        // the count reaches 0; an error count of -1 ends the loop too.
        HWND box = ::GetDlgItem(m_hWnd, combo.id);
        if (!box) continue;
        while (::SendMessageW(box, CB_GETCOUNT, 0, 0) > 0) ::SendMessageW(box, CB_DELETESTRING, 0, 0);
        ::SetWindowTextW(box, u"");
    }
}

void CBUZZERSTGView::ReadRadioIndex() {
    // TRUE copies from the buttons to the member. Only the radio group is exchanged, so the other
    // bindings are not run again. With no button checked the index becomes -1, which the callers'
    // branches for 0 and 1 both ignore.
    CDataExchange dx(this, TRUE);
    DDX_Radio(&dx, IDC_RADIO_DISABLE_BUZZER, radioIndex);
}

void CBUZZERSTGView::LoadSettings() {
    // Without an entry in the data manager the current record keeps its
    // contents; the result is deliberately not looked at.
    (void)ReadOwnPluginData(&currentData, sizeof(currentData));
    // The snapshot is taken before the controls are set and gathered. A stored buzzerSelect of 2
    // stays 2 here but gives index 0 below, so the next gather writes 0 and IsSettingChanged
    // reports 1 without any edit by the user.
    std::memcpy(&savedData, &currentData, sizeof(savedData));

    // The internal buzzer is not offered: 2 shows as "Disable Buzzer".
    radioIndex = currentData.buzzerSelect == BuzzerRadio::kOption ? BuzzerRadio::kOption : BuzzerRadio::kDisable;
    {
        CDataExchange dx(this, FALSE);
        DDX_Radio(&dx, IDC_RADIO_DISABLE_BUZZER, radioIndex);
    }
    if (radioIndex == BuzzerRadio::kOption)
        radioOptionBuzzer.SetFocus();
    else
        radioDisableBuzzer.SetFocus();
    // Read back after the focus change, so that the rows follow the button that is really checked
    // and not the index that was requested.
    ReadRadioIndex();

    if (radioIndex == BuzzerRadio::kOption)
        ShowEventRows(EventRows::Shown);
    else if (radioIndex == BuzzerRadio::kDisable)
        ShowEventRows(EventRows::Hidden);

    // Codes are unsigned 16-bit: widened without sign, 0xFFFF finds 65535.
    SelectComboItemByData(&comboPulse1Count, currentData.pulse1Count);
    SelectComboItemByData(&comboPulse2Count, currentData.pulse2Count);
    SelectComboItemByData(&comboErrorCount, currentData.errorCount);
    SelectComboItemByData(&comboAutoCutCount, currentData.autoCutCount);
    SelectComboItemByData(&comboAutoCutPattern, currentData.autoCutPattern);
    // Selecting an item from code raises no CBN_SELCHANGE, so the enable rule is run by hand, once
    // the count box has its selection. A count of 0 disables the pattern box; its pattern stays
    // selected.
    OnCountChange(comboAutoCutCount, comboAutoCutPattern);
    SelectComboItemByData(&comboPulse1Pattern, currentData.pulse1Pattern);
    OnCountChange(comboPulse1Count, comboPulse1Pattern);
    SelectComboItemByData(&comboPulse2Pattern, currentData.pulse2Pattern);
    OnCountChange(comboPulse2Count, comboPulse2Pattern);
    // The test pattern is not in the record, so each load puts it back to code 1, pattern A.
    SelectComboItemByData(&comboTestPattern, 1);
}

bool CBUZZERSTGView::IsStoreOnlyMode() const { return hostContext && hostContext->modeWord == kModeWordStoreOnly; }

void CBUZZERSTGView::ShowEventRows(EventRows state) {
    const int command = state == EventRows::Shown ? SW_SHOW : SW_HIDE;
    // The group box has no bound member and is looked up by id.
    if (CWnd* group = GetDlgItem(IDC_GROUP_EVENTS)) group->ShowWindow(command);
    CWnd* const rows[] = {&labelError,       &labelAutoCut,        &labelPulse1,        &labelPulse2,
                          &labelBuzzerTest,  &comboErrorCount,     &comboAutoCutCount,  &comboPulse1Count,
                          &comboPulse2Count, &comboAutoCutPattern, &comboPulse1Pattern, &comboPulse2Pattern,
                          &comboTestPattern, &buttonPlay};
    for (CWnd* window : rows)
        if (window->GetSafeHwnd()) window->ShowWindow(command);
    // In store-only mode the page offers no buzzer test, whatever the rows do.
    if (IsStoreOnlyMode()) {
        // Must come after the loop above, which has just shown these three along with the rest.
        CWnd* const testRow[] = {&labelBuzzerTest, &comboTestPattern, &buttonPlay};
        for (CWnd* window : testRow)
            if (window->GetSafeHwnd()) window->ShowWindow(SW_HIDE);
    }
}

void CBUZZERSTGView::OnCountChange(CComboBox& count, CComboBox& pattern) {
    if (!count.GetSafeHwnd() || !pattern.GetSafeHwnd()) return;
    const int selection = count.GetCurSel();
    // Item data 0 (not sound) gives a disabled pattern box, 1 an enabled one; an empty selection
    // counts as silent.
    const bool sounds = selection != CB_ERR && static_cast<uint32_t>(count.GetItemData(selection)) != 0;
    pattern.EnableWindow(sounds ? TRUE : FALSE);
}

void CBUZZERSTGView::OnPulse1CountChange() { OnCountChange(comboPulse1Count, comboPulse1Pattern); }
void CBUZZERSTGView::OnPulse2CountChange() { OnCountChange(comboPulse2Count, comboPulse2Pattern); }
void CBUZZERSTGView::OnAutoCutCountChange() { OnCountChange(comboAutoCutCount, comboAutoCutPattern); }

// Changes only what is shown. The record keeps its codes until the next gather.
void CBUZZERSTGView::OnBuzzerSelect() {
    ReadRadioIndex();
    if (radioIndex == BuzzerRadio::kDisable)
        ShowEventRows(EventRows::Hidden);
    else if (radioIndex == BuzzerRadio::kOption)
        ShowEventRows(EventRows::Shown);
}

void CBUZZERSTGView::GatherControls() {
    // Uses radioIndex as last read, without asking the buttons; SaveSettings therefore calls
    // ReadRadioIndex first. An index of -1 or 2 leaves the stored buzzerSelect alone.
    if (radioIndex == BuzzerRadio::kDisable || radioIndex == BuzzerRadio::kOption)
        currentData.buzzerSelect = static_cast<uint16_t>(radioIndex);

    struct Source {
        CComboBox* box;
        uint16_t* field;
    };
    // Pairs each box with its field. The test pattern is left out, and the header and furtherWords
    // are not touched.
    const Source sources[] = {
        {&comboPulse1Count, &currentData.pulse1Count},       {&comboPulse2Count, &currentData.pulse2Count},
        {&comboErrorCount, &currentData.errorCount},         {&comboAutoCutCount, &currentData.autoCutCount},
        {&comboAutoCutPattern, &currentData.autoCutPattern}, {&comboPulse1Pattern, &currentData.pulse1Pattern},
        {&comboPulse2Pattern, &currentData.pulse2Pattern},
    };
    for (const Source& source : sources) {
        // Hidden rows (a hidden box, or a page that is not shown) keep their
        // stored codes; a disabled box is still visible and is gathered.
        if (!source.box->GetSafeHwnd() || !::IsWindowVisible(source.box->GetSafeHwnd())) continue;
        const int selection = source.box->GetCurSel();
        // A code that no item offers shows as no selection, so it survives a save unchanged
        // instead of being replaced.
        if (selection == CB_ERR) continue;
        *source.field = static_cast<uint16_t>(source.box->GetItemData(selection) & 0xFFFF);
    }
}

int32_t CBUZZERSTGView::IsSettingChanged() {
    // Asking has a side effect: currentData takes over the controls' state even when the answer is
    // 0.
    GatherControls();
    return std::memcmp(&currentData, &savedData, sizeof(currentData)) != 0 ? 1 : 0;
}

int32_t CBUZZERSTGView::SaveSettings() {
    ReadRadioIndex();
    GatherControls();
    // Stored without printer traffic; the data manager's answer changes
    // nothing of what follows.
    (void)WriteOwnPluginData(&currentData, sizeof(currentData));
    // Done before the message below, because SendMessageW returns only after the main window has
    // handled it; a handler that asks for changes then compares with the record just stored.
    std::memcpy(&savedData, &currentData, sizeof(savedData));
    if (HWND mainWindow = GetMainWindow()) ::SendMessageW(mainWindow, UWM_SETTINGS_SAVED, 0, 0);
    return BuzzerPageResult::kOk;
}
