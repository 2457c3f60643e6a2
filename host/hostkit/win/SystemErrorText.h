// SystemErrorText: the system's sentence for an error code (GetLastError's,
// or Winsock's), as one line of UTF-8 without its line end and full stop, the
// way strerror gives it on the other systems; "error N" when the system has
// no sentence for it. The host's messages put it after a colon.
//
// Windows only (win/SystemErrorText.cpp); the other systems use strerror.
// The header names no system type, so that it goes with the system's headers
// in any order. No state; any thread.
#pragma once

#include <string>

// `code` is a DWORD.
std::string SystemErrorText(unsigned long code);
