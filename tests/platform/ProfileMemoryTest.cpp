// The profile reader when memory runs out: every allocation of a read is made
// to fail in turn, and each read still answers as a C function must, with the
// section not found and ERROR_NOT_ENOUGH_MEMORY, never with an exception; a
// failed read leaves nothing half-made behind for the next one.
#include <gtest/gtest.h>

#include <string>

#include "platform/ProfileReader.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"
#include "tests/platform/AllocationFaults.h"
#include "tests/support/TempFolder.h"

namespace {

std::string SampleFile() {
    std::string text = "; a sample\n[First]\na=1\n";
    text += "[Big]\n";
    for (int i = 0; i < 300; ++i)
        text += "key" + std::to_string(i) + " = a value of some length " + std::to_string(i) + "\n";
    text += "[Last]\nz=26\n";
    return text;
}

std::u16string Expected(const char16_t* section) {
    if (std::u16string_view(section) == u"Last") return std::u16string(u"z=26") + u'\0' + u'\0';
    std::u16string full;
    for (int i = 0; i < 300; ++i) {
        full += platform::Utf8ToUtf16("key" + std::to_string(i) + "=a value of some length " + std::to_string(i));
        full += u'\0';
    }
    return full + u'\0';
}

struct Read {
    DWORD result;
    DWORD error;
    std::u16string buffer;
    bool threw;
    bool faultReached;
};

// One read with the n-th allocation failing.
Read ReadWithFault(size_t n, const std::u16string& file, const char16_t* section, DWORD size) {
    Read r{0, 0, std::u16string(size, u'#'), false, false};
    SetLastError(0);
    FailAllocationNumber(n);
    try {
        r.result = GetPrivateProfileSectionW(section, r.buffer.data(), size, file.c_str());
    } catch (...) {
        r.threw = true;
    }
    r.faultReached = StopFailingAllocations();
    r.error = GetLastError();
    return r;
}

class ProfileMemoryTest : public ::testing::TestWithParam<const char16_t*> {
protected:
    void TearDown() override { platform::FlushProfileCache(); }
    testsupport::TempFolder folder{"platform-profile-memory"};
};

TEST_P(ProfileMemoryTest, EveryFailedAllocationReadsAsNotFoundAndTheNextReadIsWhole) {
    const char16_t* section = GetParam();
    const std::u16string file = platform::Utf8ToUtf16(folder.Write("sample.dat", SampleFile()).string());
    const std::u16string expected = Expected(section);
    const DWORD size = 32768;
    size_t failures = 0;
    for (size_t n = 0;; ++n) {
        platform::FlushProfileCache();
        Read r = ReadWithFault(n, file, section, size);
        ASSERT_FALSE(r.threw) << "allocation " << n;
        if (!r.faultReached) {
            // Every allocation of the read has had its turn.
            EXPECT_EQ(r.result, expected.size() - 1);
            EXPECT_EQ(r.buffer.substr(0, expected.size()), expected);
            break;
        }
        ++failures;
        EXPECT_EQ(r.result, 0u) << "allocation " << n;
        EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << "allocation " << n;
        EXPECT_EQ(r.buffer.substr(0, 3), std::u16string(2, u'\0') + u'#') << "allocation " << n;
        // Nothing of the failed read is kept: the same read, now with memory,
        // parses the file again and answers it whole.
        const uint64_t parses = platform::ProfileParseCount();
        std::u16string again(size, u'#');
        EXPECT_EQ(GetPrivateProfileSectionW(section, again.data(), size, file.c_str()), expected.size() - 1)
            << "allocation " << n;
        EXPECT_EQ(again.substr(0, expected.size()), expected) << "allocation " << n;
        EXPECT_EQ(platform::ProfileParseCount(), parses + 1) << "allocation " << n;
        ASSERT_LT(n, 100000u) << "the read never stops allocating";
    }
    // The read allocates (the file's bytes, its text, the sections); each
    // of those failed once above.
    EXPECT_GT(failures, 3u);
}

INSTANTIATE_TEST_SUITE_P(Sections, ProfileMemoryTest, ::testing::Values(u"Big", u"Last"));

// A read served from memory that runs out of memory answers the same way and
// leaves the parsed copy as it was: the next read needs no parse.
TEST(ProfileMemoryCachedTest, AFailedReadFromMemoryKeepsTheParsedCopy) {
    testsupport::TempFolder folder{"platform-profile-memory"};
    const std::u16string file = platform::Utf8ToUtf16(folder.Write("sample.dat", SampleFile()).string());
    const std::u16string expected = Expected(u"Big");
    const DWORD size = 32768;
    std::u16string buffer(size, u'#');
    ASSERT_EQ(GetPrivateProfileSectionW(u"Big", buffer.data(), size, file.c_str()), expected.size() - 1);
    const uint64_t parses = platform::ProfileParseCount();
    for (size_t n = 0;; ++n) {
        Read r = ReadWithFault(n, file, u"Big", size);
        ASSERT_FALSE(r.threw) << "allocation " << n;
        if (!r.faultReached) {
            EXPECT_EQ(r.result, expected.size() - 1);
            EXPECT_EQ(r.buffer.substr(0, expected.size()), expected);
            break;
        }
        EXPECT_EQ(r.result, 0u) << "allocation " << n;
        EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << "allocation " << n;
        ASSERT_LT(n, 1000u) << "a read from memory never stops allocating";
    }
    EXPECT_EQ(platform::ProfileParseCount(), parses);
    platform::FlushProfileCache();
}

}  // namespace

namespace {

// A file larger than kMaxProfileFileBytes is refused unread, as when it does
// not fit in memory; one of exactly that size is read.
TEST(ProfileSizeLimitTest, AFileLargerThanTheLimitIsRefusedUnread) {
    testsupport::TempFolder folder{"platform-profile-limit"};
    const std::string head = "[A]\nx=1\n;";
    for (const uint64_t size : {platform::kMaxProfileFileBytes, platform::kMaxProfileFileBytes + 1}) {
        SCOPED_TRACE(size);
        std::string bytes = head;
        bytes.resize(size, 'p');
        const std::u16string file =
            platform::Utf8ToUtf16(folder.Write("big" + std::to_string(size) + ".dat", bytes).string());
        const uint64_t parses = platform::ProfileParseCount();
        char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
        SetLastError(0);
        const DWORD got = GetPrivateProfileSectionW(u"A", buffer, 8, file.c_str());
        if (size <= platform::kMaxProfileFileBytes) {
            EXPECT_EQ(got, 4u);
            EXPECT_EQ(std::u16string(buffer, 3), u"x=1");
            EXPECT_EQ(platform::ProfileParseCount(), parses + 1);
        } else {
            EXPECT_EQ(got, 0u);
            EXPECT_EQ(buffer[0], u'\0');
            EXPECT_EQ(buffer[1], u'\0');
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            EXPECT_EQ(platform::ProfileParseCount(), parses);
        }
    }
    platform::FlushProfileCache();
}

}  // namespace
