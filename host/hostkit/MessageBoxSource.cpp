// Where the message-box recorder's boxes come from, on Linux (the Windows
// form is win/MessageBoxSource.cpp; the recording itself, the same on both,
// is MessageBoxRecorder.cpp): the platform layer hands every box to its
// presenter, which the recorder is while it exists.
#include "host/hostkit/MessageBoxRecorder.h"
#include "platform/platform.h"

MessageBoxRecorder::MessageBoxRecorder() {
    platform::SetMessageBoxPresenter([this](HWND owner, const std::u16string& text, const std::u16string& caption,
                                            UINT type) { return Present(owner, text.c_str(), caption.c_str(), type); });
}

MessageBoxRecorder::~MessageBoxRecorder() { platform::SetMessageBoxPresenter({}); }
