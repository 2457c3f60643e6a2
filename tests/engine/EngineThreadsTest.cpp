// The engine's handle table and the simulator under several threads at once:
// engines on their own ports run side by side, settings change meanwhile, and a
// handle closed by one thread while another uses it gives a clean result.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/EngineResult.h"
#include "engine/PrinterSimulator.h"
#include "host/hostkit/SimPrinterPort.h"
#include "tests/engine/EngineModule.h"

TEST(EngineThreads, EnginesOnSeparatePortsRunSideBySide) {
    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    PrinterSimulator printer;
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::unique_ptr<SimPrinterPort>> ports;
    for (int i = 0; i < kThreads; ++i) ports.push_back(std::make_unique<SimPrinterPort>(printer));

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            EngineHandle h = engine.Open(ports[t].get());
            if (h == 0) {
                failures.fetch_add(1);
                return;
            }
            for (int i = 0; i < kRounds; ++i) {
                SettingsBlock block = SettingsBlock::ForRead();
                if (engine.Read(h, block.bytes) != kEngineSuccess) failures.fetch_add(1);
                uint8_t test[2] = {static_cast<uint8_t>(1 + (i % 5)), 1};
                if (engine.Test(h, test) != kEngineSuccess) failures.fetch_add(1);
            }
            engine.Close(&h);
        });
    }
    // Settings that do not change the answers above, changed all the while.
    std::thread configurer([&] {
        for (int i = 0; i < kRounds; ++i) {
            printer.Configure(i % 2 ? "status=18" : "status=0");
            printer.Configure(i % 2 ? "reset-a=fail" : "reset-a=ok");
        }
    });
    for (auto& th : threads) th.join();
    configurer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(printer.SoundedPatterns().size(), static_cast<size_t>(kThreads * kRounds));
}

// Closing a handle while another thread is in the middle of using it: every
// call answers success or "no such handle", and nothing else happens.
TEST(EngineThreads, CloseWhileInUseIsSafe) {
    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    PrinterSimulator printer;
    SimPrinterPort port(printer);
    for (int round = 0; round < 50; ++round) {
        EngineHandle h = engine.Open(&port);
        ASSERT_NE(h, 0u);
        std::atomic<EngineHandle> shared{h};
        std::atomic<int> unexpected{0};
        std::thread user([&] {
            for (int i = 0; i < 50; ++i) {
                SettingsBlock block = SettingsBlock::ForRead();
                int32_t r = engine.Read(shared.load(), block.bytes);
                if (r != kEngineSuccess && r != kEngineNoSuchHandle) unexpected.fetch_add(1);
            }
        });
        EngineHandle mine = h;
        engine.Close(&mine);
        user.join();
        EXPECT_EQ(unexpected.load(), 0);
        EXPECT_EQ(mine, 0u);
    }
}
