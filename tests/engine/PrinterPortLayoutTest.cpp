// The host's ports as a caller that knows only the documented layout sees
// them: the operations at table positions 8, 9 and 10, and the data members at
// their byte offsets, read from the raw object.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/PrinterSimulator.h"
#include "formview/PrinterPort.h"
#include "host/hostkit/SimPrinterPort.h"
#include "host/hostkit/TcpPrinterPort.h"
#include "plugin/HostContext.h"

namespace {

// Entry `position` of the object's table of operations (Itanium C++ ABI: the
// object starts with the table's address; `this` is the first argument).
template <typename Fn>
Fn TableEntry(PrinterPort* port, size_t position) {
    void** table = *reinterpret_cast<void***>(port);
    return reinterpret_cast<Fn>(table[position]);
}

template <typename T>
T MemberAt(PrinterPort* port, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(port) + offset, sizeof value);
    return value;
}

}  // namespace

TEST(PrinterPortLayout, OperationsAndMembersSitWhereDocumented) {
    PrinterSimulator printer;
    SimPrinterPort sim(printer);
    PrinterPort* port = &sim;
    ASSERT_EQ(static_cast<void*>(port), static_cast<void*>(&sim));  // the port is the object's start

    using OpenFn = int32_t (*)(PrinterPort*, int32_t);
    using CloseFn = void (*)(PrinterPort*);
    using StatusFn = int32_t (*)(PrinterPort*, int32_t*);
    auto open = TableEntry<OpenFn>(port, 8);
    auto close = TableEntry<CloseFn>(port, 9);
    auto status = TableEntry<StatusFn>(port, 10);

    close(port);
    EXPECT_EQ(sim.IsOpen(), 0);
    int32_t state = -1;
    EXPECT_NE(status(port, &state), 0);
    EXPECT_EQ(open(port, 1), 0);
    EXPECT_EQ(sim.GetActivity().lastOpenFlag, 1);
    ASSERT_EQ(status(port, &state), 0);
    EXPECT_EQ(state, 0);

    EXPECT_EQ(MemberAt<INT_PTR>(port, printer_port_layout::kAvailable), 1);
    auto resetA = MemberAt<PrinterPort::DeviceFn>(port, printer_port_layout::kResetA);
    auto resetB = MemberAt<PrinterPort::DeviceFn>(port, printer_port_layout::kResetB);
    auto confirm = MemberAt<PrinterPort::ConfirmFn>(port, printer_port_layout::kConfirm);
    auto probe = MemberAt<PrinterPort::DeviceFn>(port, printer_port_layout::kProbe);
    ASSERT_TRUE(resetA && resetB && confirm && probe);
    auto context = std::make_unique<HostContext>();
    EXPECT_EQ(resetA(context->deviceInfo), 0);
    EXPECT_EQ(resetB(context->deviceInfo), 0);
    EXPECT_EQ(confirm(), 0);
    EXPECT_EQ(probe(context->deviceInfo), 0);
    EXPECT_EQ(sim.LastDeviceInfo(), context->deviceInfo);
    HostPrinterPort::Activity a = sim.GetActivity();
    EXPECT_EQ(a.resetA, 1u);
    EXPECT_EQ(a.resetB, 1u);
    EXPECT_EQ(a.confirms, 1u);
    EXPECT_EQ(a.probes, 1u);

    ASSERT_TRUE(sim.Configure("available=0"));
    EXPECT_EQ(MemberAt<INT_PTR>(port, printer_port_layout::kAvailable), 0);
}

// Each port has function members of its own, which reach that port only, and
// a port that could get none says so through `available`.
TEST(PrinterPortLayout, FunctionMembersFindTheirOwnPort) {
    PrinterSimulator good;
    PrinterSimulator failing;
    ASSERT_TRUE(failing.Configure("reset-a=fail"));
    SimPrinterPort a(good);
    SimPrinterPort b(failing);
    EXPECT_NE(a.resetA, b.resetA);
    EXPECT_EQ(a.resetA(nullptr), 0);
    EXPECT_NE(b.resetA(nullptr), 0);
    EXPECT_EQ(a.GetActivity().resetA, 1u);
    EXPECT_EQ(b.GetActivity().resetA, 1u);

    // Fill every slot; the next port goes without.
    std::vector<std::unique_ptr<TcpPrinterPort>> many;
    while (true) {
        auto p = std::make_unique<TcpPrinterPort>("127.0.0.1", 9);
        bool has = p->HasFunctions();
        many.push_back(std::move(p));
        if (!has) break;
        ASSERT_LE(many.size(), static_cast<size_t>(HostPrinterPort::kTrampolineSlots));
    }
    const TcpPrinterPort& without = *many.back();
    EXPECT_EQ(without.available, 0);
    EXPECT_EQ(without.resetA, nullptr);
    EXPECT_EQ(without.probe, nullptr);
    many.pop_back();
    many.pop_back();  // frees a slot for the next port
    TcpPrinterPort again("127.0.0.1", 9);
    EXPECT_TRUE(again.HasFunctions());
    EXPECT_EQ(again.available, 1);
}
