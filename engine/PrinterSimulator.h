// PrinterSimulator: a receipt printer as the engine and the host's printer port
// see it. It keeps the 16 settings bytes and a state number, answers the
// requests of PrinterProtocol, records the test patterns it sounds, and
// restarts after every accepted write:
//
//   write accepted ──> restarting: every connection is dropped, new ones are
//                      dropped at their first request (the probe fails), for
//                      restart-ms
//                 ──> settling: connections work, the status is kStateNotReady
//                      and reads, writes and tests answer "busy", for ready-ms
//                 ──> ready again, with the new settings
//
// Times run on the platform clock (GetTickCount), so under the virtual clock a
// test moves through the restart by sleeping or advancing the clock.
//
// Fault and timing settings are text, "key=value", one spelling everywhere
// (printer-sim options, the utility's printer command, tests); Configure parses
// them and SettingsHelp lists them. The defaults give a printer that works, and
// whose restart (3000 + 600 ms) is over before the plug-in's first probe (after
// 5000 ms).
//
// Thread-safe: every operation may be called from any thread. Connections talk
// to it through PrinterSession.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PrinterProtocol.h"

class PrinterSimulator {
public:
    static constexpr uint32_t kDefaultRestartMs = 3000;
    static constexpr uint32_t kDefaultReadyMs = 600;
    static constexpr int32_t kDefaultState = 0;   // ready
    static constexpr int32_t kStateNotReady = 1;  // reported while settling after a restart

    enum class Phase {
        kReady,
        kRestarting,  // off: connections are dropped
        kSettling,    // on, status not ready
        kDown,        // restart=never: off until restart=normal
    };

    using Settings = std::array<uint8_t, PrinterProtocol::kSettingsSize>;

    // Whether the printer keeps a connection after answering on it.
    enum class Connection { kKeep, kDrop };

    // What the printer does with one request of a connection.
    struct Answer {
        std::vector<uint8_t> reply;                 // encoded reply frame; empty when none is sent
        Connection connection = Connection::kKeep;  // kDrop: closed after the reply, if any
    };

    PrinterSimulator();
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    // Applies one setting ("write=refuse", "restart-ms=500", "reset", ...).
    // Unknown keys and bad values change nothing and answer false with a
    // reason in *error.
    bool Configure(std::string_view setting, std::string* error = nullptr);
    // One line per setting: its spelling and what it does.
    static const char* SettingsHelp();

    Settings StoredSettings() const;
    void SetStoredSettings(const Settings& newSettings);
    // The most recent tests the printer remembers; older ones are forgotten
    // (a client sounding tests without end would otherwise cost memory
    // without end).
    static constexpr size_t kRememberedTests = 4096;
    // Pattern codes of the tests sounded, oldest first: the last
    // kRememberedTests of them.
    std::vector<uint8_t> SoundedPatterns() const;
    // How many tests were sounded in all.
    uint64_t SoundedCount() const;
    uint32_t AcceptedWrites() const;
    uint32_t ReadRequests() const;
    Phase CurrentPhase() const;
    // The available=0|1 setting: whether a port's preparation and probe
    // functions may be used.
    bool FunctionsAvailable() const;

    // Connections: a connection notes the epoch when it opens; a restart starts a
    // new epoch, and the printer drops every connection of an older one.
    uint64_t Epoch() const;
    Answer Handle(uint64_t connectionEpoch, const PrinterProtocol::Frame& request);

    // Told of every request and what became of it, in words (printer-sim
    // --verbose). Called on the connection's thread without the simulator's
    // lock, so it may call back into the simulator.
    using Observer = std::function<void(const std::string& event)>;
    void SetObserver(Observer newObserver);

private:
    // How the printer treats a write or a buzzer test.
    enum class Request { kAccept, kRefuse };
    // Whether one of the port's own steps (a reset, the confirm, a status
    // query) works.
    enum class Step { kWorks, kFails };
    enum class Restart { kNormal, kNever };
    enum class Functions { kUsable, kUnusable };
    enum class Readback { kSame, kDiffer, kDifferTail, kDrop };

    struct Faults {
        Request write = Request::kAccept;
        uint32_t writeResult = 1;  // 1: an accepted write is acknowledged
        uint32_t readFailures = 0;
        Readback readback = Readback::kSame;
        Restart restart = Restart::kNormal;
        uint32_t restartMs = kDefaultRestartMs;
        uint32_t readyMs = kDefaultReadyMs;
        uint32_t openFailures = 0;
        Functions functions = Functions::kUsable;
        Step resetA = Step::kWorks;
        Step resetB = Step::kWorks;
        Step confirm = Step::kWorks;
        int32_t state = kDefaultState;
        Step status = Step::kWorks;
        Request test = Request::kAccept;
    };

    static std::string Describe(const PrinterProtocol::Frame& request, const Answer& answer);
    bool ConfigureLocked(std::string_view setting, std::string* error);
    Phase PhaseLocked() const;
    Answer HandleLocked(Phase phase, const PrinterProtocol::Frame& request);

    mutable std::mutex mutex;
    Observer observer;
    Faults faults;
    Settings settings{};
    std::deque<uint8_t> sounded;  // the last kRememberedTests
    uint64_t soundedCount = 0;
    uint32_t acceptedWrites = 0;
    uint32_t readRequests = 0;
    uint64_t epoch = 1;
    mutable bool restartPending = false;
    uint32_t restartStartTick = 0;
};
