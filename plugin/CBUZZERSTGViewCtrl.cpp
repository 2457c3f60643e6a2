// The buzzer controller's page, engine, default record, reload on show and
// batch-save function codes.
#include "plugin/CBUZZERSTGViewCtrl.h"

#include <memory>

#include "buzzer/BuzzerSettingData.h"
#include "buzzer/CBUZZERSTGView.h"
#include "buzzer/EngineApi.h"
#include "plugin/HostContext.h"
#include "plugin/PluginResults.h"

CBUZZERSTGViewCtrl::CBUZZERSTGViewCtrl() { pluginDataSize = kBuzzerSettingDataSize; }

// Must happen here: once the base destructor runs, virtual calls reach the base CloseEngine, which
// only zeroes the handle and would leave the engine open.
CBUZZERSTGViewCtrl::~CBUZZERSTGViewCtrl() { CloseEngine(&engineHandle); }

int32_t CBUZZERSTGViewCtrl::WriteDefaultPluginData(PluginDataType type) {
    uint8_t record[kBuzzerSettingDataSize] = {};
    // Stamps the size set in the constructor into the header, so that assignment must match the
    // record length passed to SetPluginData.
    FillPluginDataHeader(record);
    if (type != PluginDataTypes::kBuzzerSettings) return PluginResult::kNotFound;
    const int32_t applied = ApplyPluginDataDefaults(record, PluginDataTypes::kBuzzerSettings);
    if (applied != PluginResult::kOk) return applied;
    // Before Initialize there is no host context, hence no data manager to
    // write to.
    if (hostContext == nullptr) return PluginResult::kNotFound;
    return SetPluginData(hostContext->pluginDataMgr, PluginDataTypes::kBuzzerSettings, record, kBuzzerSettingDataSize);
}

int32_t CBUZZERSTGViewCtrl::CallFunction(int32_t code, int32_t argument) {
    switch (code) {
        case FunctionCode::kNoAction6:
        case FunctionCode::kNoAction35:
            return PluginResult::kPageOk;
        case FunctionCode::kOnBatchExport:
        case FunctionCode::kBatchExport:
        case FunctionCode::kBatchImport:
        case FunctionCode::kReload:
        case FunctionCode::kBatchCommit:
            break;
        default:
            return PluginResult::kUnknownFunction;
    }

    // The page codes need the page: before Initialize and after Finalize
    // there is none, and nothing happens.
    auto* page = dynamic_cast<CBUZZERSTGView*>(GetActivePage());
    // Also catches an entry that ForgetPage has set to null, since dynamic_cast of null gives
    // null.
    if (page == nullptr) return PluginResult::kUnknownFunction;
    switch (code) {
        case FunctionCode::kOnBatchExport:
            return page->OnBatchExport(argument);
        case FunctionCode::kBatchExport:
            return page->BatchExport();
        case FunctionCode::kBatchImport:
            return page->BatchImport(argument);
        case FunctionCode::kReload:
            page->LoadSettings();
            return PluginResult::kPageOk;
        // Only kBatchCommit can arrive here; the first switch has returned for every other code
        // not listed above.
        default:
            return page->BatchCommit();
    }
}

void CBUZZERSTGViewCtrl::OnPageShown() {
    if (CCommonFormView* page = GetActivePage()) page->LoadSettings();
}

void CBUZZERSTGViewCtrl::CreatePages() {
    auto page = std::make_unique<CBUZZERSTGView>();
    pages.push_back(page.get());
    // Released only after push_back has succeeded, so a throwing push_back still frees the page.
    page.release();  // the list owns it until its window exists
}

EngineHandle CBUZZERSTGViewCtrl::OpenEngine(PrinterPort* port) { return EngineApi::OpenEngine(port); }

void CBUZZERSTGViewCtrl::CloseEngine(EngineHandle* handle) { EngineApi::CloseEngine(handle); }
