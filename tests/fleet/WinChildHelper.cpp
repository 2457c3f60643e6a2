// A small child for the Windows tests of ChildProcess, each mode one way a
// child behaves (Windows build only):
//   args          each argument as the C runtime and as CommandLineToArgvW
//                 read it, in hexadecimal UTF-8, one a line ("crt N HEX",
//                 "shell N HEX"), so that nothing in them can change a line
//   chatty N      N long lines on standard output and on standard error by
//                 turns, far more than a pipe holds, then "done"
//   exit N        ends with status N at once
//   wait          reads standard input to its end, then writes "bye" with
//                 no line feed after it
//   forever       never ends on its own, whatever becomes of its input
//   parent        starts this helper "forever" as its own child, through
//                 ChildProcess, writes "child PID", and then is "forever"
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "host/fleet/ChildProcess.h"
#include "platform/win32.h"

namespace {

std::string Utf8(const char16_t* text) {
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    if (length == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Lines end in a line feed alone, as the mode's children's do.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc < 2) return 64;
    const std::string mode = Utf8(reinterpret_cast<const char16_t*>(argv[1]));
    if (mode == "args") {
        for (int i = 2; i < argc; ++i)
            std::printf("crt %d %s\n", i - 2, Hex(Utf8(reinterpret_cast<const char16_t*>(argv[i]))).c_str());
        int count = 0;
        LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
        for (int i = 2; words && i < count; ++i) std::printf("shell %d %s\n", i - 2, Hex(Utf8(words[i])).c_str());
        LocalFree(words);
        return 0;
    }
    if (mode == "chatty" && argc > 2) {
        const int lines = std::atoi(Utf8(reinterpret_cast<const char16_t*>(argv[2])).c_str());
        const std::string filler(200, 'x');
        for (int i = 0; i < lines; ++i) {
            std::fprintf(stdout, "out %d %s\n", i, filler.c_str());
            std::fprintf(stderr, "err %d %s\n", i, filler.c_str());
        }
        std::fputs("done\n", stdout);
        return 0;
    }
    if (mode == "exit" && argc > 2) return std::atoi(Utf8(reinterpret_cast<const char16_t*>(argv[2])).c_str());
    if (mode == "wait") {
        char buffer[256];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {}
        std::fputs("bye", stdout);
        return 0;
    }
    if (mode == "forever") {
        const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WaitForSingleObject(never, INFINITE);
        return 0;
    }
    if (mode == "parent") {
        static larkspur::ChildProcess child;  // never ended from here
        if (!child.Start(larkspur::OwnProgramPath(), {"forever"})) return 65;
        std::printf("child %ld\n", static_cast<long>(child.Id()));
        std::fflush(stdout);
        const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WaitForSingleObject(never, INFINITE);
        return 0;
    }
    return 64;
}
