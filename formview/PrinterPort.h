// The host's printer-port object, as the plug-in and the engine see it.
// Shared by the plug-in, the engine and the host (hostkit implements it).
//
// The plug-in calls positions 8, 9 and 10 of the table of operations (Open,
// Close, GetStatus) and the function members at the documented byte offsets
// (32-bit build: available 4, resetA 0x14, resetB 0x18, confirm 0x3C,
// probe 0x50; a 64-bit build keeps the same order with pointer-sized slots).
// Positions 0 to 7 carry the byte transport that the engine uses.
// Function members use the callee-pops convention on 32-bit x86.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

class PrinterPort {
public:
    // 0..7: transport for the engine (engine/EngineResult.h names the
    // results). Send: 0 when every byte went out, -1 when the port is not open
    // or the connection is gone. Receive waits up to timeoutMs for at least one
    // byte: 0 with *received >= 1, 1 when nothing came, -1 when the port is not
    // open or the printer closed the connection (after its last bytes were
    // delivered). Purge drops bytes received and not yet read. IsOpen: 1 while
    // the connection is usable. After the printer restarts, all of them fail
    // until Open succeeds again.
    virtual int32_t Send(const uint8_t* data, uint32_t length) = 0;  // 0
    virtual int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received,
                            uint32_t timeoutMs) = 0;  // 1
    virtual int32_t Purge() = 0;                      // 2
    virtual int32_t IsOpen() = 0;                     // 3
    virtual int32_t Reserved4() { return -1; }        // 4
    virtual int32_t Reserved5() { return -1; }        // 5
    virtual int32_t Reserved6() { return -1; }        // 6
    virtual int32_t Reserved7() { return -1; }        // 7
    // 8..10: what the plug-in calls.
    virtual int32_t Open(int32_t flag) = 0;         // 8: 0 = opened
    virtual void Close() = 0;                       // 9
    virtual int32_t GetStatus(int32_t* state) = 0;  // 10: 0 = written

    using DeviceFn = int32_t(WINAPI*)(void* deviceInfo);
    using ConfirmFn = int32_t(WINAPI*)();

    INT_PTR available = 0;  // nonzero when the function members may be called
    INT_PTR hostSlots1[3] = {};
    DeviceFn resetA = nullptr;  // first preparation step of a reconnect; 0 = success
    DeviceFn resetB = nullptr;  // second preparation step; 0 = success
    INT_PTR hostSlots2[8] = {};
    ConfirmFn confirm = nullptr;  // after a successful open during a reconnect; 0 = success
    INT_PTR hostSlots3[4] = {};
    DeviceFn probe = nullptr;  // while waiting for the printer to come back; 0 = back

protected:
    ~PrinterPort() = default;
};

// Byte offsets of the data members, checked where the layout is known.
namespace printer_port_layout {
inline constexpr size_t kSlot = sizeof(void*);
inline constexpr size_t kAvailable = 1 * kSlot;
inline constexpr size_t kResetA = 5 * kSlot;
inline constexpr size_t kResetB = 6 * kSlot;
inline constexpr size_t kConfirm = 15 * kSlot;
inline constexpr size_t kProbe = 20 * kSlot;
}  // namespace printer_port_layout

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(offsetof(PrinterPort, available) == printer_port_layout::kAvailable);
static_assert(offsetof(PrinterPort, resetA) == printer_port_layout::kResetA);
static_assert(offsetof(PrinterPort, resetB) == printer_port_layout::kResetB);
static_assert(offsetof(PrinterPort, confirm) == printer_port_layout::kConfirm);
static_assert(offsetof(PrinterPort, probe) == printer_port_layout::kProbe);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(printer_port_layout::kAvailable == 4 && printer_port_layout::kResetA == 0x14 &&
              printer_port_layout::kResetB == 0x18 && printer_port_layout::kConfirm == 0x3C &&
              printer_port_layout::kProbe == 0x50);
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
