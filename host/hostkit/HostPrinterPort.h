// HostPrinterPort: what the host's printer ports have in common, on top of the
// PrinterPort object the plug-in and the engine see (formview/PrinterPort.h).
//
// Table positions 0 to 10 are PrinterPort's; a port connects to a printer that
// speaks engine/PrinterProtocol.h, and the engine's bytes and the port's own
// requests (open, status, resets, confirm, probe) travel the same connection.
// The operations added here (Configure, Activity, ...) come after position 10
// and are for the host, the utility and tests only.
//
// Function members. resetA, resetB, confirm and probe are plain function
// pointers called without the object (confirm even without an argument), so
// each port claims one slot of a fixed pool of per-slot trampolines; slot i's
// trampolines find the port registered in slot i and run its DeviceRequest.
// When all kTrampolineSlots slots are taken, a new port leaves the pointers
// null and `available` 0, which the plug-in reads as "functions not usable".
// The deviceInfo argument is recorded (LastDeviceInfo) but not needed.
//
// `available` is the port's view of whether the printer's preparation and probe
// functions may be used: it is refreshed when the port opens or closes and when
// an available=0|1 or reset setting goes through Configure.
//
// A call through a function member holds its slot for as long as it runs, and
// a port gives its slot back (ReleaseSlot) before it goes: that waits for the
// calls under way, and a call after that answers -1 without touching the
// port. Each final port class calls ReleaseSlot first thing in its
// destructor, while its own members still stand (the base destructor calls
// it too, for a port that never ran). A slot given back is claimed again only
// when no other slot is free, the one given back longest ago first, so a
// function pointer kept past its port answers -1 and touches no other port
// until kTrampolineSlots - 1 more ports have been made after its own.
//
// Threads: every operation may be called from any thread; a port serialises
// its operations itself. Results: 0 = success for Open, GetStatus and the function members
// (the plug-in's rule), kPortOk/kPortTimeout/kPortClosed for the transport.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "formview/PrinterPort.h"
#include "host/hostkit/HostResult.h"

class HostPrinterPort : public PrinterPort {
public:
    static constexpr int kTrampolineSlots = 32;

    // How often each entry was used, for tests and the utility's status line.
    struct Activity {
        uint32_t opens = 0;         // Open calls
        uint32_t openFailures = 0;  // Open calls that did not answer 0
        uint32_t closes = 0;
        uint32_t statusQueries = 0;
        uint32_t resetA = 0;
        uint32_t resetB = 0;
        uint32_t confirms = 0;
        uint32_t probes = 0;
        int32_t lastOpenFlag = -1;
    };

    HostPrinterPort(const HostPrinterPort&) = delete;
    HostPrinterPort& operator=(const HostPrinterPort&) = delete;
    virtual ~HostPrinterPort();

    // Applies a simulator setting ("write=refuse", "restart-ms=500", ...) to the
    // printer behind the port; kRejected (or kUnreachable) with the printer's
    // reason when it was not applied.
    virtual HostResult Configure(std::string_view setting) = 0;

    Activity GetActivity() const;

    // What the port tells an observer: an open answered, or one of the
    // reconnect's preparation or confirm steps failed (a failed probe is the
    // restart wait's normal answer and is not told).
    enum class PortEvent { kOpened, kOpenFailed, kStepFailed };
    using EventObserver = std::function<void(PortEvent event)>;
    // Called on the thread that made the call, after the port's own lock is
    // let go, so the observer may wait for another thread that uses the port.
    void SetEventObserver(EventObserver observer);
    void* LastDeviceInfo() const { return lastDeviceInfo.load(); }
    // Whether this port holds a trampoline slot (its function members are set).
    bool HasFunctions() const { return slot >= 0; }

protected:
    HostPrinterPort();

    // Runs one of PrinterProtocol's kResetA, kResetB, kConfirm or kProbe with
    // the printer: 0 when the printer acknowledged, another value otherwise.
    virtual int32_t DeviceRequest(uint8_t command) = 0;

    // Whether the printer's preparation and probe functions may be used.
    enum class Functions { kUsable, kUnusable };
    // What the printer's answer to an open says about them (its data byte).
    static Functions FunctionsOfOpenAnswer(uint8_t answer) {
        return answer != 0 ? Functions::kUsable : Functions::kUnusable;
    }

    // Gives the trampoline slot back, waiting for calls through it that are
    // under way; later calls answer -1. Safe to call twice.
    void ReleaseSlot();

    // Writes `available` only when it changes, so readers on another thread see
    // no needless writes.
    void SetAvailable(Functions functions);
    // Updates `available` from a setting about to be sent to the printer.
    void NoteSetting(std::string_view setting);
    void NoteOpen(int32_t flag, bool opened);
    void NoteClose();
    void NoteStatusQuery();
    // Tells the observer, if any; call without the port's own lock.
    void TellEvent(PortEvent event);

private:
    template <int Slot>
    friend struct PortTrampolines;
    static int32_t Dispatch(int slot, uint8_t command, void* deviceInfo);

    std::mutex observerMutex;
    EventObserver eventObserver;
    int slot = -1;
    std::atomic<void*> lastDeviceInfo{nullptr};
    struct Counters {
        std::atomic<uint32_t> opens{0}, openFailures{0}, closes{0}, statusQueries{0};
        std::atomic<uint32_t> resetA{0}, resetB{0}, confirms{0}, probes{0};
        std::atomic<int32_t> lastOpenFlag{-1};
    } counters;
};
