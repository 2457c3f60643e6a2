// PortChannel: the byte transport of the host's PrinterPort (table positions 0
// to 2) seen as a FrameChannel, so the engine and the ports themselves run
// FrameExchange over it. Holds the port without owning it; used by the thread
// that uses the port.
#pragma once

#include "engine/FrameExchange.h"
#include "formview/PrinterPort.h"

class PortChannel final : public FrameChannel {
public:
    explicit PortChannel(PrinterPort& target) : port(target) {}

    int32_t Send(const uint8_t* data, uint32_t length) override { return port.Send(data, length); }
    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) override {
        return port.Receive(buffer, capacity, received, timeoutMs);
    }
    void Purge() override { port.Purge(); }

private:
    PrinterPort& port;
};
