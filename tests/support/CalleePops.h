// CalleePops: how many bytes of its arguments a function takes off the stack
// itself. On 32-bit x86 a callee-pops function (WINAPI, CALLBACK) returns
// with `ret N` and leaves the stack as it was before its arguments were
// pushed; a caller-pops function leaves them for the caller. Calling through
// a C++ function pointer cannot tell the two apart once the compiler has
// been told the convention, so the call is made here in machine code: the
// arguments are pushed, the function is called, and the stack pointer is
// compared.
//
// 32-bit x86 only; elsewhere there is one convention and nothing to measure.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace testsupport {

#if defined(__i386__)
inline constexpr bool kHasCalleePopsConvention = true;

// Calls `function` with the 32-bit words `arguments` (the first in the lowest
// address, as C passes them) and answers the number of argument bytes the
// function removed from the stack: 4 per argument for a callee-pops
// function, 0 for a caller-pops one. The function must accept exactly these
// arguments. The caller's stack is restored either way.
uint32_t ArgumentBytesPoppedByCallee(const void* function, std::initializer_list<uint32_t> arguments);
#else
inline constexpr bool kHasCalleePopsConvention = false;
#endif

}  // namespace testsupport
