// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// Critical sections: recursive locks kept inside CRITICAL_SECTION's opaque
// bytes.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/platform.h"
#include "platform/win32.h"

// In checked builds (PLATFORM_CHECK_CRITICAL_SECTIONS, or without NDEBUG) a
// section that was never initialised or was deleted stops the program with a
// message naming the call: quietly doing nothing would let every thread in
// at once.
#if defined(PLATFORM_CHECK_CRITICAL_SECTIONS) || !defined(NDEBUG)
#define PLATFORM_CRITICAL_SECTION_CHECKS 1
#else
#define PLATFORM_CRITICAL_SECTION_CHECKS 0
#endif

namespace {

// The critical section kept inside CRITICAL_SECTION's opaque bytes.
struct CriticalSectionImpl {
    static constexpr uint32_t kMagic = 0x43534543;  // "CESC"
    uint32_t magic = kMagic;
    std::recursive_mutex mutex;
    std::atomic<DWORD> owner{0};
    int recursion = 0;
};
static_assert(sizeof(CriticalSectionImpl) <= sizeof(CRITICAL_SECTION));
static_assert(alignof(CriticalSectionImpl) <= alignof(CRITICAL_SECTION));

CriticalSectionImpl* CsOf(LPCRITICAL_SECTION cs) {
    if (!cs) return nullptr;
    auto* impl = reinterpret_cast<CriticalSectionImpl*>(cs->opaque);
    return impl->magic == CriticalSectionImpl::kMagic ? impl : nullptr;
}

// The section, or null (unchecked builds) for one that is not initialised.
CriticalSectionImpl* NeedCs(LPCRITICAL_SECTION cs, const char* call) {
    CriticalSectionImpl* impl = CsOf(cs);
#if PLATFORM_CRITICAL_SECTION_CHECKS
    if (!impl) {
        std::fprintf(stderr, "platform: %s on critical section %p, which was never initialised or has been deleted\n",
                     call, static_cast<void*>(cs));
        std::fflush(stderr);
        std::abort();
    }
#else
    (void)call;
#endif
    return impl;
}

}  // namespace

extern "C" {

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!lpCriticalSection) return;
    new (lpCriticalSection->opaque) CriticalSectionImpl();
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = NeedCs(lpCriticalSection, "EnterCriticalSection");
    if (!cs) return;
    cs->mutex.lock();
    cs->owner.store(GetCurrentThreadId());
    ++cs->recursion;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = NeedCs(lpCriticalSection, "TryEnterCriticalSection");
    if (!cs) return FALSE;
    if (!cs->mutex.try_lock()) return FALSE;
    cs->owner.store(GetCurrentThreadId());
    ++cs->recursion;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = NeedCs(lpCriticalSection, "LeaveCriticalSection");
    // Leaving a section one does not own would corrupt it; refuse quietly.
    if (!cs || cs->owner.load() != GetCurrentThreadId() || cs->recursion == 0) return;
    if (--cs->recursion == 0) cs->owner.store(0);
    cs->mutex.unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = NeedCs(lpCriticalSection, "DeleteCriticalSection");
    if (!cs) return;
    cs->~CriticalSectionImpl();
    // Cleared in the caller's bytes, not in the ended object (a store the
    // compiler may drop), so that a later use is seen for what it is.
    std::memset(lpCriticalSection->opaque, 0, sizeof lpCriticalSection->opaque);
}

}  // extern "C"

namespace platform {

bool CriticalSectionsChecked() { return PLATFORM_CRITICAL_SECTION_CHECKS != 0; }

}  // namespace platform
