// MessageBoxRecorder: the message-box presenter that the reference host
// installs in tests and scripted runs. It records every box (owner, caption,
// text, flags) and answers with a chosen result, so nothing waits for a person.
//
// Ownership: installs itself as the platform's presenter for its lifetime and
// removes the presenter when destroyed (one recorder at a time).
// Threads: boxes may be shown from any thread; the record is guarded by a
// mutex and every accessor returns a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32.h"

class MessageBoxRecorder {
public:
    struct Box {
        HWND owner = nullptr;
        std::u16string caption;
        std::u16string text;
        UINT type = 0;  // MB_* flags as given
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();

    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // The answer given to every following box (IDOK by default). On Windows,
    // where the boxes are the system's own, an answer of 0 presses nothing
    // and leaves the box to the person at the screen.
    void SetAnswer(int answer);
    // When set, chooses the answer per box instead.
    void SetResponder(std::function<int(const Box&)> responder);

    std::vector<Box> Boxes() const;
    size_t Count() const;
    void Clear();

    // The presenter entry the platform calls.
    int Present(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

private:
    mutable std::mutex mutex;
    std::vector<Box> boxes;
    int answer = IDOK;
    std::function<int(const Box&)> responder;
};
