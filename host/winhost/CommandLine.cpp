// Windows form only: the program's wide command line as the shared option parser's UTF-8 arguments.
#include "host/winhost/CommandLine.h"

#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace winhost {

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(platform::Utf16ToUtf8(words[i]));
    // The words come in one block that the caller must free.
    LocalFree(words);
    return arguments;
}

}  // namespace winhost
