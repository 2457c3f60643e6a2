// The Linux form of the message-box recorder, on our platform's presenter
// hook; the Windows form, which answers the system's real boxes, is
// win/MessageBoxRecorder.cpp.
#include "host/hostkit/MessageBoxRecorder.h"

#include "platform/platform.h"

MessageBoxRecorder::MessageBoxRecorder() {
    platform::SetMessageBoxPresenter([this](HWND owner, const std::u16string& text, const std::u16string& caption,
                                            UINT type) { return Present(owner, text.c_str(), caption.c_str(), type); });
}

MessageBoxRecorder::~MessageBoxRecorder() { platform::SetMessageBoxPresenter({}); }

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
