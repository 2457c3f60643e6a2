// batchsave-import-probe DOCUMENT.json: a second host process for the batch
// round trip. It loads the plug-in into a fresh reference host whose
// batch-save store holds the document read from the file, imports it into
// the page (FORMVIEWDLL_CallFunction 48), then reads the printer settings
// into the data manager (FORMVIEWDLL_ReadPrinterSettings), and prints
//   import RESULT F1 .. F8   the page's eight fields after the import
//   read RESULT F1 .. F8     the data manager's record after the read
// Exit status 0 when it got that far, 2 with a message on standard error
// when the document or the plug-in could not be loaded.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/hostkit/BatchSaveJsonMgr.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "platform/platform.h"
#include "plugin/PluginData.h"
#include "tests/batchsave/BatchSaveTestRecords.h"
#include "tests/batchsave/PageRecord.h"

namespace {

void Print(const char* label, int32_t result, const BatchSaveTest::Fields& fields) {
    std::printf("%s %d", label, result);
    for (const uint16_t field : fields) std::printf(" %u", static_cast<unsigned>(field));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DOCUMENT.json\n", argv[0]);
        return 2;
    }
    platform::UseVirtualClock();
    HostOptions options;
    options.withBatchSave = true;
    Host host(options);
    if (host.Plugin() == nullptr) {
        std::fprintf(stderr, "the plug-in module did not load\n");
        return 2;
    }
    auto* manager = host.JsonBatchSave();
    HostResult loaded = manager ? manager->Document().LoadFile(argv[1])
                                : HostResult::Failure(HostError::kNotStarted, "no batch-save manager");
    if (!loaded) {
        std::fprintf(stderr, "%s\n", loaded.Message().c_str());
        return 2;
    }
    if (host.Initialize() != 0) {
        std::fprintf(stderr, "FORMVIEWDLL_Initialize failed\n");
        return 2;
    }
    const PluginExportTable& exports = host.Plugin()->Exports();
    const int32_t imported = exports.CallFunction(48, 0);
    Print("import", imported, BatchSaveTest::FieldsOf(BatchSaveTest::CurrentRecordOf(exports.GetActiveView())));

    const int32_t read = exports.ReadPrinterSettings();
    BuzzerSettingData stored{};
    const std::vector<uint8_t> bytes = host.DataManager().Data(PluginDataTypes::kBuzzerSettings);
    std::memcpy(&stored, bytes.data(), std::min(bytes.size(), sizeof stored));
    Print("read", read, BatchSaveTest::FieldsOf(stored));
    std::fflush(stdout);
    return 0;
}
