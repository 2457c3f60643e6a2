// ScriptInput: standard input as a stream for the scripted mode of a program
// with windows. A reader thread takes the bytes from the process's standard
// input as they come; the stream hands them to whoever reads it on the
// user-interface thread, and while no line has arrived yet that thread
// handles its messages (paints, the plug-in's posts, the user's clicks on the
// frame) instead of blocking, so the windows stay alive between the lines of
// a script that is typed or piped slowly. The reader keeps at most 64 KiB
// ahead of the stream's reader; beyond that it waits, so the writer waits in
// its pipe (the script runner bounds each line, ScriptCommand.h).
//
// The stream ends at the end of the input, when Stop is called, or when a
// WM_QUIT arrives while it waits (the quit is posted again for the thread's
// own loop).
//
// Ownership: the reader thread is not joined: it may sit in a read that only
// the end of the input ends. It shares its buffer with the stream through a
// reference-counted state, so it may outlive the object; the process ends it.
// Threads: read the stream and call Stop on one thread, the user-interface
// thread.
#pragma once

#include <istream>
#include <memory>
#include <streambuf>

#include "platform/win32.h"

namespace winhost {

class ScriptInput final : private std::streambuf {
public:
    // Starts reading the process's standard input.
    ScriptInput();
    ~ScriptInput() override;

    ScriptInput(const ScriptInput&) = delete;
    ScriptInput& operator=(const ScriptInput&) = delete;

    std::istream& Stream() { return stream; }
    // Ends the stream at the next read, even while the input is still open.
    void Stop();

private:
    struct Shared;

    // The reader thread's procedure; its parameter is a new shared_ptr to
    // the state, which it takes over.
    static DWORD WINAPI ReadInput(LPVOID parameter);
    int_type underflow() override;

    std::shared_ptr<Shared> shared;
    char buffer[4096];
    std::istream stream;
};

}  // namespace winhost
