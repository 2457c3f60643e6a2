// The Windows form of the many-printers mode's child processes
// (ChildProcess.h): CreateProcessW with a command line quoted for the
// system's own parser, anonymous pipes, a job object.
//
// Anonymous pipes cannot be opened for overlapped I/O and are not waitable
// objects, so there is no call that waits for "output on any of these
// pipes". Polling them with PeekNamedPipe would either spin or add latency,
// and WaitForMultipleObjects takes at most 64 handles, fewer than the mode
// may run at once. So each output pipe has a reader thread of its own that
// blocks in ReadFile (a small stack: it only copies bytes into a buffer) and
// wakes the mode's thread through one event; the end of each process wakes
// it too, through a registered wait. A chatty child is therefore never held
// up by a full pipe, whatever the mode's thread is doing.
#include "host/fleet/ChildProcess.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "host/hostkit/win/SystemErrorText.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace larkspur {

namespace {

// Room for the few lines the mode writes to a child before it reads them.
constexpr DWORD kPipeBytes = 64 * 1024;
constexpr SIZE_T kReaderStack = 64 * 1024;
// What CreateProcessW takes as a command line, its final null included.
constexpr size_t kMaxCommandLine = 32767;
// A console being closed ends this process once its handler returns, or
// after about five seconds: the mode gets this long to end its children and
// write its table and report.
constexpr DWORD kCloseGraceMs = 4000;

// One output pipe of a child: its reader thread appends what arrives, the
// mode's thread takes it. Shared, because the reader may outlive the child
// object when something else still holds the pipe's writing end.
struct OutputPipe {
    HANDLE read = nullptr;  // the reader thread's, closed by it when the pipe ends
    std::mutex lock;
    std::string text;
    bool closed = false;
};

// Set whenever any reader took something in or any child ended.
HANDLE WakeEvent() {
    static const HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return wake;
}

// Every child is in this job, which ends them when its last handle closes:
// when this process ends, however it ends. It is never closed otherwise.
HANDLE ChildrenJob() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (!made) return made;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;
    }();
    return job;
}

DWORD WINAPI ReadPipe(void* parameter) {
    std::shared_ptr<OutputPipe> pipe(std::move(*static_cast<std::shared_ptr<OutputPipe>*>(parameter)));
    delete static_cast<std::shared_ptr<OutputPipe>*>(parameter);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe->read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        {
            std::lock_guard<std::mutex> hold(pipe->lock);
            pipe->text.append(buffer, got);
        }
        SetEvent(WakeEvent());
    }
    // ERROR_BROKEN_PIPE: every writing end has closed.
    CloseHandle(pipe->read);
    {
        std::lock_guard<std::mutex> hold(pipe->lock);
        pipe->closed = true;
    }
    SetEvent(WakeEvent());
    return 0;
}

void CALLBACK ProcessEnded(void*, BOOLEAN) { SetEvent(WakeEvent()); }

void CloseIfOpen(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

// One argument as the C runtime and CommandLineToArgvW read it back: as it
// is when nothing in it needs quoting, else in quotes, where a run of
// backslashes is doubled before a quote (which is itself escaped) and before
// the closing quote, and left alone elsewhere.
void AppendQuoted(std::u16string& line, const std::u16string& argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
        line += argument;
        return;
    }
    line += u'"';
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == u'\\') ++i, ++backslashes;
        if (i == argument.size()) {
            line.append(backslashes * 2, u'\\');
            break;
        }
        if (argument[i] == u'"') {
            line.append(backslashes * 2 + 1, u'\\');
        } else {
            line.append(backslashes, u'\\');
        }
        line += argument[i];
    }
    line += u'"';
}

HostResult SystemFailure(const std::string& what) {
    return HostResult::Failure(HostError::kNotStarted, what + ": " + SystemErrorText(GetLastError()));
}

}  // namespace

struct ChildProcess::Native {
    HANDLE process = nullptr;
    HANDLE input = nullptr;  // the writing end of the child's standard input
    HANDLE endWait = nullptr;
    std::shared_ptr<OutputPipe> out = std::make_shared<OutputPipe>();
    std::shared_ptr<OutputPipe> err = std::make_shared<OutputPipe>();
    HANDLE readers[2] = {nullptr, nullptr};
    bool outClosed = false;
    bool errClosed = false;
    bool killed = false;

    ~Native() {
        if (endWait) UnregisterWaitEx(endWait, INVALID_HANDLE_VALUE);
        CloseIfOpen(input);
        CloseIfOpen(process);
        // A reader whose pipe something else still holds goes on alone: it
        // owns its share of the pipe and ends when that holder lets go.
        for (HANDLE& reader : readers) CloseIfOpen(reader);
    }
};

ChildProcess::~ChildProcess() {
    if (!native) return;
    if (native->process && !ended) {
        TerminateProcess(native->process, 1);
        WaitForSingleObject(native->process, INFINITE);
    }
    // With the child gone its pipes end; the readers are given a moment to
    // see it, so that none is left running behind a finished child.
    HANDLE running[2];
    DWORD count = 0;
    for (HANDLE reader : native->readers)
        if (reader) running[count++] = reader;
    if (count > 0) WaitForMultipleObjects(count, running, TRUE, 2000);
}

HostResult ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
    if (native) return HostResult::Failure(HostError::kNotStarted, "this child has already been started");
    const std::u16string programPath = platform::Utf8ToUtf16(program);
    // The program's own name is read up to the next quote, with no escapes.
    if (programPath.empty() || programPath.find(u'"') != std::u16string::npos)
        return HostResult::Failure(HostError::kNotStarted, program + ": not a program's path");
    std::u16string line = u"\"" + programPath + u"\"";
    for (const std::string& argument : arguments) {
        line += u' ';
        AppendQuoted(line, platform::Utf8ToUtf16(argument));
    }
    if (line.size() >= kMaxCommandLine)
        return HostResult::Failure(HostError::kNotStarted, program + ": the command line is too long");

    auto made = std::make_shared<Native>();
    // Every end is made uninheritable; only this child's own three ends are
    // handed to it, by name in the attribute list and, for a system that
    // would pass every inheritable handle, by being inheritable only
    // during this one call (the mode starts its children from one thread).
    HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
    auto closeChildEnds = [&] {
        CloseIfOpen(childIn);
        CloseIfOpen(childOut);
        CloseIfOpen(childErr);
    };
    if (!CreatePipe(&childIn, &made->input, nullptr, kPipeBytes)) return SystemFailure("CreatePipe");
    if (!CreatePipe(&made->out->read, &childOut, nullptr, kPipeBytes)) {
        closeChildEnds();
        return SystemFailure("CreatePipe");
    }
    if (!CreatePipe(&made->err->read, &childErr, nullptr, kPipeBytes)) {
        CloseIfOpen(made->out->read);
        closeChildEnds();
        return SystemFailure("CreatePipe");
    }
    auto closeAll = [&] {
        closeChildEnds();
        CloseIfOpen(made->out->read);
        CloseIfOpen(made->err->read);
    };
    HANDLE inherited[3] = {childIn, childOut, childErr};
    for (HANDLE h : inherited) {
        if (!SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
            HostResult failed = SystemFailure("SetHandleInformation");
            closeAll();
            return failed;
        }
    }
    SIZE_T attributeBytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeBytes);
    std::vector<unsigned char> attributeSpace(attributeBytes);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeSpace.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &attributeBytes)) {
        HostResult failed = SystemFailure("InitializeProcThreadAttributeList");
        closeAll();
        return failed;
    }
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                   nullptr, nullptr)) {
        HostResult failed = SystemFailure("UpdateProcThreadAttribute");
        DeleteProcThreadAttributeList(attributes);
        closeAll();
        return failed;
    }
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childIn;
    startup.StartupInfo.hStdOutput = childOut;
    startup.StartupInfo.hStdError = childErr;
    std::vector<char16_t> commandLine(line.begin(), line.end());
    commandLine.push_back(u'\0');
    PROCESS_INFORMATION started = {};
    // A group of its own, so that a Ctrl-C at the console is for this process
    // alone, which decides what becomes of a child in the middle of a Set; and
    // no console, so that not even a Ctrl-Break, which reaches every process
    // on a console, gets to a child that is a console program. Suspended
    // until it is in the job, so that nothing it starts escapes the job.
    const DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        EXTENDED_STARTUPINFO_PRESENT;
    const BOOL createdOk = CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                                          nullptr, nullptr, &startup.StartupInfo, &started);
    const DWORD createError = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    closeChildEnds();
    if (!createdOk) {
        CloseIfOpen(made->out->read);
        CloseIfOpen(made->err->read);
        return HostResult::Failure(HostError::kNotStarted, program + ": " + SystemErrorText(createError));
    }
    // Without the job (a parent in a job of its own that allows none inside
    // it, before Windows 8) the child still runs; only a killed parent would
    // leave it running.
    if (HANDLE job = ChildrenJob()) AssignProcessToJobObject(job, started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    made->process = started.hProcess;
    pid = static_cast<intptr_t>(started.dwProcessId);

    std::shared_ptr<OutputPipe>* pipes[2] = {&made->out, &made->err};
    for (int i = 0; i < 2; ++i) {
        auto* share = new std::shared_ptr<OutputPipe>(*pipes[i]);
        made->readers[i] =
            CreateThread(nullptr, kReaderStack, &ReadPipe, share, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!made->readers[i]) {
            // Nothing reads this pipe: the child would block on it, so it ends.
            delete share;
            CloseIfOpen((*pipes[i])->read);
            (*pipes[i])->closed = true;
            TerminateProcess(made->process, 1);
            made->killed = true;
        }
    }
    if (!RegisterWaitForSingleObject(&made->endWait, made->process, &ProcessEnded, nullptr, INFINITE,
                                     WT_EXECUTEONLYONCE))
        made->endWait = nullptr;  // then its end is seen at the mode's next look
    native = std::move(made);
    return HostResult::Success();
}

bool ChildProcess::Write(const std::string& text) {
    if (!native || !native->input) return false;
    size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, kPipeBytes));
        if (!WriteFile(native->input, text.data() + done, chunk, &wrote, nullptr) || wrote == 0) break;
        done += wrote;
    }
    return done == text.size();
}

void ChildProcess::CloseInput() {
    if (native) CloseIfOpen(native->input);
}

void ChildProcess::Kill() {
    if (!native || !native->process || ended) return;
    if (TerminateProcess(native->process, 1)) native->killed = true;
}

std::vector<std::string> ChildProcess::TakeLines() {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = outText.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(outText.substr(start, end - start));
    outText.erase(0, start);
    if ((!native || native->outClosed) && !outText.empty()) {
        lines.push_back(outText);
        outText.clear();
    }
    return lines;
}

// Takes in what the readers have, and whether the child has ended (never
// waiting: the mode's deadlines are its own).
void ChildProcess::Reap(bool) {
    if (!native || ended) return;
    Native& n = *native;
    auto take = [](OutputPipe& pipe, std::string& into, bool& closed) {
        std::lock_guard<std::mutex> hold(pipe.lock);
        into += pipe.text;
        pipe.text.clear();
        closed = pipe.closed;
    };
    take(*n.out, outText, n.outClosed);
    take(*n.err, errorText, n.errClosed);
    if (WaitForSingleObject(n.process, 0) != WAIT_OBJECT_0) return;
    // A child that has ended but whose outputs something else still holds
    // (a program it started) is not over until they close: what that holder
    // writes is the child's output. Killed, it is over with its process.
    if (!(n.outClosed && n.errClosed) && !n.killed) return;
    n.outClosed = n.errClosed = true;
    ended = true;
    DWORD code = 0;
    GetExitCodeProcess(n.process, &code);
    if (n.killed) {
        // Ended at once from here, as SIGKILL ends a child on the other
        // systems: the same words in the mode's table on both.
        exitStatus = -1;
        signal = 9;
    } else {
        exitStatus = static_cast<int>(code);
    }
    CloseInput();
}

void WaitForChildren(const std::vector<ChildProcess*>& children, int timeoutMs) {
    // Reset before looking, so that whatever arrives after the look sets it.
    ResetEvent(WakeEvent());
    auto look = [&children] {
        bool changed = false;
        for (ChildProcess* child : children) {
            const size_t before = child->outText.size() + child->errorText.size();
            const bool wasEnded = child->Ended();
            child->Reap(false);
            changed =
                changed || child->Ended() != wasEnded || child->outText.size() + child->errorText.size() != before;
        }
        return changed;
    };
    if (look() || timeoutMs <= 0) return;
    WaitForSingleObject(WakeEvent(), static_cast<DWORD>(timeoutMs));
    look();
}

namespace {
std::atomic<int> interrupts{0};

BOOL WINAPI CountConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            interrupts.fetch_add(1);
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // As two interrupts: the console is going, so the running children
            // are ended and the table and report written while it can be.
            interrupts.fetch_add(2);
            Sleep(kCloseGraceMs);
            return TRUE;
        default:
            return FALSE;
    }
}
}  // namespace

void CountInterrupts() { SetConsoleCtrlHandler(&CountConsoleEvent, TRUE); }

int Interrupts() { return interrupts.load(); }

std::string OwnProgramPath() {
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return platform::Utf16ToUtf8(std::u16string_view(path.data(), length));
        if (path.size() >= kMaxCommandLine) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace larkspur
