// winhost_short_path FILE: prints the short (8.3) form of FILE's path as the
// system gives it (GetShortPathNameW), in UTF-8 on one line, for the path
// tests to reach the data file by that name too. Exit status 1 when the
// system gives none.
#include <cstdio>
#include <string>

#include "platform/TextConversion.h"
#include "platform/win32.h"

int main() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words || count != 2) {
        std::fputs("usage: winhost_short_path FILE\n", stderr);
        return 2;
    }
    const std::u16string longPath = reinterpret_cast<const char16_t*>(words[1]);
    LocalFree(words);
    std::u16string shortPath(MAX_PATH, u'\0');
    DWORD length = GetShortPathNameW(longPath.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length >= shortPath.size()) {
        shortPath.resize(length + 1);
        length = GetShortPathNameW(longPath.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    }
    if (length == 0 || length >= shortPath.size()) {
        std::fprintf(stderr, "winhost_short_path: no short name (error %lu)\n", GetLastError());
        return 1;
    }
    shortPath.resize(length);
    std::printf("%s\n", platform::Utf16ToUtf8(shortPath).c_str());
    return 0;
}
