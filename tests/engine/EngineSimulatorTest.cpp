// The engine module, loaded by ordinal as the plug-in loads it, driving the
// printer simulator through the host's in-process printer port, on the
// platform's virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineResult.h"
#include "engine/PrinterSimulator.h"
#include "formview/HostMessages.h"
#include "host/hostkit/SimPrinterPort.h"
#include "plugin/HostContext.h"
#include "tests/engine/EngineModule.h"
#include "tests/support/LeakCheckedTest.h"

namespace {

const uint16_t kWords[8] = {1, 1, 3, 0, 4, 1, 5, 1};

struct ProgressLog {
    std::vector<int32_t> percents;
    std::set<void*> contexts;
};
ProgressLog* g_progress = nullptr;

int32_t WINAPI RecordProgress(int32_t percent, void* context) {
    if (g_progress) {
        g_progress->percents.push_back(percent);
        g_progress->contexts.insert(context);
    }
    return 1;
}

class EngineWithSimulator : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        platform::UseVirtualClock();
        ASSERT_TRUE(engine.Complete());
        port = std::make_unique<SimPrinterPort>(printer);
        ASSERT_EQ(port->IsOpen(), 1);
        handle = engine.Open(port.get());
        ASSERT_NE(handle, 0u);
    }
    void TearDown() override {
        engine.Close(&handle);
        port.reset();
        platform::UseRealClock();
        LeakCheckedTest::TearDown();
    }

    void* DeviceInfo() { return context->deviceInfo; }
    // Moves past the whole restart after a write and reopens the port.
    void BringBack() {
        platform::AdvanceVirtualClock(PrinterSimulator::kDefaultRestartMs + PrinterSimulator::kDefaultReadyMs);
        ASSERT_EQ(port->Open(1), 0);
    }
    int32_t ReadInto(SettingsBlock* block) {
        *block = SettingsBlock::ForRead();
        return engine.Read(handle, block->bytes);
    }

    EngineModule engine;
    PrinterSimulator printer;
    std::unique_ptr<SimPrinterPort> port;
    std::unique_ptr<HostContext> context = std::make_unique<HostContext>();
    EngineHandle handle = 0;
};

}  // namespace

// Only ordinals 2 to 8 are in the module's table.
TEST(EngineModuleExports, AreOrdinalsTwoToEight) {
    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    std::set<int> ordinals;
    for (const platform::ExportInfo& e : platform::ListModuleExports(engine.Handle())) ordinals.insert(e.ordinal);
    EXPECT_EQ(ordinals, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(engine.Find(1), nullptr);
    EXPECT_EQ(engine.Find(9), nullptr);
}

TEST(EngineHandles, OpenCloseAndUnknownHandles) {
    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    EXPECT_EQ(engine.Open(nullptr), 0u);

    PrinterSimulator printer;
    SimPrinterPort port(printer);
    EngineHandle a = engine.Open(&port);
    EngineHandle b = engine.Open(&port);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);

    EngineHandle closed = a;
    EXPECT_EQ(engine.Close(&a), kEngineSuccess);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(engine.Close(&a), kEngineSuccess);  // 0 is ignored
    EXPECT_EQ(a, 0u);
    EngineHandle again = closed;
    EXPECT_EQ(engine.Close(&again), kEngineNoSuchHandle);
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(engine.Close(nullptr), kEngineBadArgument);

    SettingsBlock block = SettingsBlock::ForRead();
    uint8_t test[2] = {1, 1};
    EXPECT_EQ(engine.Read(closed, block.bytes), kEngineNoSuchHandle);
    EXPECT_EQ(engine.Write(closed, block.bytes), kEngineNoSuchHandle);
    EXPECT_EQ(engine.Test(closed, test), kEngineNoSuchHandle);
    EXPECT_EQ(engine.SetCallback(closed, &RecordProgress, nullptr), kEngineNoSuchHandle);
    EXPECT_EQ(engine.ClearCallback(closed), kEngineNoSuchHandle);
    EXPECT_EQ(engine.Read(0, block.bytes), kEngineNoSuchHandle);

    // The other engine on the same port is untouched.
    EXPECT_EQ(engine.Read(b, block.bytes), kEngineSuccess);
    EXPECT_EQ(engine.Close(&b), kEngineSuccess);
}

TEST_F(EngineWithSimulator, NullBlocksAreRefused) {
    EXPECT_EQ(engine.Read(handle, nullptr), kEngineBadArgument);
    EXPECT_EQ(engine.Write(handle, nullptr), kEngineBadArgument);
    EXPECT_EQ(engine.Test(handle, nullptr), kEngineBadArgument);
    EXPECT_EQ(printer.AcceptedWrites(), 0u);
}

// Written settings come back from the printer once it has restarted, and the
// tail the reader set is echoed as it was set.
TEST_F(EngineWithSimulator, WriteThenReadRoundTrip) {
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);
    EXPECT_EQ(printer.AcceptedWrites(), 1u);
    BringBack();

    SettingsBlock read;
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(read, written);

    PrinterSimulator::Settings stored = printer.StoredSettings();
    EXPECT_EQ(0, std::memcmp(stored.data(), written.bytes, 16));
}

// What the port sees after a write: the connection is gone, the probe fails
// for restart-ms, then the status is "not ready" for ready-ms, then ready.
TEST_F(EngineWithSimulator, RestartSequenceAsThePortSeesIt) {
    ASSERT_TRUE(printer.Configure("restart-ms=3000"));
    ASSERT_TRUE(printer.Configure("ready-ms=600"));
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);

    int32_t state = -7;
    SettingsBlock read;
    EXPECT_EQ(port->IsOpen(), 0);
    EXPECT_NE(port->GetStatus(&state), 0);
    EXPECT_EQ(ReadInto(&read), kEngineCommFailed);
    EXPECT_NE(port->probe(DeviceInfo()), 0);
    EXPECT_NE(port->Open(1), 0);
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kRestarting);

    platform::AdvanceVirtualClock(2999);
    EXPECT_NE(port->probe(DeviceInfo()), 0);
    platform::AdvanceVirtualClock(1);
    EXPECT_EQ(port->probe(DeviceInfo()), 0);
    ASSERT_EQ(port->Open(1), 0);
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(state, PrinterSimulator::kStateNotReady);
    EXPECT_EQ(ReadInto(&read), kEngineBusy);

    platform::AdvanceVirtualClock(599);
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(state, PrinterSimulator::kStateNotReady);
    platform::AdvanceVirtualClock(1);
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(state, 0);
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(read, written);
}

// With the default timings, a "Set" that waits as the plug-in does by default
// (ten 500 ms sleeps, then a probe every 2000 ms; status every 200 ms; 1000 ms
// before the first read) finds the printer back at the first probe, ready at
// the first status query and right at the first read.
TEST_F(EngineWithSimulator, DefaultTimingsSucceedAtFirstProbeAndFirstRead) {
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);
    port->Close();
    for (int i = 0; i < 10; ++i) Sleep(500);
    ASSERT_NE(port->available, 0);
    EXPECT_EQ(port->probe(DeviceInfo()), 0);

    port->Close();
    EXPECT_EQ(port->resetA(DeviceInfo()), 0);
    EXPECT_EQ(port->resetB(DeviceInfo()), 0);
    ASSERT_EQ(port->Open(1), 0);
    EXPECT_EQ(port->confirm(), 0);
    int32_t state = -1;
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_TRUE(state == 0);

    Sleep(1000);
    SettingsBlock read;
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(read, written);

    HostPrinterPort::Activity activity = port->GetActivity();
    EXPECT_EQ(activity.probes, 1u);
    EXPECT_EQ(activity.openFailures, 0u);
    EXPECT_EQ(activity.lastOpenFlag, 1);
    EXPECT_EQ(port->LastDeviceInfo(), DeviceInfo());
}

TEST_F(EngineWithSimulator, ProgressGoesToTheCallbackWithItsContext) {
    ProgressLog log;
    g_progress = &log;
    int contextObject = 0;
    ASSERT_EQ(engine.SetCallback(handle, &RecordProgress, &contextObject), kEngineSuccess);
    SettingsBlock read;
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(log.percents, (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(log.contexts, (std::set<void*>{&contextObject}));

    // A failing operation ends its progress too.
    uint8_t badPattern[2] = {9, 1};
    EXPECT_EQ(engine.Test(handle, badPattern), kEngineRejected);
    EXPECT_EQ(log.percents, (std::vector<int32_t>{0, 100, 0, 100}));

    ASSERT_EQ(engine.ClearCallback(handle), kEngineSuccess);
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(log.percents.size(), 4u);
    g_progress = nullptr;
}

// The test block is the pattern 1 to 5, then 1; the printer records what it
// sounded and rejects anything else.
TEST_F(EngineWithSimulator, TestBuzzerSoundsValidPatternsOnly) {
    static const struct {
        uint8_t pattern;
        uint8_t second;
        int32_t result;
    } cases[] = {
        {3, 1, kEngineSuccess},  {1, 1, kEngineSuccess},  {5, 1, kEngineSuccess},
        {0, 1, kEngineRejected}, {6, 1, kEngineRejected}, {2, 0, kEngineRejected},
    };
    std::vector<uint8_t> expected;
    for (const auto& c : cases) {
        uint8_t block[2] = {c.pattern, c.second};
        EXPECT_EQ(engine.Test(handle, block), c.result) << int(c.pattern) << " " << int(c.second);
        if (c.result == kEngineSuccess) expected.push_back(c.pattern);
    }
    EXPECT_EQ(printer.SoundedPatterns(), expected);
}

TEST_F(EngineWithSimulator, EngineFailsWhileThePortIsClosed) {
    port->Close();
    SettingsBlock read;
    EXPECT_EQ(ReadInto(&read), kEngineCommFailed);
    uint8_t test[2] = {2, 1};
    EXPECT_EQ(engine.Test(handle, test), kEngineCommFailed);
    ASSERT_EQ(port->Open(0), 0);
    EXPECT_EQ(ReadInto(&read), kEngineSuccess);
}

// Each fault setting, on a fresh printer, and what the plug-in then gets from
// the engine or from the port.
TEST(EngineFaults, EachSettingGivesTheResultThePluginSees) {
    enum class Step { kWrite, kRead, kTest, kOpen, kStatus, kResetA, kResetB, kConfirm, kAvailable };
    static const struct {
        const char* setting;
        Step step;
        int32_t expected;  // the result; for kStatus the state, for kAvailable the member
    } cases[] = {
        {"write=refuse", Step::kWrite, kEngineRefused},
        {"write=accept", Step::kWrite, kEngineSuccess},
        {"write-result=2", Step::kWrite, 2},
        {"write-result=1", Step::kWrite, kEngineSuccess},
        {"read-fail=1", Step::kRead, kEnginePrinterFailed},
        {"read-fail=0", Step::kRead, kEngineSuccess},
        {"test=refuse", Step::kTest, kEngineRefused},
        {"test=accept", Step::kTest, kEngineSuccess},
        {"open-fail=1", Step::kOpen, kEngineRefused},
        {"open-fail=0", Step::kOpen, 0},
        {"status=fail", Step::kStatus, -1000},  // GetStatus fails
        {"status=16", Step::kStatus, 16},
        {"status=100", Step::kStatus, 100},
        {"status=-1", Step::kStatus, -1},
        {"reset-a=fail", Step::kResetA, kEnginePrinterFailed},
        {"reset-a=ok", Step::kResetA, 0},
        {"reset-b=fail", Step::kResetB, kEnginePrinterFailed},
        {"reset-b=ok", Step::kResetB, 0},
        {"confirm=fail", Step::kConfirm, kEnginePrinterFailed},
        {"confirm=ok", Step::kConfirm, 0},
        {"available=0", Step::kAvailable, 0},
        {"available=1", Step::kAvailable, 1},
    };
    platform::UseVirtualClock();
    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    auto context = std::make_unique<HostContext>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        PrinterSimulator printer;
        SimPrinterPort port(printer);
        EngineHandle h = engine.Open(&port);
        ASSERT_NE(h, 0u);
        std::string error;
        ASSERT_TRUE(printer.Configure(c.setting, &error)) << error;
        SettingsBlock block = SettingsBlock::Of(kWords);
        uint8_t test[2] = {4, 1};
        int32_t state = -1000;
        switch (c.step) {
            case Step::kWrite:
                EXPECT_EQ(engine.Write(h, block.bytes), c.expected);
                break;
            case Step::kRead: {
                SettingsBlock read = SettingsBlock::ForRead();
                EXPECT_EQ(engine.Read(h, read.bytes), c.expected);
                break;
            }
            case Step::kTest:
                EXPECT_EQ(engine.Test(h, test), c.expected);
                break;
            case Step::kOpen:
                EXPECT_EQ(port.Open(1), c.expected);
                break;
            case Step::kStatus:
                if (c.expected == -1000) {
                    EXPECT_NE(port.GetStatus(&state), 0);
                } else {
                    EXPECT_EQ(port.GetStatus(&state), 0);
                    EXPECT_EQ(state, c.expected);
                }
                break;
            case Step::kResetA:
                EXPECT_EQ(port.resetA(context->deviceInfo), c.expected);
                break;
            case Step::kResetB:
                EXPECT_EQ(port.resetB(context->deviceInfo), c.expected);
                break;
            case Step::kConfirm:
                EXPECT_EQ(port.confirm(), c.expected);
                break;
            case Step::kAvailable:
                port.Close();  // the plug-in closes the port before it looks
                EXPECT_EQ(port.available, c.expected);
                break;
        }
        engine.Close(&h);
    }
    platform::UseRealClock();
}

class EngineFaultSequences : public EngineWithSimulator {};

// A refused write leaves the printer as it was: no restart, old settings.
TEST_F(EngineFaultSequences, RefusedWriteDoesNotRestart) {
    PrinterSimulator::Settings before = printer.StoredSettings();
    ASSERT_TRUE(printer.Configure("write=refuse"));
    SettingsBlock written = SettingsBlock::Of(kWords);
    EXPECT_EQ(engine.Write(handle, written.bytes), kEngineRefused);
    EXPECT_EQ(port->IsOpen(), 1);
    SettingsBlock read;
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(0, std::memcmp(read.bytes, before.data(), 16));
    EXPECT_EQ(printer.AcceptedWrites(), 0u);
}

// read-fail=N fails exactly N reads, as the plug-in's read-back loop sees them.
TEST_F(EngineFaultSequences, ReadFailCountsDown) {
    ASSERT_TRUE(printer.Configure("read-fail=3"));
    SettingsBlock read;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadInto(&read), kEnginePrinterFailed) << i;
    EXPECT_EQ(ReadInto(&read), kEngineSuccess);
}

// The plug-in compares all 36 bytes; the two read-back faults differ in the
// settings or in the echoed tail only.
TEST_F(EngineFaultSequences, ReadbackFaultsChangeWhatIsReported) {
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);
    BringBack();
    SettingsBlock read;

    ASSERT_TRUE(printer.Configure("readback=differ"));
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_FALSE(read.SameSettings(written));
    EXPECT_TRUE(read.SameTail(written));

    ASSERT_TRUE(printer.Configure("readback=differ-tail"));
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_TRUE(read.SameSettings(written));
    EXPECT_FALSE(read.SameTail(written));

    ASSERT_TRUE(printer.Configure("readback=same"));
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(read, written);
}

// readback=drop: the printer answers the write, comes back, and goes off at
// the first read: no answer, the port's connection gone, and it stays off
// (open and the reconnect's preparation fail) until restart=normal.
TEST_F(EngineFaultSequences, ReadbackDropTakesThePrinterOffAtTheRead) {
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);
    BringBack();
    ASSERT_TRUE(printer.Configure("readback=drop"));
    SettingsBlock read;
    EXPECT_NE(ReadInto(&read), kEngineSuccess);
    platform::AdvanceVirtualClock(3600 * 1000);
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kDown);
    EXPECT_NE(ReadInto(&read), kEngineSuccess);
    EXPECT_NE(port->Open(1), 0);
    EXPECT_NE(port->resetA(DeviceInfo()), 0);

    ASSERT_TRUE(port->Configure("restart=normal"));
    platform::AdvanceVirtualClock(3600 * 1000);
    ASSERT_EQ(port->Open(1), 0);
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(read, written);
}

// restart=never: the printer stays off (probe and open fail) however long one
// waits, until restart=normal brings it back.
TEST_F(EngineFaultSequences, RestartNeverKeepsThePrinterOff) {
    ASSERT_TRUE(printer.Configure("restart=never"));
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);
    platform::AdvanceVirtualClock(3600 * 1000);
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kDown);
    EXPECT_NE(port->probe(DeviceInfo()), 0);
    EXPECT_NE(port->Open(1), 0);
    EXPECT_NE(port->resetA(DeviceInfo()), 0);

    ASSERT_TRUE(port->Configure("restart=normal"));
    EXPECT_EQ(port->probe(DeviceInfo()), 0);
    ASSERT_EQ(port->Open(1), 0);
    SettingsBlock read;
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(read, written);
}

// open-fail=N refuses N opens; the plug-in's reconnect tries ten times.
TEST_F(EngineFaultSequences, OpenFailCountsDown) {
    ASSERT_TRUE(printer.Configure("open-fail=9"));
    int attempts = 0;
    int32_t r = -1;
    while (attempts < 10 && r != 0) {
        r = port->Open(1);
        ++attempts;
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(attempts, 10);
    EXPECT_EQ(port->GetActivity().openFailures, 9u);

    ASSERT_TRUE(printer.Configure("open-fail=10"));
    for (int i = 0; i < 10; ++i) EXPECT_NE(port->Open(1), 0) << i;
    EXPECT_EQ(port->IsOpen(), 0);
    EXPECT_EQ(port->Open(1), 0);
}

// "reset" puts every fault and timing back to its default.
TEST_F(EngineFaultSequences, ResetRestoresDefaults) {
    for (const char* s : {"write=refuse", "read-fail=5", "test=refuse", "status=fail", "restart-ms=99999",
                          "ready-ms=99999", "reset-a=fail", "available=0"})
        ASSERT_TRUE(port->Configure(s)) << s;
    EXPECT_EQ(port->available, 0);
    ASSERT_TRUE(port->Configure("reset"));
    EXPECT_EQ(port->available, 1);
    int32_t state = -1;
    EXPECT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(port->resetA(DeviceInfo()), 0);
    uint8_t test[2] = {1, 1};
    EXPECT_EQ(engine.Test(handle, test), kEngineSuccess);
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);
    BringBack();  // default timings again
    SettingsBlock read;
    EXPECT_EQ(ReadInto(&read), kEngineSuccess);
}

TEST(PrinterSimulatorSettings, RefusesUnknownKeysAndBadValues) {
    static const char* const bad[] = {
        "write=maybe",
        "write-result=0",
        "write-result=-2",
        "write-result=2147483648",
        "write-result=",
        "read-fail=-1",
        "read-fail=x",
        "readback=other",
        "restart=sometimes",
        "restart-ms=",
        "ready-ms=1.5",
        "open-fail=",
        "available=2",
        "reset-a=yes",
        "reset-b=",
        "confirm=no",
        "status=",
        "status=ok",
        "test=",
        "volume=3",
        "write",
        "",
        "reset=1",
    };
    PrinterSimulator printer;
    for (const char* s : bad) {
        std::string error;
        EXPECT_FALSE(printer.Configure(s, &error)) << s;
        EXPECT_FALSE(error.empty()) << s;
    }
    // Nothing of the above changed the printer: a write still works as always.
    SimPrinterPort port(printer);
    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    EngineHandle h = engine.Open(&port);
    SettingsBlock read = SettingsBlock::ForRead();
    EXPECT_EQ(engine.Read(h, read.bytes), kEngineSuccess);
    uint8_t test[2] = {1, 1};
    EXPECT_EQ(engine.Test(h, test), kEngineSuccess);
    engine.Close(&h);
}

TEST(PrinterSimulatorSettings, HelpNamesEverySetting) {
    std::string help = PrinterSimulator::SettingsHelp();
    for (const char* key :
         {"write=refuse", "write-result=N", "read-fail=N", "readback=differ", "readback=differ-tail", "readback=drop",
          "restart=never", "restart-ms=N", "ready-ms=N", "open-fail=N", "available=0", "reset-a=fail", "reset-b=fail",
          "confirm=fail", "status=N", "status=fail", "test=refuse", "reset"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
}

namespace {

struct RestartWait {
    int32_t result = 0;
    int probes = 0;
    int statusQueries = 0;
};

// The wait that follows a write, as the page base performs it with its default
// restart timing (10 x 500 ms, then up to 10 probes 2000 ms apart), its
// reconnect (close, resetA, resetB, up to ten opens 500 ms apart, confirm) and
// its ready wait (a status query every 200 ms for up to 60 s). Here it shows
// which result each timing and fault of the printer leads to.
RestartWait WaitLikeThePlugin(PrinterPort& port, void* deviceInfo) {
    RestartWait w;
    port.Close();
    for (int i = 0; i < 10; ++i) Sleep(500);
    bool back = false;
    for (int j = 0; j < 10 && !back; ++j) {
        if (port.available && (++w.probes, port.probe(deviceInfo) == 0))
            back = true;
        else
            Sleep(2000);
    }
    if (!back) {
        w.result = -66;
        return w;
    }
    port.Close();
    int32_t reconnect = -60;
    if (!port.available || port.resetA(deviceInfo) != 0 || !port.available || port.resetB(deviceInfo) != 0) {
        reconnect = -68;
    } else {
        for (int i = 0; i < 10; ++i) {
            if (port.Open(1) == 0) {
                reconnect = (!port.available || port.confirm() != 0) ? -68 : 0;
                break;
            }
            Sleep(500);
        }
    }
    if (reconnect == -60) {
        w.result = -60;
        return w;
    }
    DWORD start = GetTickCount();
    do {
        int32_t state = 0;
        ++w.statusQueries;
        if (port.GetStatus(&state) != 0) {
            w.result = -64;
            return w;
        }
        if (IsReadyState(state)) {
            w.result = 1;
            return w;
        }
        Sleep(200);
    } while (GetTickCount() - start < 60000);
    w.result = -64;
    return w;
}

}  // namespace

TEST(EngineRestartTimeline, TimingsAndFaultsGiveThePluginsWaitResults) {
    static const struct {
        std::vector<const char*> settings;
        int32_t result;
        int probes;         // -1: not checked
        int statusQueries;  // -1: not checked
    } cases[] = {
        {{}, 1, 1, 1},                       // back at the first probe, ready at once
        {{"restart-ms=8000"}, 1, 3, 1},      // probes at 5 s and 7 s fail, 9 s works
        {{"restart-ms=30000"}, -66, 10, 0},  // the last probe, at 23 s, is too early
        {{"restart=never"}, -66, 10, 0},
        {{"available=0"}, -66, 0, 0},      // no probe without the functions
        {{"ready-ms=10000"}, 1, 1, 41},    // not ready from 3 s to 13 s; queries from 5 s
        {{"ready-ms=70000"}, -64, 1, -1},  // still not ready after 60 s
        {{"status=16"}, -64, 1, -1},
        {{"status=18"}, 1, 1, 1},
        {{"status=fail"}, -64, 1, 1},
        {{"reset-a=fail"}, -64, 1, 1},  // -68 goes on; the closed port has no status
        {{"confirm=fail"}, 1, 1, 1},    // -68 after the open; the port is open
        {{"open-fail=9"}, 1, 1, 1},     // the tenth open works
        {{"open-fail=10"}, -60, 1, 0},
    };
    platform::UseVirtualClock();
    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    auto context = std::make_unique<HostContext>();
    for (const auto& c : cases) {
        std::string name;
        for (const char* s : c.settings) name += std::string(s) + " ";
        SCOPED_TRACE(name.empty() ? "defaults" : name);
        PrinterSimulator printer;
        SimPrinterPort port(printer);
        for (const char* s : c.settings) ASSERT_TRUE(printer.Configure(s)) << s;
        EngineHandle h = engine.Open(&port);
        SettingsBlock written = SettingsBlock::Of(kWords);
        ASSERT_EQ(engine.Write(h, written.bytes), kEngineSuccess);
        RestartWait w = WaitLikeThePlugin(port, context->deviceInfo);
        EXPECT_EQ(w.result, c.result);
        if (c.probes >= 0) {
            EXPECT_EQ(w.probes, c.probes);
        }
        if (c.statusQueries >= 0) {
            EXPECT_EQ(w.statusQueries, c.statusQueries);
        }
        engine.Close(&h);
    }
    platform::UseRealClock();
}

// Settings put into the printer directly are what the engine reads.
TEST_F(EngineWithSimulator, ReadsSettingsStoredInThePrinter) {
    SettingsBlock wanted = SettingsBlock::Of(kWords);
    PrinterSimulator::Settings settings{};
    std::memcpy(settings.data(), wanted.bytes, settings.size());
    printer.SetStoredSettings(settings);
    SettingsBlock read;
    ASSERT_EQ(ReadInto(&read), kEngineSuccess);
    EXPECT_EQ(read, wanted);
}
