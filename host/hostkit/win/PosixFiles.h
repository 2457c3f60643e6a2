// What the Windows build gives a source of the host that reads files through
// the C runtime's POSIX calls (open, read, fstat, stat, close), which the
// Windows C runtime has under the same names: the flag it lacks. Included
// before that source by the build, not by the source itself.
//
// O_CLOEXEC there means what it means on Linux, a handle the program's
// children do not inherit, and the file is read as bytes, not as text whose
// line ends the runtime would translate. Paths go to the runtime as they are,
// in the system's code page: a path outside it cannot be opened, and says so.
#pragma once

#include <fcntl.h>

#if !defined(O_CLOEXEC)
#define O_CLOEXEC (O_BINARY | O_NOINHERIT)
#endif
