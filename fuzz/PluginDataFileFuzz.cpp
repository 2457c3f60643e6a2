// The host's plug-in data file (host/hostkit/PluginDataManager.h) from
// arbitrary bytes. The first input byte chooses whether the rest is the whole
// file or the file without its CRC-32, which is then added (so that the
// fuzzer reaches the entries behind the checksum), and whether the bytes go
// through a real file (LoadFromFile, SaveToFile) or straight to Deserialize.
//
// Checked: a refused file leaves the manager as it was, with a sentence that
// says what is wrong; a loaded file keeps the bounds the header states
// (entries, bytes per entry, every entry with its stream, dataSize within the
// stream and never inside a record's header), and saving it gives back the
// same bytes; what is saved loads again to the same file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/hostkit/PluginDataManager.h"
#include "plugin/PluginData.h"
#include "plugin/PluginDataMgr.h"

namespace {

// CRC-32 (reflected, polynomial 0xEDB88320), as the format names it.
uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    const uint8_t mode = in.Byte();
    const bool addCrc = (mode & 1) != 0;
    const bool throughFiles = (mode & 0x0E) == 0x0E;  // one in eight: files are slow
    std::vector<uint8_t> file = in.Rest();
    if (addCrc) {
        const uint32_t crc = Crc32(file);
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    static const std::string path = FuzzScratchFile("plugin_data_file") + ".dat";
    if (throughFiles) WriteFile(path, file);

    PluginDataManager manager;
    manager.AddEntry(0x101, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(kPluginDataHeaderSize, 7));
    manager.AddNullEntry();
    const std::vector<uint8_t> before = manager.Serialize();

    const HostResult loaded = throughFiles ? manager.LoadFromFile(path) : manager.Deserialize(file);
    if (!loaded.Ok()) {
        FUZZ_CHECK(loaded.Error() == HostError::kMalformed || loaded.Error() == HostError::kUnreadable,
                   "a refused data file is malformed or unreadable");
        FUZZ_CHECK(!loaded.Message().empty(), "a refused data file is explained");
        FUZZ_CHECK(manager.Serialize() == before, "a refused data file leaves the manager unchanged");
        return 0;
    }
    FUZZ_CHECK(file.size() <= PluginDataManager::kMaxFileBytes, "a loaded file is within the file size bound");
    FUZZ_CHECK(manager.Count() >= 0 && static_cast<uint32_t>(manager.Count()) <= PluginDataManager::kMaxEntries,
               "a loaded file holds at most kMaxEntries elements");
    for (int32_t i = 0; i < manager.Count(); ++i) {
        PluginDataEntry* entry = manager.Entry(i);
        if (!entry) continue;  // a null element
        MemoryPluginDataStream* stream = manager.Stream(i);
        FUZZ_CHECK(stream != nullptr && entry->stream == stream, "every loaded entry has its stream");
        FUZZ_CHECK(stream->Bytes().size() <= MemoryPluginDataStream::kMaxBytes, "an entry holds at most kMaxBytes");
        FUZZ_CHECK(entry->dataSize <= stream->Bytes().size(), "dataSize lies within the stream's bytes");
        FUZZ_CHECK(entry->dataSize == 0 || entry->dataSize >= kPluginDataHeaderSize,
                   "a record is empty or at least a record's header long");
    }
    FUZZ_CHECK(manager.Serialize() == file, "a loaded file saves to the same bytes");

    if (!throughFiles) return 0;
    static const std::string saved = FuzzScratchFile("plugin_data_file") + "-saved.dat";
    FUZZ_CHECK(manager.SaveToFile(saved).Ok(), "a loaded file can be saved");
    PluginDataManager reloaded;
    FUZZ_CHECK(reloaded.LoadFromFile(saved).Ok(), "what was saved loads");
    FUZZ_CHECK(reloaded.Serialize() == file, "what was saved loads to the same file");
    return 0;
}
