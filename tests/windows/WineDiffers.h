// Where Wine, which these suites run on, contradicts the system's
// documentation, the documented behaviour stays the expectation and only
// that expectation is set aside under Wine, with the reason in words:
//
//   WINE_DIFFERS("CB_GETDROPPEDCONTROLRECT answers 0 where the documentation promises nonzero")
//   EXPECT_NE(result, 0);
//
// Under Wine the reason is recorded as a property of the test (it shows in
// the XML report) instead of running the expectation; elsewhere the
// expectation runs. `grep -rn WINE_DIFFERS` lists every such place.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace windows_test {

// Wine's ntdll exports wine_get_version; the system's does not.
inline bool UnderWine() {
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(u"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

}  // namespace windows_test

#define WINE_DIFFERS(reason)                                       \
    if (::windows_test::UnderWine()) {                             \
        ::testing::Test::RecordProperty("wine_differs", (reason)); \
    } else
