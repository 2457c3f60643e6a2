// Windows form only: the system's sentence for an error code, through FormatMessageW.
#include "host/hostkit/win/SystemErrorText.h"

#include <string_view>

#include "platform/TextConversion.h"
#include "platform/win32.h"

std::string SystemErrorText(unsigned long code) {
    char16_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // into `text`, hence the cast of &text; the LocalFree below releases it.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string sentence = length > 0 && text ? platform::Utf16ToUtf8(std::u16string_view(text, length)) : "";
    if (text) LocalFree(text);
    // Trims from the end, one character a turn: "Access is denied.\r\n" loses the \n, the \r and
    // then the full stop.
    while (!sentence.empty() &&
           (sentence.back() == '\n' || sentence.back() == '\r' || sentence.back() == ' ' || sentence.back() == '.'))
        sentence.pop_back();
    return sentence.empty() ? "error " + std::to_string(code) : sentence;
}
