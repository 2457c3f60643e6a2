// The buzzer page's batch save: IBatchSave, the export and restore of the
// eight settings as setting keys in the host's batch-save store, and the read
// of the printer settings into the data manager. The class is declared in
// buzzer/CBUZZERSTGView.h.
//
// All of this runs on the host's user-interface thread, inside the exported
// functions and at the page's destruction; the page takes no lock around the
// store. The store belongs to the host: the page borrows it once and gives it
// back when it is destroyed.

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "batchsave/BatchSaveHost.h"
#include "batchsave/BatchSaveKeys.h"
#include "batchsave/JSONKey.h"
#include "buzzer/BuzzerSettingData.h"
#include "buzzer/CBUZZERSTGView.h"
#include "plugin/HostContext.h"

namespace {

namespace Keys = JSONKey::Setting::Buzzer;

constexpr int32_t kOk = BuzzerPageResult::kOk;
constexpr int32_t kNoStore = BuzzerPageResult::kNoBatchStore;
constexpr int32_t kOutOfMemory = -10;

// The page borrows the store for writing keys and reading them back.
constexpr int32_t kStoreMode = 1;
constexpr int32_t kReadMode = 0;
constexpr int32_t kWriteMode = 1;

// The longest value name is 14 bytes. A value that needs more than this
// cannot name a code, so it is not read at all, and a bogus size from the
// host never turns into a huge allocation inside an export.
constexpr uint32_t kMaxValueBytes = 256;

// The eight keys in their fixed order, with the field each stands for.
struct SettingKey {
    const JSONKey::ISetting& key;
    uint16_t BuzzerSettingData::*field;
};

const Keys::Select kSelect;
const Keys::ErrorCount kErrorCount;
const Keys::AutoCutPattern kAutoCutPattern;
const Keys::AutoCutCount kAutoCutCount;
const Keys::PulseCommand1Pattern kPulse1Pattern;
const Keys::PulseCommand1Count kPulse1Count;
const Keys::PulseCommand2Pattern kPulse2Pattern;
const Keys::PulseCommand2Count kPulse2Count;

const SettingKey kSettingKeys[] = {
    {kSelect, &BuzzerSettingData::buzzerSelect},           {kErrorCount, &BuzzerSettingData::errorCount},
    {kAutoCutPattern, &BuzzerSettingData::autoCutPattern}, {kAutoCutCount, &BuzzerSettingData::autoCutCount},
    {kPulse1Pattern, &BuzzerSettingData::pulse1Pattern},   {kPulse1Count, &BuzzerSettingData::pulse1Count},
    {kPulse2Pattern, &BuzzerSettingData::pulse2Pattern},   {kPulse2Count, &BuzzerSettingData::pulse2Count},
};

// The value name of buzzerSelect 0; with it the export writes no other key.
constexpr std::string_view kSelectNone = BuzzerBatchKeys::kSelectStandsAlone;

uint32_t Length(const std::string& text) { return static_cast<uint32_t>(text.size()); }

// Borrows the host's store the first time a batch operation finds a manager.
// Only a loan the host confirms with 1 is kept: a pointer that comes with a
// failure is not the host's promise of a store, and it is not given back.
void ObtainBatchStore(CBUZZERSTGView& page) {
    if (page.hostContext == nullptr || page.hostContext->batchSaveMgr == nullptr || page.batchSaveStore != nullptr)
        return;
    BatchSaveStore* store = nullptr;
    if (page.hostContext->batchSaveMgr->AcquireStore(kStoreMode, &store) == kOk) page.batchSaveStore = store;
}

}  // namespace

int32_t CBUZZERSTGView::ReadSettingValue(BatchSaveData* data, const std::string& key, std::string& value) {
    value.clear();
    if (data == nullptr) return kNoStore;
    uint32_t requiredSize = 0;
    int32_t result = data->GetValue(key.data(), Length(key), nullptr, 0, &requiredSize);
    if (result != kBatchSaveBufferTooSmall) return result;  // 1 here leaves the value empty
    // A size of 0 cannot hold even the zero byte: the key takes its default.
    if (requiredSize == 0) return kBatchSaveBufferTooSmall;
    // Such a text can equal no value name, so the field becomes 0 as a full
    // read would give; nothing is allocated for it.
    if (requiredSize > kMaxValueBytes) return kOk;
    const uint32_t bufferSize = requiredSize;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferSize]());
    if (!buffer) return kOutOfMemory;
    result = data->GetValue(key.data(), Length(key), buffer.get(), bufferSize, &requiredSize);
    if (result == kOk) value.assign(buffer.get(), ::strnlen(buffer.get(), bufferSize));
    return result;
}

int32_t CBUZZERSTGView::WriteSettingValue(const std::string& value, BatchSaveStore* store, int32_t mode,
                                          const std::string& key) {
    if (store == nullptr) return kNoStore;
    BatchSaveData* data = nullptr;
    const int32_t opened = store->OpenData(mode, &data);
    if (opened != kOk) return opened;
    if (data == nullptr) return kNoStore;
    if (data->SetValue(key.data(), Length(key), value.data(), Length(value)) == kOk) return kOk;
    return data->AddValue(key.data(), Length(key), value.data(), Length(value));
}

int32_t CBUZZERSTGView::RestoreSettingKeys() {
    try {
        int32_t lookup = kNoStore;
        int32_t selectLookup = kNoStore;
        std::string selectText;
        for (const SettingKey& setting : kSettingKeys) {
            const std::string keyPath = setting.key.GetKey();
            std::string value;
            if (batchSaveStore == nullptr) {
                lookup = kNoStore;
            } else {
                BatchSaveData* data = nullptr;
                lookup = batchSaveStore->OpenData(kReadMode, &data);
                if (lookup == kOk) lookup = ReadSettingValue(data, keyPath, value);
            }
            if (lookup != kOk) value = setting.key.GetDefaultValueName();
            currentData.*setting.field = static_cast<uint16_t>(setting.key.ToValueCode(value));
            if (&setting.key == &kSelect) {
                selectLookup = lookup;
                selectText = value;
            }
        }
        // The export writes only Select when no buzzer sounds; that document
        // is complete, and reading it back must count as found.
        if (selectLookup == kOk && selectText == kSelectNone) return kOk;
        return lookup;
    } catch (const std::exception&) {
        return kOutOfMemory;
    }
}

int32_t CBUZZERSTGView::StoreSettingKeys(int32_t mode) {
    try {
        for (const SettingKey& setting : kSettingKeys) {
            const uint32_t code = currentData.*setting.field;  // widened without sign
            // A failed write does not stop the ones after it.
            WriteSettingValue(setting.key.ToValueName(static_cast<int32_t>(code)), batchSaveStore, mode,
                              setting.key.GetKey());
            if (&setting.key == &kSelect && currentData.buzzerSelect == BuzzerSelect::kNone) break;
        }
    } catch (const std::exception&) {
        // The keys written so far stay; the export reports success as the
        // host expects of it.
    }
    return kOk;
}

int32_t CBUZZERSTGView::BatchExport() {
    ObtainBatchStore(*this);
    // The whole record, so that a page never shown exports what the data
    // manager holds rather than its zeroed fields.
    ReadOwnPluginData(&currentData, kBuzzerSettingDataSize);
    return StoreSettingKeys(kWriteMode);
}

int32_t CBUZZERSTGView::OnBatchExport(int32_t unused) { return BatchExport(); }

int32_t CBUZZERSTGView::BatchCommit() {
    if (IsSettingChanged() != 0) return SaveSettings();
    return kOk;
}

int32_t CBUZZERSTGView::BatchImport(int32_t unused) {
    // An import before any export or read still reads the host's store,
    // rather than taking every default and letting the next commit store
    // them over the user's settings.
    ObtainBatchStore(*this);
    RestoreSettingKeys();  // keys not found took their defaults; the import succeeds regardless
    return kOk;
}

int32_t CBUZZERSTGView::ReadPrinterSettings() {
    ObtainBatchStore(*this);
    // Start from the stored record, so that its header and further words are
    // written back as they are, also by a page that was never shown.
    ReadOwnPluginData(&currentData, kBuzzerSettingDataSize);  // no entry: the record stays
    const int32_t restored = RestoreSettingKeys();
    if (restored == kOk) WriteOwnPluginData(&currentData, kBuzzerSettingDataSize);
    return restored;
}

void CBUZZERSTGView::ReleaseBatchStore() {
    if (hostContext != nullptr && hostContext->batchSaveMgr != nullptr && batchSaveStore != nullptr)
        hostContext->batchSaveMgr->ReleaseStore(kStoreMode);
    batchSaveStore = nullptr;
}
