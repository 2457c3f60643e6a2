// The Windows form of DataFileLock (the Linux form is ../DataFileLock.cpp): the
// lock file open without sharing is the lock; a second open of it fails with a
// sharing violation.
#include "host/session/DataFileLock.h"

#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace larkspur {

namespace {

// The system's sentence for an error, without its line end and full stop.
std::string ErrorText(DWORD code) {
    char16_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string sentence = length > 0 && text ? platform::Utf16ToUtf8(std::u16string_view(text, length)) : "";
    if (text) LocalFree(text);
    while (!sentence.empty() &&
           (sentence.back() == '\n' || sentence.back() == '\r' || sentence.back() == ' ' || sentence.back() == '.'))
        sentence.pop_back();
    return sentence.empty() ? "error " + std::to_string(code) : sentence;
}

}  // namespace

HostResult DataFileLock::Acquire(const std::string& dataPath, std::unique_ptr<DataFileLock>& lock) {
    lock.reset();
    const std::string lockPath = dataPath + ".lock";
    HANDLE file = CreateFileW(platform::Utf8ToUtf16(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        lock.reset(new DataFileLock(reinterpret_cast<std::intptr_t>(file)));
        return HostResult::Success();
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return HostResult::Failure(HostError::kInUse, "another larkspur is using the data file " + dataPath +
                                                          "; close it first, or name another file with --data");
    return HostResult::Failure(HostError::kUnwritable,
                               "cannot create the lock file " + lockPath + ": " + ErrorText(error));
}

DataFileLock::~DataFileLock() { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace larkspur
