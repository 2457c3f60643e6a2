// The host's pieces that stand behind the plug-in's data records: the context
// builder and the data manager with its memory streams and data file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/hostkit/HostContextBuilder.h"
#include "host/hostkit/PluginDataManager.h"
#include "plugin/HostContext.h"
#include "plugin/HostText.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Copies the bytes out with memcpy instead of dereferencing a cast pointer, so neither the
// alignment of the offset nor the aliasing rules matter. The offset counts bytes from the start of
// the context, and the caller must pick a T of the field's width.
template <typename T>
T ReadAt(const HostContext& context, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&context) + offset, sizeof value);
    return value;
}

// The names of the files in a folder.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened comes back as
// an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Every option lands at its documented offset; the rest of the record is zero.
TEST(HostContextBuilder, FieldsAtTheirOffsets) {
    // Four separate locals lend the options four different addresses. They are not real ports,
    // managers or locks; the test only compares the addresses found in the context with these.
    int portObject = 0, managerObject = 0, lockObject = 0, batchObject = 0;
    HostContextOptions options;
    options.languageId = 0x0411;
    options.languageDir = u"/opt/lang";
    options.interfaceKind = 4;
    options.interfaceName = u"Wi-Fi";
    options.modeWord = 4;
    options.portFlagA = 1;
    options.portFlagB = 3;
    options.printerPort = reinterpret_cast<PrinterPort*>(&portObject);
    options.pluginDataMgr = reinterpret_cast<PluginDataMgr*>(&managerObject);
    options.printerLock = reinterpret_cast<CRITICAL_SECTION*>(&lockObject);
    options.batchSaveMgr = reinterpret_cast<BatchSaveMgr*>(&batchObject);
    std::unique_ptr<HostContext> context;
    HostResult built = HostContextBuilder::Build(options, context);
    // Build hands the context out through the unique_ptr. The assertion has to stop the test here,
    // because the reads below dereference it.
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(built) << built;
    EXPECT_EQ(built.Message(), "");

    EXPECT_EQ(ReadAt<uint32_t>(*context, 0x0000), 0x0411u);
    EXPECT_EQ(ReadHostText(context.get(), HostTextField::LanguageCode), u"0411");
    EXPECT_EQ(ReadAt<int32_t>(*context, 0x020C), 4);
    // The two port flags do not sit side by side: portFlagA's 1 is expected here and portFlagB's 3
    // at 0x1890.
    EXPECT_EQ(ReadAt<int32_t>(*context, 0x0628), 1);
    EXPECT_EQ(ReadHostText(context.get(), HostTextField::InterfaceName), u"Wi-Fi");
    EXPECT_EQ(ReadAt<int32_t>(*context, 0x1890), 3);
    EXPECT_EQ(ReadAt<int32_t>(*context, 0x1894), 4);
    // The data manager's pointer follows the printer port's directly, so its offset depends on the
    // pointer size: 0x2310 with 8-byte pointers, 0x230C with 4-byte ones.
    const size_t pointer = sizeof(void*);
    EXPECT_EQ(ReadAt<void*>(*context, 0x2308), &portObject);
    EXPECT_EQ(ReadAt<void*>(*context, 0x2308 + pointer), &managerObject);
    EXPECT_EQ(ReadHostText(context.get(), HostTextField::LanguageDir), u"/opt/lang");
    EXPECT_EQ(ReadAt<void*>(*context, 0x2F40), &lockObject);
    EXPECT_EQ(ReadAt<void*>(*context, 0x2FB8), &batchObject);

    // Nothing else was written: the device block, for one, is all zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(context.get());
    // Covers the 1048 bytes between the end of the 32-bit field at 0x020C and the flag at 0x0628.
    // ASSERT stops at the first stray byte instead of reporting each one.
    for (size_t i = 0x0210; i < 0x0628; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

// The language code follows the identifier unless given; a text that does
// not fit its field is refused with the field's name.
TEST(HostContextBuilder, LanguageCodeAndTooLongTexts) {
    // The code is upper-case hexadecimal padded to at least four digits: 0x7 gives 0007. Four is a
    // minimum and not a cut, so 0x10409 keeps its five digits.
    static const struct {
        uint32_t id;
        const char16_t* code;
    } codes[] = {{0x0409, u"0409"}, {0x0C0A, u"0C0A"}, {0x7, u"0007"}, {0x10409, u"10409"}};
    for (const auto& c : codes) EXPECT_EQ(HostContextBuilder::LanguageCodeOf(c.id), c.code);

    // The identifier alone would give 0407; the code set explicitly must win over it.
    HostContextOptions given;
    given.languageId = 0x0407;
    given.languageCode = u"de";
    std::unique_ptr<HostContext> context;
    EXPECT_TRUE(HostContextBuilder::Build(given, context));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ReadHostText(context.get(), HostTextField::LanguageCode), u"de");

    HostContextOptions longDir;
    // The limit includes the terminating null. A text of exactly kLanguageDirChars characters
    // leaves no room for it and is refused, while the one shorter by a single character below
    // still fits.
    longDir.languageDir = std::u16string(kLanguageDirChars, u'd');
    std::unique_ptr<HostContext> refused;
    HostResult built = HostContextBuilder::Build(longDir, refused);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(built.Message().find("language directory"), std::string::npos) << built;

    HostContextOptions fits;
    fits.languageDir = std::u16string(kLanguageDirChars - 1, u'd');
    std::unique_ptr<HostContext> fitting;
    EXPECT_TRUE(HostContextBuilder::Build(fits, fitting));
    EXPECT_NE(fitting, nullptr);

    HostContextOptions longName;
    longName.interfaceName = std::u16string(kInterfaceNameChars + 5, u'n');
    // A refused build leaves the caller's pointer null, and the message names the field that was
    // too long, so the two refusals can be told apart.
    built = HostContextBuilder::Build(longName, refused);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(built.Message().find("interface name"), std::string::npos) << built;
}

// The stream behaves as a file: seeks from each origin, reads stop at the end,
// writes past the end grow it.
TEST(MemoryPluginDataStream, SeekReadWrite) {
    MemoryPluginDataStream stream({1, 2, 3, 4});
    uint8_t buffer[8] = {};
    // Asking for 8 bytes of a 4-byte stream still answers 0. The short read shows only in the
    // position, which stops at 4, and in the rest of the buffer, which keeps its zeros.
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    EXPECT_EQ(stream.Position(), 4u);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(buffer[4], 0);
    // Origin 2 counts from the end: 4 - 2 puts the position at 2. The three bytes written next
    // overwrite indexes 2 and 3 and add index 4, so the stream grows to five bytes.
    EXPECT_EQ(stream.Seek(-2, 2), 0);
    const uint8_t more[] = {9, 9, 9};
    EXPECT_EQ(stream.Write(more, 3), 0);
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{1, 2, 9, 9, 9}));
    // Origin 0 counts from the start and origin 1 from the current place, so these two seeks go to
    // 1 and then to 2.
    EXPECT_EQ(stream.Seek(1, 0), 0);
    EXPECT_EQ(stream.Seek(1, 1), 0);
    EXPECT_EQ(stream.Position(), 2u);
    // 2 - 3 would lie before the start, and 7 is no known origin. Both seeks answer -1 and leave
    // the position at 2.
    EXPECT_EQ(stream.Seek(-3, 1), -1);
    EXPECT_EQ(stream.Seek(0, 7), -1);
    EXPECT_EQ(stream.Position(), 2u);
    // The counter includes refused seeks: three that moved the position and two that did not.
    EXPECT_EQ(stream.SeekCount(), 5u);
    EXPECT_EQ(stream.ReadCount(), 1u);
    EXPECT_EQ(stream.WriteCount(), 1u);
}

// The data file keeps every entry as it was: types, host words, sizes,
// stream bytes, empty streams and null elements.
TEST(PluginDataFile, RoundTripKeepsEveryEntry) {
    const testsupport::TempFolder dir{"plugin-data"};
    const fs::path file = dir.Path() / "buzzer.dat";
    PluginDataManager saved;
    saved.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(64, 0xAB));
    saved.AddNullEntry();
    const int32_t empty = saved.AddEntry(0x10003, PluginDataManager::StreamKind::Memory);
    saved.Entry(empty)->hostWords[0] = 7;
    saved.Entry(empty)->hostWords[1] = 8;
    std::vector<uint8_t> longer(40);
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<uint8_t>(i + 1);
    const int32_t shortened = saved.AddEntry(0x10004, PluginDataManager::StreamKind::Memory, longer);
    saved.Entry(shortened)->dataSize = 34;
    ASSERT_TRUE(saved.SaveToFile(file)) << saved.SaveToFile(file).Message();
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"buzzer.dat"});  // no temporary file left

    PluginDataManager loaded;
    loaded.AddEntry(0x99999);  // replaced by the file's entries
    const auto status = loaded.LoadFromFile(file);
    ASSERT_TRUE(status) << status.Message();
    ASSERT_EQ(loaded.Count(), 4);
    EXPECT_EQ(loaded.Data(0x1000A), std::vector<uint8_t>(64, 0xAB));
    EXPECT_EQ(loaded.Entry(1), nullptr);
    ASSERT_NE(loaded.Entry(2), nullptr);
    ASSERT_NE(loaded.Entry(2)->stream, nullptr);
    EXPECT_EQ(loaded.Entry(2)->hostWords[0], 7u);
    EXPECT_EQ(loaded.Entry(2)->hostWords[1], 8u);
    EXPECT_EQ(loaded.Entry(2)->dataSize, 0u);
    EXPECT_TRUE(loaded.Stream(2)->Bytes().empty());
    EXPECT_EQ(loaded.Data(0x10004), std::vector<uint8_t>(longer.begin(), longer.begin() + 34));
    EXPECT_EQ(loaded.Stream(3)->Bytes(), longer);
    EXPECT_EQ(loaded.Mgr()->count, 4);
    EXPECT_EQ(loaded.Mgr()->entries[0], loaded.Entry(0));

    // Saving again over the file replaces it whole.
    loaded.Clear();
    loaded.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(48, 5));
    ASSERT_TRUE(loaded.SaveToFile(file));
    PluginDataManager again;
    ASSERT_TRUE(again.LoadFromFile(file));
    EXPECT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Data(0x1000A), std::vector<uint8_t>(48, 5));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"buzzer.dat"});
}

// A damaged or foreign file is refused with a message, and the manager keeps
// its entries.
TEST(PluginDataFile, MalformedFilesAreRefused) {
    const testsupport::TempFolder dir{"plugin-data"};
    const fs::path file = dir.Path() / "buzzer.dat";
    PluginDataManager source;
    source.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(64, 0x11));
    const std::vector<uint8_t> good = source.Serialize();

    auto withCrc = [](std::vector<uint8_t> body) {
        // Re-seal a changed body so only the change itself is wrong.
        body.erase(body.end() - 4, body.end());
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t b : body) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i) body.push_back(uint8_t(crc >> (8 * i)));
        return body;
    };

    std::vector<uint8_t> flipped = good;
    flipped[30] ^= 0x01;
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<uint8_t> newerVersion = good;
    newerVersion[4] = 2;
    std::vector<uint8_t> countLie = good;
    countLie[8] = 200;
    std::vector<uint8_t> badKind = good;
    badKind[12] = 9;
    std::vector<uint8_t> claimsMore = good;
    claimsMore[26] = 0x01;  // dataSize 64 -> 320 with 64 bytes held
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end() - 4, 0x00);

    static const char* const names[] = {"empty",     "cut short",    "flipped byte", "bad magic", "version 2",
                                        "count lie", "unknown kind", "claims more",  "trailing"};
    const std::vector<uint8_t> files[] = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 20),
        flipped,
        badMagic,
        withCrc(newerVersion),
        withCrc(countLie),
        withCrc(badKind),
        withCrc(claimsMore),
        withCrc(trailing),
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        SCOPED_TRACE(names[i]);
        WriteFile(file, files[i]);
        PluginDataManager manager;
        manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, {42});
        const auto status = manager.LoadFromFile(file);
        EXPECT_EQ(status.Error(), HostError::kMalformed);
        EXPECT_FALSE(status.Message().empty());
        EXPECT_NE(status.Message().find(file.string()), std::string::npos) << status.Message();
        EXPECT_EQ(manager.Count(), 1);
        EXPECT_EQ(manager.Data(0x1000A), std::vector<uint8_t>{42});
        // The file is never touched by a refused load.
        EXPECT_EQ(ReadFile(file), files[i]);
    }
}

// A missing file and an unwritable place are reported, not papered over.
TEST(PluginDataFile, MissingFileAndUnwritablePlace) {
    const testsupport::TempFolder dir{"plugin-data"};
    PluginDataManager manager;
    manager.AddEntry(0x1000A);
    const auto missing = manager.LoadFromFile(dir.Path() / "none.dat");
    EXPECT_EQ(missing.Error(), HostError::kNotFound);
    EXPECT_EQ(manager.Count(), 1);

    const auto unwritable = manager.SaveToFile(dir.Path() / "no-such-dir" / "buzzer.dat");
    EXPECT_EQ(unwritable.Error(), HostError::kUnwritable);
    EXPECT_FALSE(unwritable.Message().empty());
    EXPECT_FALSE(fs::exists(dir.Path() / "no-such-dir"));
}

namespace {

// Builds data files by hand, for the ones the manager would never write.
class DataFileBuilder {
public:
    // Writes the 12-byte file header: tag, version 1 and the count. The count is taken as given
    // and not compared with the entries added later, so a caller must keep the two in step unless
    // the mismatch is the point of the test.
    explicit DataFileBuilder(uint32_t count) {
        bytes = {'L', 'K', 'P', 'D'};
        Put(1);
        Put(count);
    }
    // A null element is its kind byte alone. Like the other adders it returns the builder, so
    // calls can be chained on a temporary within one expression.
    DataFileBuilder& Null() {
        bytes.push_back(0);
        return *this;
    }
    // Kind 1 has no length field and no bytes after the data size, 17 bytes in all. Both host
    // words are written as zero.
    DataFileBuilder& WithoutStream(uint32_t type, uint32_t dataSize) {
        bytes.push_back(1);
        for (uint32_t v : {type, 0u, 0u, dataSize}) Put(v);
        return *this;
    }
    // The data size and the stream length are separate numbers: dataSize is how much of the stream
    // counts as the record, while the length is taken from the data itself.
    DataFileBuilder& WithStream(uint32_t type, uint32_t dataSize, const std::vector<uint8_t>& data) {
        return WithStreamClaiming(type, dataSize, static_cast<uint32_t>(data.size()), data);
    }
    // Writes the claimed length without comparing it with the data, which lets a test promise more
    // bytes than follow. With an honest length the entry takes 21 bytes plus the data.
    DataFileBuilder& WithStreamClaiming(uint32_t type, uint32_t dataSize, uint32_t byteCount,
                                        const std::vector<uint8_t>& data) {
        bytes.push_back(2);
        for (uint32_t v : {type, 0u, 0u, dataSize, byteCount}) Put(v);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    // Works on a copy, so the builder stays unsealed and could take further entries. The checksum
    // covers everything before it, header included.
    std::vector<uint8_t> Sealed() const {
        std::vector<uint8_t> out = bytes;
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t b : out) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(crc >> (8 * i)));
        return out;
    }

private:
    // Shifts the bytes out lowest first, so the result does not depend on the byte order of the
    // machine: 0x1000A becomes 0A 00 01 00.
    void Put(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes;
};

// Loads `file` into a manager that holds one entry, expects the refusal and
// that the manager kept its entry.
void ExpectRefused(const fs::path& file, HostError error, const std::string& messagePart) {
    // The entry already present must survive with its bytes unchanged, which shows that a load
    // replaces nothing until the whole file has been accepted. The checks are EXPECTs, so a
    // caller's loop goes on to its next case.
    PluginDataManager manager;
    manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(64, 42));
    const auto status = manager.LoadFromFile(file);
    EXPECT_EQ(status.Error(), error) << status;
    EXPECT_NE(status.Message().find(messagePart), std::string::npos) << status;
    EXPECT_NE(status.Message().find(file.string()), std::string::npos) << status;
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.Data(0x1000A), std::vector<uint8_t>(64, 42));
}

}  // namespace

// An entry without a stream could never take the plug-in's record, and a
// record shorter than a record's header would be written back whole over a
// zeroed header: both are refused when the file is read, and the manager
// never writes such a file.
TEST(PluginDataFile, EntriesThatCannotHoldTheirRecordAreRefused) {
    const testsupport::TempFolder dir{"plugin-data"};
    const fs::path file = dir.Path() / "buzzer.dat";
    const std::vector<uint8_t> record(64, 0x5A);
    static const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* messagePart;  // null: loads
    } cases[] = {
        {"without a stream", DataFileBuilder(1).WithoutStream(0x1000A, 64).Sealed(),
         "entry 0 (byte 12): an entry of type 0x0001000A without a stream"},
        {"without a stream, after others",
         DataFileBuilder(3).WithStream(0x10003, 64, record).Null().WithoutStream(0x1000A, 0).Sealed(), "entry 2"},
        {"3 bytes", DataFileBuilder(1).WithStream(0x1000A, 3, {1, 2, 3}).Sealed(),
         "a record of 3 bytes, shorter than the 32 bytes of a record's header"},
        {"31 of 64 bytes", DataFileBuilder(1).WithStream(0x1000A, 31, record).Sealed(), "a record of 31 bytes"},
        {"empty", DataFileBuilder(1).WithStream(0x1000A, 0, {}).Sealed(), nullptr},
        {"a bare header", DataFileBuilder(1).WithStream(0x1000A, 32, std::vector<uint8_t>(32, 1)).Sealed(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, c.bytes);
        if (c.messagePart != nullptr) {
            ExpectRefused(file, HostError::kMalformed, c.messagePart);
            EXPECT_EQ(ReadFile(file), c.bytes);
        } else {
            PluginDataManager manager;
            const auto status = manager.LoadFromFile(file);
            EXPECT_TRUE(status) << status;
        }
    }

    // Saving such an entry is refused and leaves the file as it was.
    PluginDataManager good;
    good.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, record);
    ASSERT_TRUE(good.SaveToFile(file));
    const std::vector<uint8_t> before = ReadFile(file);
    PluginDataManager bare;
    bare.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, record);
    bare.AddEntry(0x10003, PluginDataManager::StreamKind::None);
    const auto refused = bare.SaveToFile(file);
    EXPECT_EQ(refused.Error(), HostError::kUnwritable);
    EXPECT_NE(refused.Message().find("entry 1 (type 0x00010003) has no stream"), std::string::npos) << refused;
    EXPECT_EQ(ReadFile(file), before);
    PluginDataManager cut;
    cut.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, {1, 2, 3});
    const auto cutRefused = cut.SaveToFile(file);
    EXPECT_EQ(cutRefused.Error(), HostError::kUnwritable);
    EXPECT_NE(cutRefused.Message().find("a record of 3 bytes"), std::string::npos) << cutRefused;
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"buzzer.dat"});
}

// What a file claims is bounded by what it holds and by maxima no real data
// file approaches; each refusal comes before anything of its size is made,
// and quickly.
TEST(PluginDataFile, ClaimsAreBoundedByTheFileAndByMaxima) {
    const testsupport::TempFolder dir{"plugin-data"};
    const fs::path file = dir.Path() / "buzzer.dat";
    const uint32_t kMaxEntries = PluginDataManager::kMaxEntries;
    const uint64_t kMaxBytes = MemoryPluginDataStream::kMaxBytes;

    DataFileBuilder manyNulls(kMaxEntries + 1);
    for (uint32_t i = 0; i <= kMaxEntries; ++i) manyNulls.Null();
    DataFileBuilder mostNulls(kMaxEntries);
    for (uint32_t i = 0; i < kMaxEntries; ++i) mostNulls.Null();
    static const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        HostError error;
        std::string messagePart;  // empty: loads
    } cases[] = {
        {"too many entries", manyNulls.Sealed(), HostError::kMalformed,
         "claims 1025 entries, more than the 1024 a data file may hold"},
        {"as many entries as may be", mostNulls.Sealed(), HostError::kNone, ""},
        {"an entry too large", DataFileBuilder(1).WithStream(0x1000A, 64, std::vector<uint8_t>(kMaxBytes + 1)).Sealed(),
         HostError::kMalformed, "holds 1048577 bytes, more than the 1048576 an entry may hold"},
        {"an entry as large as may be",
         DataFileBuilder(1).WithStream(0x1000A, 64, std::vector<uint8_t>(kMaxBytes)).Sealed(), HostError::kNone, ""},
        {"bytes claimed, not held", DataFileBuilder(1).WithStreamClaiming(0x1000A, 64, 0xFFFFFFF0u, {1}).Sealed(),
         HostError::kMalformed, "the file ends early"},
        {"60 MB of empty entries", std::vector<uint8_t>(60u << 20, 0), HostError::kUnreadable,
         "larger than " + std::to_string(PluginDataManager::kMaxFileBytes) + " bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, c.bytes);
        const auto start = std::chrono::steady_clock::now();
        if (c.messagePart.empty()) {
            PluginDataManager manager;
            const auto status = manager.LoadFromFile(file);
            EXPECT_TRUE(status) << status;
        } else {
            ExpectRefused(file, c.error, c.messagePart);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

// Seeks compute their place without overflowing, whatever the offset; a
// write that would take the stream past what an entry may hold, however far
// the seek went, answers -1 and leaves the bytes as they were.
TEST(MemoryPluginDataStream, FarSeeksAndWritesAnswerMinusOne) {
    const uint64_t kMaxBytes = MemoryPluginDataStream::kMaxBytes;
    const int64_t kFar = std::numeric_limits<int64_t>::max();
    const int64_t kBack = std::numeric_limits<int64_t>::min();
    // A seek past the end is allowed as long as the place fits a signed 64-bit number. From 5,
    // kFar overflows and is refused; from kFar, kBack would give -1 and is refused, while -kFar
    // gives exactly 0. From the end of 3 bytes, kFar - 3 just fits and kFar - 2 does not. A
    // refused seek keeps the old position.
    static const struct {
        uint64_t start;
        int64_t offset;
        uint32_t origin;
        int32_t result;
        uint64_t position;  // after the seek
    } seeks[] = {
        {0, kFar, 0, 0, static_cast<uint64_t>(kFar)},
        {5, kFar, 1, -1, 5},
        {static_cast<uint64_t>(kFar), 1, 1, -1, static_cast<uint64_t>(kFar)},
        {static_cast<uint64_t>(kFar), kBack, 1, -1, static_cast<uint64_t>(kFar)},
        {static_cast<uint64_t>(kFar), -kFar, 1, 0, 0},
        {0, kFar - 3, 2, 0, static_cast<uint64_t>(kFar)},  // from the end of 3 bytes
        {0, kFar - 2, 2, -1, 0},
        {0, kBack, 2, -1, 0},
        {2, -3, 2, 0, 0},
        {2, -4, 2, -1, 2},
        {0, -1, 0, -1, 0},
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(std::to_string(s.start) + " " + std::to_string(s.offset) + " from " + std::to_string(s.origin));
        MemoryPluginDataStream stream({1, 2, 3});
        ASSERT_EQ(stream.Seek(static_cast<int64_t>(s.start), 0), 0);
        EXPECT_EQ(stream.Seek(s.offset, s.origin), s.result);
        EXPECT_EQ(stream.Position(), s.position);
    }

    // The limit applies to the end of the write, position plus count. From kMaxBytes - 1 one byte
    // ends exactly on the limit and passes, two go over it.
    static const struct {
        int64_t seekTo;
        uint32_t count;
        int32_t result;
    } writes[] = {
        {kFar, 1, -1},
        {static_cast<int64_t>(kMaxBytes), 1, -1},
        {static_cast<int64_t>(kMaxBytes) - 1, 2, -1},
        {0, std::numeric_limits<uint32_t>::max(), -1},
        {static_cast<int64_t>(kMaxBytes) - 1, 1, 0},
        {static_cast<int64_t>(kMaxBytes), 0, 0},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(std::to_string(w.seekTo) + " + " + std::to_string(w.count));
        MemoryPluginDataStream stream({1, 2, 3});
        ASSERT_EQ(stream.Seek(w.seekTo, 0), 0);
        // The buffer holds at most 16 bytes even when the count is the largest 32-bit number. That
        // works only because an oversized write must be refused before it touches the source.
        std::vector<uint8_t> data(std::min<uint32_t>(w.count, 16), 9);
        // The count is what is asked; a refused write reads none of it.
        EXPECT_EQ(stream.Write(data.data(), w.count > 16 ? w.count : static_cast<uint32_t>(data.size())), w.result);
        if (w.result == 0) {
            // The stream reaches to the end of the write, gap included. This holds even for the
            // zero-byte write at kMaxBytes, which is expected to extend the 3 bytes to 1048576.
            EXPECT_EQ(stream.Bytes().size(), std::max<uint64_t>(3, static_cast<uint64_t>(w.seekTo) + w.count));
        } else {
            EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{1, 2, 3}));
            EXPECT_EQ(stream.Position(), static_cast<uint64_t>(w.seekTo));
        }
    }
}

// Bytes that load are the bytes the manager writes back, exactly; bytes that
// do not load leave the manager as it was.
TEST(PluginDataFile, WhatLoadsIsWhatIsWrittenBack) {
    const std::vector<uint8_t> record(64, 0x33);
    // The samples cover no entries at all, a null element between two streams of which one is
    // empty, and a record of 40 bytes in a stream of 48, where both lengths have to survive.
    const std::vector<std::vector<uint8_t>> loadable = {
        DataFileBuilder(0).Sealed(),
        DataFileBuilder(3).WithStream(0x1000A, 64, record).Null().WithStream(0x10003, 0, {}).Sealed(),
        DataFileBuilder(1).WithStream(0x10004, 40, std::vector<uint8_t>(48, 1)).Sealed(),
    };
    for (const std::vector<uint8_t>& bytes : loadable) {
        PluginDataManager manager;
        const auto status = manager.Deserialize(bytes);
        ASSERT_TRUE(status) << status;
        // Comparing whole files checks order, host words, both lengths and the checksum at once.
        EXPECT_EQ(manager.Serialize(), bytes);
    }
    PluginDataManager kept;
    kept.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, record);
    const std::vector<uint8_t> before = kept.Serialize();
    // The file is well formed and correctly sealed, but its 5-byte record is shorter than a
    // header. Comparing the serialised form before and after shows that the refusal changed
    // nothing that would be saved.
    EXPECT_EQ(kept.Deserialize(DataFileBuilder(1).WithStream(0x1000A, 5, {1, 2, 3, 4, 5}).Sealed()).Error(),
              HostError::kMalformed);
    EXPECT_EQ(kept.Serialize(), before);
}

// Saving refuses what loading would refuse: more entries, or more bytes in
// all, than a data file may take. The refusal comes before anything is
// replaced; a store at the limits saves and loads back.
TEST(PluginDataFile, SavingKeepsToTheLimitsOfLoading) {
    const testsupport::TempFolder dir{"plugin-data"};
    const fs::path file = dir.Path() / "buzzer.dat";
    const std::vector<uint8_t> record(64, 0x5A);
    const uint64_t kEntryBytes = MemoryPluginDataStream::kMaxBytes;
    // A file's fixed part (signature, version, count, checksum) and what each
    // entry with a stream adds before its bytes.
    const uint64_t kFixed = 16, kPerEntry = 21;
    // Fifteen full entries and one that fills the file up to `room` bytes
    // below the limit.
    auto nearlyFull = [&](PluginDataManager& manager, uint64_t room) {
        for (int i = 0; i < 15; ++i)
            manager.AddEntry(0x10100 + i, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(kEntryBytes, 7));
        const uint64_t used = kFixed + 16 * kPerEntry + 15 * kEntryBytes + room;
        manager.AddEntry(0x10200, PluginDataManager::StreamKind::Memory,
                         std::vector<uint8_t>(PluginDataManager::kMaxFileBytes - used, 8));
    };
    struct Case {
        const char* name;
        std::function<void(PluginDataManager&)> fill;
        std::string refusal;  // empty: saves
    };
    const Case cases[] = {
        {"17 entries of 1 MiB",
         [&](PluginDataManager& m) {
             for (int i = 0; i < 17; ++i)
                 m.AddEntry(0x10100 + i, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(kEntryBytes, 1));
         },
         "the data file would take " + std::to_string(kFixed + 17 * (kPerEntry + kEntryBytes)) +
             " bytes, more than the 16777216 bytes a data file may take"},
        {"just under the limit, then the page's record",
         [&](PluginDataManager& m) {
             nearlyFull(m, 40);
             m.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, record);
         },
         "would take 16777261 bytes"},
        {"exactly at the limit",
         [&](PluginDataManager& m) {
             nearlyFull(m, kPerEntry + 64);
             m.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, record);
         },
         ""},
        {"1025 entries",
         [&](PluginDataManager& m) {
             for (uint32_t i = 0; i <= PluginDataManager::kMaxEntries; ++i) m.AddNullEntry();
         },
         "1025 entries, more than the 1024 a data file may hold"},
        {"1024 entries",
         [&](PluginDataManager& m) {
             for (uint32_t i = 0; i < PluginDataManager::kMaxEntries; ++i) m.AddNullEntry();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginDataManager earlier;
        earlier.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, record);
        ASSERT_TRUE(earlier.SaveToFile(file));
        const std::vector<uint8_t> before = ReadFile(file);

        PluginDataManager manager;
        c.fill(manager);
        const auto saved = manager.SaveToFile(file);
        if (c.refusal.empty()) {
            ASSERT_TRUE(saved) << saved;
            EXPECT_EQ(fs::file_size(file), manager.Serialize().size());
            PluginDataManager reloaded;
            const auto loaded = reloaded.LoadFromFile(file);
            EXPECT_TRUE(loaded) << loaded;
            EXPECT_EQ(reloaded.Count(), manager.Count());
        } else {
            EXPECT_EQ(saved.Error(), HostError::kUnwritable) << saved;
            EXPECT_NE(saved.Message().find(file.string() + ": not written: "), std::string::npos) << saved;
            EXPECT_NE(saved.Message().find(c.refusal), std::string::npos) << saved;
            EXPECT_EQ(ReadFile(file), before);
        }
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"buzzer.dat"});
    }
}

// The checksum is the CRC-32 the file has always carried: the manager's
// file for pseudo-random bytes of every length up to a few hundred, and for a
// full entry, is the one built here with the bit-by-bit CRC.
TEST(PluginDataFile, ChecksumIsTheFilesCrc32) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    };
    std::vector<size_t> sizes;
    for (size_t n = 32; n < 300; n += 7) sizes.push_back(n);
    sizes.push_back(MemoryPluginDataStream::kMaxBytes);
    for (size_t n : sizes) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> data(n);
        for (uint8_t& b : data) b = next();
        PluginDataManager manager;
        manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, data);
        EXPECT_EQ(manager.Serialize(), DataFileBuilder(1).WithStream(0x1000A, static_cast<uint32_t>(n), data).Sealed());
    }

    // The checksums of a loaded file's entries are kept; one entry changed
    // afterwards, by a write or by new bytes, gives the file's checksum anew.
    std::vector<uint8_t> first(300), second(5000);
    for (uint8_t& b : first) b = next();
    for (uint8_t& b : second) b = next();
    PluginDataManager manager;
    ASSERT_TRUE(manager.Deserialize(
        DataFileBuilder(3).WithStream(0x10003, 64, first).Null().WithStream(0x1000A, 64, second).Sealed()));
    const uint8_t changed[3] = {9, 8, 7};
    manager.Stream(2)->Seek(100, 0);
    manager.Stream(2)->Write(changed, 3);
    std::copy(changed, changed + 3, second.begin() + 100);
    EXPECT_EQ(manager.Serialize(),
              DataFileBuilder(3).WithStream(0x10003, 64, first).Null().WithStream(0x1000A, 64, second).Sealed());
    manager.Stream(0)->SetBytes(second);
    EXPECT_EQ(manager.Serialize(),
              DataFileBuilder(3).WithStream(0x10003, 64, second).Null().WithStream(0x1000A, 64, second).Sealed());
}

// The stamp changes whenever the file the manager would write changes, and
// not for what leaves that file as it was (reads, seeks, a write of the bytes
// already there), so the host can tell unsaved data without serialising.
TEST(PluginDataFile, StampFollowsWhatTheFileWouldHold) {
    const std::vector<uint8_t> record(64, 0x21);
    const uint8_t same[4] = {0x21, 0x21, 0x21, 0x21};
    const uint8_t other[4] = {1, 2, 3, 4};
    MemoryPluginDataStream foreign;
    struct Case {
        const char* name;
        std::function<void(PluginDataManager&)> change;
        bool changesFile;
    };
    const Case cases[] = {
        {"nothing", [](PluginDataManager&) {}, false},
        {"a read and seeks",
         [](PluginDataManager& m) {
             uint8_t buffer[8];
             m.Stream(0)->Seek(4, 0);
             m.Stream(0)->Read(buffer, 8);
             m.Stream(0)->Seek(0, 2);
         },
         false},
        {"a write of the same bytes",
         [&](PluginDataManager& m) {
             m.Stream(0)->Seek(8, 0);
             m.Stream(0)->Write(same, 4);
         },
         false},
        {"a write of other bytes",
         [&](PluginDataManager& m) {
             m.Stream(0)->Seek(8, 0);
             m.Stream(0)->Write(other, 4);
         },
         true},
        {"a write past the end of the same bytes",
         [&](PluginDataManager& m) {
             m.Stream(0)->Seek(62, 0);
             m.Stream(0)->Write(same, 4);
         },
         true},
        {"an empty write", [&](PluginDataManager& m) { m.Stream(0)->Write(other, 0); }, false},
        {"the record's size", [](PluginDataManager& m) { m.Entry(0)->dataSize = 32; }, true},
        {"the type", [](PluginDataManager& m) { m.Entry(0)->dataType = 0x1000B; }, true},
        {"a host word", [](PluginDataManager& m) { m.Entry(2)->hostWords[1] = 9; }, true},
        {"a stream not the host's", [&](PluginDataManager& m) { m.Entry(0)->stream = &foreign; }, true},
        {"bytes set", [&](PluginDataManager& m) { m.Stream(2)->SetBytes(record); }, true},
        {"an entry added", [](PluginDataManager& m) { m.AddNullEntry(); }, true},
        {"emptied", [](PluginDataManager& m) { m.Clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginDataManager manager;
        manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, record);
        manager.AddNullEntry();
        manager.AddEntry(0x10003, PluginDataManager::StreamKind::Memory, {});
        const PluginDataManager::ChangeStamp stamp = manager.Stamp();
        const std::vector<uint8_t> file = manager.Serialize();
        c.change(manager);
        EXPECT_EQ(manager.Serialize() != file, c.changesFile);
        EXPECT_EQ(manager.Stamp() != stamp, c.changesFile);
    }
}

// A data file as the utility wrote it before its checksum came from zlib
// (the page's record after "Set" with the buzzer on, CRC-32 0x92987490):
// it loads, and the manager writes back the same bytes, checksum and all.
TEST(PluginDataFile, AFileOfEarlierReleasesLoadsAndSavesTheSame) {
    const std::vector<uint8_t> file = ReadFile(fs::path(PLUGIN_DATA_FIXTURES) / "buzzer-format1.dat");
    ASSERT_EQ(file.size(), 101u);
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{0x90, 0x74, 0x98, 0x92}));
    const testsupport::TempFolder dir{"plugin-data"};
    const fs::path copy = dir.Path() / "buzzer.dat";
    WriteFile(copy, file);
    PluginDataManager manager;
    const auto loaded = manager.LoadFromFile(copy);
    ASSERT_TRUE(loaded) << loaded;
    ASSERT_EQ(manager.Count(), 1);
    const std::vector<uint8_t> record = manager.Data(0x1000A);
    ASSERT_EQ(record.size(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 4), (std::vector<uint8_t>{'P', 'N', 'D', 0}));
    EXPECT_EQ(record[32], 1) << "the buzzer on";
    EXPECT_EQ(manager.Serialize(), file);
    ASSERT_TRUE(manager.SaveToFile(copy));
    EXPECT_EQ(ReadFile(copy), file);
}
