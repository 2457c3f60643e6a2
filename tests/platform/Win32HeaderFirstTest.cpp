// Win32 code includes the system header before anything else. win32.h must
// allow that: the standard library's string conversions, which take the
// address of the C library's wcstol, still compile after it, and both wcstol
// functions stay usable side by side.
#include "platform/win32.h"
// (first on purpose: the include order is what this file tests)

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

TEST(Win32HeaderFirstTest, StandardStringConversionsStillCompileAndRun) {
    EXPECT_EQ(std::stol(std::string("  -17")), -17L);
    EXPECT_EQ(std::stol(std::wstring(L"42")), 42L);  // through &std::wcstol
    EXPECT_EQ(std::stoi(std::wstring(L"0x1F"), nullptr, 16), 31);
    EXPECT_EQ(std::wcstol(L"123", nullptr, 10), 123L);
    // The platform's wcstol for UTF-16 text, beside the C library's.
    WCHAR* end = nullptr;
    const WCHAR text[] = u"0x1Fz";
    EXPECT_EQ(wcstol(text, &end, 16), 31L);
    EXPECT_EQ(end, text + 4);
}

}  // namespace
