// The message-box recorder's record and answers, the same on both builds.
// Where the boxes come from is the system's business: MessageBoxSource.cpp
// (the platform's presenter) and win/MessageBoxSource.cpp (a hook on the
// system's own boxes) make the recorder and take it down.
#include "host/hostkit/MessageBoxRecorder.h"

void MessageBoxRecorder::SetAnswer(int value) {
    std::lock_guard<std::mutex> lock(mutex);
    answer = value;
}

void MessageBoxRecorder::SetResponder(std::function<int(const Box&)> chooser) {
    std::lock_guard<std::mutex> lock(mutex);
    responder = std::move(chooser);
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::Boxes() const {
    std::lock_guard<std::mutex> lock(mutex);
    return boxes;
}

size_t MessageBoxRecorder::Count() const {
    std::lock_guard<std::mutex> lock(mutex);
    return boxes.size();
}

void MessageBoxRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    boxes.clear();
}

int MessageBoxRecorder::Present(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    Box box;
    box.owner = owner;
    box.caption = caption ? caption : u"";
    box.text = text ? text : u"";
    box.type = type;
    // Responder and answer are copied out under the lock, so a SetResponder that runs meanwhile
    // cannot destroy the function being called.
    std::function<int(const Box&)> chooser;
    int fixed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        boxes.push_back(box);
        chooser = responder;
        fixed = answer;
    }
    // The responder runs without the lock so that it may look at the record.
    return chooser ? chooser(box) : fixed;
}
