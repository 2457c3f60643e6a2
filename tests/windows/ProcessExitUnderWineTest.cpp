// A host that ends its process with the plug-in still loaded, the engine
// open and the page shown: the process ends with the host's own status, and
// the plug-in's end says nothing on the way out.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace {

struct Ended {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
    bool inTime = false;
};

Ended RunExitProgram(const std::u16string& how) {
    Ended ended;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return ended;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::u16string command = u"\"" + platform::Utf8ToUtf16(EXIT_WITHOUT_UNLOAD_PROGRAM) + u"\" " + how;
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        char chunk[512];
        DWORD got = 0;
        while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) ended.output.append(chunk, got);
        ended.inTime = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
        if (!ended.inTime) TerminateProcess(process.hProcess, 99);
        GetExitCodeProcess(process.hProcess, &ended.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return ended;
}

TEST(ProcessExitUnderWine, EndsWithTheHostsStatusThroughExitProcess) {
    const Ended ended = RunExitProgram(u"exit-process");
    EXPECT_TRUE(ended.inTime);
    EXPECT_EQ(ended.exitCode, 0u) << ended.output;
    EXPECT_EQ(ended.output, "");
}

TEST(ProcessExitUnderWine, EndsWithTheHostsStatusThroughTheRuntimesExit) {
    const Ended ended = RunExitProgram(u"exit");
    EXPECT_TRUE(ended.inTime);
    EXPECT_EQ(ended.exitCode, 0u) << ended.output;
    EXPECT_EQ(ended.output, "");
}

}  // namespace
