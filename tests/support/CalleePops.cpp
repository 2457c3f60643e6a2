#include "tests/support/CalleePops.h"

#if defined(__i386__)

// uint32_t callee_pops_measure(const void* function, const uint32_t* words,
//                              uint32_t count), itself caller-pops (cdecl).
//
// The stack is aligned to 16 bytes at the call, as the System V i386 ABI and
// GCC's code on Windows expect, whatever the number of arguments. The
// callee-saved registers ESI and EDI carry the stack pointer from before the
// arguments and the number of bytes pushed across the call.
extern "C" uint32_t CalleePopsMeasure(const void* function, const uint32_t* words,
                                      uint32_t count) asm("callee_pops_measure");

#if defined(_WIN32)
#define CALLEE_POPS_SYMBOL_TYPE ""
#else
#define CALLEE_POPS_SYMBOL_TYPE ".type callee_pops_measure, @function\n"
#endif

asm(".pushsection .text\n"
    ".p2align 4\n" CALLEE_POPS_SYMBOL_TYPE R"(
callee_pops_measure:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    movl 16(%ebp), %ecx
    movl 12(%ebp), %edx
    andl $-16, %esp
    leal (,%ecx,4), %eax
    andl $15, %eax
    jz 1f
    subl $16, %esp
    addl %eax, %esp
1:
    movl %esp, %edi
2:
    testl %ecx, %ecx
    jz 3f
    pushl -4(%edx,%ecx,4)
    decl %ecx
    jmp 2b
3:
    movl %edi, %esi
    subl %esp, %esi
    call *8(%ebp)
    movl %edi, %eax
    subl %esp, %eax
    subl %eax, %esi
    movl %esi, %eax
    leal -8(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebp
    ret
    .popsection
)");

namespace testsupport {

uint32_t ArgumentBytesPoppedByCallee(const void* function, std::initializer_list<uint32_t> arguments) {
    return CalleePopsMeasure(function, arguments.begin(), static_cast<uint32_t>(arguments.size()));
}

}  // namespace testsupport

#endif
