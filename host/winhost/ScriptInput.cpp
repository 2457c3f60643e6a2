// Windows form only: standard input as a bounded stream for the scripted mode of a program with windows.
#include "host/winhost/ScriptInput.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/platform.h"
#include "platform/win32.h"

namespace winhost {

// The most bytes read ahead of the script's runner: a writer that sends
// faster than the lines are carried out (or sends one endless line) waits in
// its pipe, instead of filling this process's memory.
constexpr size_t kMaxReadAhead = 64 * 1024;

struct ScriptInput::Shared {
    std::mutex mutex;
    std::deque<char> bytes;
    bool ended = false;        // the input has no more bytes
    bool stopped = false;      // Stop was called
    HANDLE arrived = nullptr;  // set when bytes arrive or the input ends
    HANDLE room = nullptr;     // set when the runner took bytes, or on Stop

    ~Shared() {
        if (arrived) CloseHandle(arrived);
        if (room) CloseHandle(room);
    }
};

DWORD WINAPI ScriptInput::ReadInput(LPVOID parameter) {
    // The thread holds its own reference: the state lives until both ends
    // are done with it.
    auto* held = static_cast<std::shared_ptr<Shared>*>(parameter);
    std::shared_ptr<Shared> shared = std::move(*held);
    delete held;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[4096];
    for (;;) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                if (shared->stopped) return 0;
                if (shared->bytes.size() < kMaxReadAhead) break;
            }
            WaitForSingleObject(shared->room, INFINITE);
        }
        DWORD got = 0;
        const BOOL ok = input && input != INVALID_HANDLE_VALUE && ReadFile(input, chunk, sizeof chunk, &got, nullptr);
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!ok || got == 0) {
            // The end of a file or a pipe, a closed console, or no input at all.
            shared->ended = true;
            SetEvent(shared->arrived);
            return 0;
        }
        shared->bytes.insert(shared->bytes.end(), chunk, chunk + got);
        SetEvent(shared->arrived);
        if (shared->stopped) return 0;
    }
}

ScriptInput::ScriptInput() : shared(std::make_shared<Shared>()), stream(this) {
    shared->arrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared->room = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto* handed = new std::shared_ptr<Shared>(shared);
    HANDLE reader = CreateThread(nullptr, 0, &ReadInput, handed, 0, nullptr);
    if (reader) {
        CloseHandle(reader);
    } else {
        delete handed;
        shared->ended = true;
    }
}

ScriptInput::~ScriptInput() { Stop(); }

void ScriptInput::Stop() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->stopped = true;
    if (shared->arrived) SetEvent(shared->arrived);
    if (shared->room) SetEvent(shared->room);
}

ScriptInput::int_type ScriptInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    auto ready = [this] {
        std::lock_guard<std::mutex> lock(shared->mutex);
        return shared->stopped || shared->ended || !shared->bytes.empty();
    };
    if (!ready()) {
        HANDLE arrived = shared->arrived;
        if (platform::RunModalLoop(ready, &arrived, 1) == platform::kModalQuit) {
            Stop();
        }
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->stopped || shared->bytes.empty()) return traits_type::eof();
    const size_t count = std::min(sizeof buffer, shared->bytes.size());
    std::copy_n(shared->bytes.begin(), count, buffer);
    shared->bytes.erase(shared->bytes.begin(), shared->bytes.begin() + static_cast<std::ptrdiff_t>(count));
    if (shared->room) SetEvent(shared->room);
    setg(buffer, buffer, buffer + count);
    return traits_type::to_int_type(*gptr());
}

}  // namespace winhost
