// The host's printer ports lend the plug-in plain function pointers (resets,
// confirm, probe) that find their port through a slot of a fixed pool. A
// worker may be calling through a slot while the port is destroyed on
// another thread: the destruction waits for the call under way, later calls
// answer -1 without touching the port, and nothing races (this suite runs
// under ThreadSanitizer too).
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PrinterSimulator.h"
#include "host/hostkit/SimPrinterPort.h"

namespace {

// A worker that calls one function member without end, counting the calls
// that found their port and those that found it gone.
class SlotCaller {
public:
    explicit SlotCaller(PrinterPort::DeviceFn call) : call(call), worker([this] { Run(); }) {}
    ~SlotCaller() {
        stop = true;
        worker.join();
    }
    uint32_t Answered() const { return answered.load(); }
    uint32_t Gone() const { return gone.load(); }

private:
    void Run() {
        while (!stop.load()) {
            if (call(nullptr) == -1)
                gone.fetch_add(1);
            else
                answered.fetch_add(1);
        }
    }
    PrinterPort::DeviceFn call;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> answered{0};
    std::atomic<uint32_t> gone{0};
    std::thread worker;
};

}  // namespace

// Ports destroyed while a worker calls through their slots, round after
// round: the calls before answer from the port, the calls after answer -1.
TEST(PortSlots, APortDestroyedWhileCalledThroughItsSlotIsNeverUsedAfter) {
    PrinterSimulator printer;
    for (int round = 0; round < 50; ++round) {
        auto port = std::make_unique<SimPrinterPort>(printer);
        ASSERT_TRUE(port->HasFunctions());
        ASSERT_EQ(port->Open(0), 0);
        PrinterPort::DeviceFn probe = port->probe;
        SlotCaller caller(probe);
        while (caller.Answered() < 5) std::this_thread::yield();
        port.reset();
        const uint32_t answeredBefore = caller.Answered();
        while (caller.Gone() < 5) std::this_thread::yield();
        // No call reached the port once it was gone.
        EXPECT_LE(caller.Answered(), answeredBefore + 1);
    }
}

// Several ports, each called from its own worker, destroyed in turn: a
// slot's calls never reach another slot's port.
TEST(PortSlots, EachSlotReachesItsOwnPort) {
    PrinterSimulator printer;
    constexpr int kPorts = 6;
    std::vector<std::unique_ptr<SimPrinterPort>> ports;
    std::vector<std::unique_ptr<SlotCaller>> callers;
    for (int i = 0; i < kPorts; ++i) {
        ports.push_back(std::make_unique<SimPrinterPort>(printer));
        ASSERT_EQ(ports.back()->Open(0), 0);
    }
    for (int i = 0; i < kPorts; ++i) callers.push_back(std::make_unique<SlotCaller>(ports[i]->resetA));
    for (int i = 0; i < kPorts; ++i)
        while (callers[i]->Answered() < 3) std::this_thread::yield();
    for (int i = 0; i < kPorts; i += 2) ports[i].reset();
    for (int i = 0; i < kPorts; i += 2)
        while (callers[i]->Gone() < 3) std::this_thread::yield();
    for (int i = 1; i < kPorts; i += 2) {
        const uint32_t before = ports[i]->GetActivity().resetA;
        while (ports[i]->GetActivity().resetA < before + 3) std::this_thread::yield();
        EXPECT_EQ(callers[i]->Gone(), 0u) << "port " << i << " is still there";
    }
    callers.clear();
}

// Function pointers kept after their port went, while new ports come and
// take the other slots: every call answers -1 and no new port hears of it,
// for each of the four function members. Only when every other slot has
// been claimed since is the stale slot taken again.
TEST(PortSlots, AStalePointerAnswersFailureAndReachesNoLaterPort) {
    PrinterSimulator printer;
    auto gone = std::make_unique<SimPrinterPort>(printer);
    ASSERT_TRUE(gone->HasFunctions());
    const PrinterPort::DeviceFn resetA = gone->resetA;
    const PrinterPort::DeviceFn resetB = gone->resetB;
    const PrinterPort::ConfirmFn confirm = gone->confirm;
    const PrinterPort::DeviceFn probe = gone->probe;
    gone.reset();

    std::vector<std::unique_ptr<SimPrinterPort>> later;
    for (int i = 0; i + 1 < HostPrinterPort::kTrampolineSlots; ++i) {
        later.push_back(std::make_unique<SimPrinterPort>(printer));
        ASSERT_TRUE(later.back()->HasFunctions()) << i;
        ASSERT_EQ(later.back()->Open(0), 0);
        EXPECT_NE(later.back()->probe, probe) << "port " << i << " took the slot of the port that went";

        EXPECT_EQ(resetA(nullptr), -1);
        EXPECT_EQ(resetB(nullptr), -1);
        EXPECT_EQ(confirm(), -1);
        EXPECT_EQ(probe(nullptr), -1);
    }
    for (const auto& port : later) {
        const HostPrinterPort::Activity activity = port->GetActivity();
        EXPECT_EQ(activity.resetA + activity.resetB + activity.confirms + activity.probes, 0u);
    }

    // Each later port's own pointers still reach it.
    EXPECT_EQ(later.front()->probe(nullptr), 0);
    EXPECT_EQ(later.front()->GetActivity().probes, 1u);

    // The last free slot is the stale one: the pool's one limit.
    auto last = std::make_unique<SimPrinterPort>(printer);
    ASSERT_TRUE(last->HasFunctions());
    EXPECT_EQ(last->probe, probe);
}
