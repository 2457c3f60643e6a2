// Critical sections: recursive locks kept inside CRITICAL_SECTION's opaque
// bytes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "platform/win32.h"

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

}  // namespace

extern "C" {

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!lpCriticalSection) return;
    new (lpCriticalSection->opaque) CriticalSectionImpl();
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    if (!cs) return;
    cs->mutex.lock();
    cs->owner.store(GetCurrentThreadId());
    ++cs->recursion;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    if (!cs) return FALSE;
    if (!cs->mutex.try_lock()) return FALSE;
    cs->owner.store(GetCurrentThreadId());
    ++cs->recursion;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    // Leaving a section one does not own would corrupt it; refuse quietly.
    if (!cs || cs->owner.load() != GetCurrentThreadId() || cs->recursion == 0) return;
    if (--cs->recursion == 0) cs->owner.store(0);
    cs->mutex.unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    if (!cs) return;
    cs->magic = 0;
    cs->~CriticalSectionImpl();
}

}  // extern "C"
