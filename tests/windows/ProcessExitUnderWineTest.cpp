// A host that ends its process with the plug-in still loaded, the engine
// open and the page shown: the process ends with the host's own status, and
// the plug-in's end says nothing on the way out.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextConversion.h"
#include "platform/win32.h"
#include "tests/windows/ChildProgram.h"

namespace {

ChildRun RunExitProgram(const std::u16string& how) {
    return RunChildProgram(u"\"" + platform::Utf8ToUtf16(EXIT_WITHOUT_UNLOAD_PROGRAM) + u"\" " + how);
}

TEST(ProcessExitUnderWine, EndsWithTheHostsStatusThroughExitProcess) {
    const ChildRun ended = RunExitProgram(u"exit-process");
    EXPECT_TRUE(ended.inTime);
    EXPECT_EQ(ended.exitCode, 0u) << ended.output;
    EXPECT_EQ(ended.output, "");
}

TEST(ProcessExitUnderWine, EndsWithTheHostsStatusThroughTheRuntimesExit) {
    const ChildRun ended = RunExitProgram(u"exit");
    EXPECT_TRUE(ended.inTime);
    EXPECT_EQ(ended.exitCode, 0u) << ended.output;
    EXPECT_EQ(ended.output, "");
}

}  // namespace
