// The Windows form of the many-printers mode's child processes: not built
// yet. The mode asks Available() before it starts any printer and tells the
// person that this build cannot run it.
#include "host/fleet/ChildProcess.h"

namespace larkspur {

HostResult ChildProcess::Available() {
    return HostResult::Failure(HostError::kNotStarted,
                               "the many-printers mode (--printers) is not available in the Windows build yet; run "
                               "it with the Linux utility");
}

ChildProcess::~ChildProcess() = default;

HostResult ChildProcess::Start(const std::string&, const std::vector<std::string>&) { return Available(); }
bool ChildProcess::Write(const std::string&) { return false; }
void ChildProcess::CloseInput() {}
void ChildProcess::Kill() {}
std::vector<std::string> ChildProcess::TakeLines() { return {}; }
void ChildProcess::Reap(bool) {}
void WaitForChildren(const std::vector<ChildProcess*>&, int) {}
std::string OwnProgramPath() { return {}; }
void CountInterrupts() {}
int Interrupts() { return 0; }

}  // namespace larkspur
