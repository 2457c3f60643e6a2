// What every printer port of the host shares: the PrinterPort record the plug-in and the engine see, and its
// operations' trampolines.
#include "host/hostkit/HostPrinterPort.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "engine/PrinterProtocol.h"

namespace {

// One slot of the trampoline pool. A call through the slot holds `lock` for
// as long as it uses the port; releasing the slot takes it too, so it waits
// for the call under way, and a call that comes after finds no port. Calls
// through one slot take turns (a port serialises its requests anyway); a
// plain mutex keeps a stream of calls from starving the release, as a
// readers' lock could.
//
// A trampoline is a bare code address: a pointer kept after its port went
// cannot be told from one handed out later for the same slot. So a slot that
// was given back is taken again only when no other slot is free, the one
// given back longest ago first: a stale pointer answers -1 and reaches no
// port until every other slot has been claimed since (kTrampolineSlots - 1
// ports made after its own). Giving the pointers a generation would need an
// argument to carry it, and `confirm` has none.
struct Slot {
    std::mutex lock;
    HostPrinterPort* port = nullptr;  // under `lock`
    uint64_t releasedAt = 0;          // under `lock`; 0 = never used
};

std::mutex g_claimMutex;  // one claimer at a time
std::array<Slot, HostPrinterPort::kTrampolineSlots> g_slots;
std::atomic<uint64_t> g_releases{0};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// One set of function members per slot; they carry the slot number in their
// code, which is how a call without `this` finds its port.
template <int Slot>
struct PortTrampolines {
    static int32_t WINAPI ResetA(void* deviceInfo) {
        return HostPrinterPort::Dispatch(Slot, PrinterProtocol::kResetA, deviceInfo);
    }
    static int32_t WINAPI ResetB(void* deviceInfo) {
        return HostPrinterPort::Dispatch(Slot, PrinterProtocol::kResetB, deviceInfo);
    }
    static int32_t WINAPI Confirm() { return HostPrinterPort::Dispatch(Slot, PrinterProtocol::kConfirm, nullptr); }
    static int32_t WINAPI Probe(void* deviceInfo) {
        return HostPrinterPort::Dispatch(Slot, PrinterProtocol::kProbe, deviceInfo);
    }
};

namespace {

struct TrampolineSet {
    PrinterPort::DeviceFn resetA;
    PrinterPort::DeviceFn resetB;
    PrinterPort::ConfirmFn confirm;
    PrinterPort::DeviceFn probe;
};

template <int... Slots>
constexpr std::array<TrampolineSet, sizeof...(Slots)> MakeTrampolines(std::integer_sequence<int, Slots...>) {
    return {TrampolineSet{&PortTrampolines<Slots>::ResetA, &PortTrampolines<Slots>::ResetB,
                          &PortTrampolines<Slots>::Confirm, &PortTrampolines<Slots>::Probe}...};
}

constexpr auto kTrampolines = MakeTrampolines(std::make_integer_sequence<int, HostPrinterPort::kTrampolineSlots>{});

}  // namespace

HostPrinterPort::HostPrinterPort() {
    std::lock_guard claim(g_claimMutex);
    // The free slot given back longest ago (a never used one first).
    int chosen = -1;
    uint64_t chosenAt = 0;
    for (int i = 0; i < kTrampolineSlots; ++i) {
        // A slot locked by a call has its port (or is being let go): taken.
        std::unique_lock hold(g_slots[i].lock, std::try_to_lock);
        if (!hold.owns_lock() || g_slots[i].port != nullptr) continue;
        if (chosen < 0 || g_slots[i].releasedAt < chosenAt) {
            chosen = i;
            chosenAt = g_slots[i].releasedAt;
        }
    }
    if (chosen < 0) {
        available = 0;
        return;
    }
    // Only claimers give a slot a port, and they take turns: it is still free.
    std::lock_guard hold(g_slots[chosen].lock);
    g_slots[chosen].port = this;
    slot = chosen;
    resetA = kTrampolines[chosen].resetA;
    resetB = kTrampolines[chosen].resetB;
    confirm = kTrampolines[chosen].confirm;
    probe = kTrampolines[chosen].probe;
    available = 1;
}

HostPrinterPort::~HostPrinterPort() { ReleaseSlot(); }

void HostPrinterPort::ReleaseSlot() {
    if (slot < 0) return;
    // Waits for the calls through the slot that are under way.
    std::lock_guard hold(g_slots[slot].lock);
    if (g_slots[slot].port == this) {
        g_slots[slot].port = nullptr;
        g_slots[slot].releasedAt = g_releases.fetch_add(1) + 1;
    }
}

int32_t HostPrinterPort::Dispatch(int slotIndex, uint8_t command, void* deviceInfo) {
    std::lock_guard hold(g_slots[slotIndex].lock);
    HostPrinterPort* port = g_slots[slotIndex].port;
    if (!port) return -1;  // the port is gone
    if (deviceInfo) port->lastDeviceInfo.store(deviceInfo);
    Counters& c = port->counters;
    switch (command) {
        case PrinterProtocol::kResetA:
            c.resetA.fetch_add(1);
            break;
        case PrinterProtocol::kResetB:
            c.resetB.fetch_add(1);
            break;
        case PrinterProtocol::kConfirm:
            c.confirms.fetch_add(1);
            break;
        case PrinterProtocol::kProbe:
            c.probes.fetch_add(1);
            break;
        default:
            break;
    }
    int32_t result = -1;
    try {
        result = port->DeviceRequest(command);
    } catch (...) {
        result = -1;
    }
    if (result != 0 && command != PrinterProtocol::kProbe) port->TellEvent(PortEvent::kStepFailed);
    return result;
}

void HostPrinterPort::SetEventObserver(EventObserver observer) {
    std::lock_guard lock(observerMutex);
    eventObserver = std::move(observer);
}

void HostPrinterPort::TellEvent(PortEvent event) {
    EventObserver told;
    {
        std::lock_guard lock(observerMutex);
        told = eventObserver;
    }
    if (!told) return;
    try {
        told(event);
    } catch (...) {
        // An observer's failure is not the port's: the call it watched stands.
    }
}

HostPrinterPort::Activity HostPrinterPort::GetActivity() const {
    Activity a;
    a.opens = counters.opens.load();
    a.openFailures = counters.openFailures.load();
    a.closes = counters.closes.load();
    a.statusQueries = counters.statusQueries.load();
    a.resetA = counters.resetA.load();
    a.resetB = counters.resetB.load();
    a.confirms = counters.confirms.load();
    a.probes = counters.probes.load();
    a.lastOpenFlag = counters.lastOpenFlag.load();
    return a;
}

void HostPrinterPort::SetAvailable(Functions functions) {
    INT_PTR value = (functions == Functions::kUsable && slot >= 0) ? 1 : 0;
    if (available != value) available = value;
}

void HostPrinterPort::NoteSetting(std::string_view setting) {
    setting = Trim(setting);
    if (setting == "reset") {
        SetAvailable(Functions::kUsable);
        return;
    }
    size_t eq = setting.find('=');
    if (eq == std::string_view::npos || Trim(setting.substr(0, eq)) != "available") return;
    std::string_view value = Trim(setting.substr(eq + 1));
    if (value == "0")
        SetAvailable(Functions::kUnusable);
    else if (value == "1")
        SetAvailable(Functions::kUsable);
}

void HostPrinterPort::NoteOpen(int32_t flag, bool opened) {
    counters.opens.fetch_add(1);
    counters.lastOpenFlag.store(flag);
    if (!opened) counters.openFailures.fetch_add(1);
}

void HostPrinterPort::NoteClose() { counters.closes.fetch_add(1); }

void HostPrinterPort::NoteStatusQuery() { counters.statusQueries.fetch_add(1); }
