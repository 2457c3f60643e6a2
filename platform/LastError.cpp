// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// The calling thread's last error.
#include "platform/internal.h"
#include "platform/win32.h"

namespace {
thread_local DWORD tlsLastError = 0;
}  // namespace

namespace platform::detail {

void SetLastErrorValue(DWORD error) { tlsLastError = error; }

}  // namespace platform::detail

extern "C" {

DWORD WINAPI GetLastError(void) { return tlsLastError; }
void WINAPI SetLastError(DWORD dwErrCode) { tlsLastError = dwErrCode; }

}  // extern "C"
