#include "tests/support/CalleePops.h"

#if defined(__i386__)

// The stack is aligned to 16 bytes at the call, as the System V i386 ABI and
// GCC's code on Windows expect, whatever the number of arguments. The
// callee-saved registers ESI and EDI carry the stack pointer from before the
// arguments and the number of bytes pushed across the call.
//
// A naked function, so that the compiler places it and names its symbol as
// the object format wants (ELF and PE alike) and adds no code of its own;
// kept out of interprocedural analysis, so that its caller assumes nothing of
// the registers it uses beyond the convention. It is itself caller-pops
// (cdecl): once its frame is set up, the function is at 8(%ebp), the words
// at 12(%ebp) and their count at 16(%ebp).
namespace {

__attribute__((naked, noipa)) uint32_t CalleePopsMeasure(const void*, const uint32_t*, uint32_t) {
    asm(R"(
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
)");
}

}  // namespace

namespace testsupport {

uint32_t ArgumentBytesPoppedByCallee(const void* function, std::initializer_list<uint32_t> arguments) {
    return CalleePopsMeasure(function, arguments.begin(), static_cast<uint32_t>(arguments.size()));
}

}  // namespace testsupport

#endif
