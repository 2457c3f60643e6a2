// SimPrinterPort: the host's printer port connected to a PrinterSimulator in the
// same process. The bytes go through a PrinterSession exactly as they would over
// a wire, so the engine, the protocol and the simulator's faults behave as they
// do with printer-sim over TCP; the simulator answers at once, so nothing here
// ever waits (a Receive with nothing to deliver is a timeout at once).
//
// A new port is open, as a host's port is once the host has started. After the
// printer restarts (a write) the connection is dropped: the transport and
// GetStatus fail until Open succeeds again. resetA, resetB, probe and confirm
// use the open connection, or a connection of their own while the port is
// closed (as the plug-in calls them after closing the port).
//
// Threads: see HostPrinterPort. The simulator must outlive the port.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/PrinterSimulator.h"
#include "host/hostkit/HostPrinterPort.h"

class SimPrinterPort final : public HostPrinterPort {
public:
    explicit SimPrinterPort(PrinterSimulator& printer);
    ~SimPrinterPort() override;

    // Transport (positions 0 to 3).
    int32_t Send(const uint8_t* data, uint32_t length) override;
    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) override;
    int32_t Purge() override;
    int32_t IsOpen() override;
    // What the plug-in calls (positions 8 to 10).
    int32_t Open(int32_t flag) override;
    void Close() override;
    int32_t GetStatus(int32_t* state) override;

    HostResult Configure(std::string_view setting) override;
    PrinterSimulator& Printer() { return printer; }

protected:
    int32_t DeviceRequest(uint8_t command) override;

private:
    class Connection;

    int32_t OpenUnderLock(int32_t flag);

    // With the lock held: one of the port's own requests on `connection`.
    int32_t RequestLocked(Connection& connection, uint8_t command, std::span<const uint8_t> payload,
                          std::vector<uint8_t>* data);

    PrinterSimulator& printer;
    std::recursive_mutex mutex;
    std::unique_ptr<Connection> connection;  // null while closed
    uint8_t nextSequence = 0x81;             // the port's own requests; the engine numbers its own
};
