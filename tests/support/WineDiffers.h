// WINE_DIFFERS: where Wine, on which the Windows build's tests run,
// contradicts Microsoft's documentation, the documented behaviour stays the
// expectation and only that one expectation is set aside under Wine, with the
// reason in words:
//
//   WINE_DIFFERS("Wine's wcstol leaves *end alone for an invalid base; the documentation stores the start there")
//   EXPECT_EQ(end, text);
//
// The statement after the macro runs everywhere but under Wine; there the
// reason is recorded as a property of the test (it shows in GoogleTest's XML
// report). `grep -rn WINE_DIFFERS` lists every such place. Header only, so a
// suite of either build can include it.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace testsupport {

// Wine's ntdll exports wine_get_version; Windows' does not. Our own Win32
// layer is never Wine.
inline bool UnderWine() {
#if defined(_WIN32)
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(u"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
#else
    return false;
#endif
}

}  // namespace testsupport

#define WINE_DIFFERS(reason)                                       \
    if (::testsupport::UnderWine()) {                              \
        ::testing::Test::RecordProperty("wine_differs", (reason)); \
    } else
