// The simulated printer's state machine: settings, restarts, faults and
// timings set through Configure, and the answers to each request.
#include "engine/PrinterSimulator.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/win32.h"

using namespace PrinterProtocol;

namespace {

// Succeeds only when the whole text is one decimal number that fits: from_chars takes no leading
// blank or sign here, "12x" fails the end check and "4294967296" is out of range. On failure *out
// keeps its old value.
bool ParseUnsigned(std::string_view text, uint32_t* out) {
    if (text.empty()) return false;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    *out = value;
    return true;
}

// Works as ParseUnsigned does, but a leading minus is taken: "-5" parses, "+5" does not.
bool ParseSigned(std::string_view text, int32_t* out) {
    if (text.empty()) return false;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    *out = value;
    return true;
}

// Returns a narrower view into the caller's text, so that text must outlive the result. Line ends
// are cut from the back only: "reset\r\n" becomes "reset".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Returns false whatever happens, so a caller can set the reason and leave in one return
// statement. With a null `error` the reason is dropped.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// One spelling of a setting's value and what it means.
template <typename Value>
struct Spelling {
    std::string_view text;
    Value value;
};

// Sets *out to the meaning of `text`; false when it is none of the spellings.
template <typename Value>
bool Choose(std::string_view text, std::initializer_list<Spelling<Value>> spellings, Value* out) {
    // The match is exact, including case, and *out stays untouched when nothing matches.
    for (const Spelling<Value>& s : spellings) {
        if (s.text == text) {
            *out = s.value;
            return true;
        }
    }
    return false;
}

}  // namespace

PrinterSimulator::PrinterSimulator() {
    // The printer leaves the factory with the utility's default buzzer
    // settings: no buzzer, errors continuous, patterns A, A, B, each once.
    static const uint16_t defaults[8] = {0, 0xFFFF, 1, 1, 1, 1, 2, 1};
    for (size_t i = 0; i < 8; ++i) {
        // Each 16-bit value is stored low byte first: defaults[6] = 2 gives settings[12] = 2 and
        // settings[13] = 0.
        settings[2 * i] = static_cast<uint8_t>(defaults[i] & 0xFF);
        settings[2 * i + 1] = static_cast<uint8_t>(defaults[i] >> 8);
    }
}

// This list is kept by hand beside the key chain in ConfigureLocked, so a new key or value has to
// be added in both places.
const char* PrinterSimulator::SettingsHelp() {
    return "  write=refuse|accept      refuse (or accept) settings writes\n"
           "  write-result=N           answer settings writes with result N (2 or more), taking nothing\n"
           "  read-fail=N              fail the next N settings reads\n"
           "  readback=differ          report other settings than stored (bytes 0-15)\n"
           "  readback=differ-tail     echo bytes 16-35 of a read changed\n"
           "  readback=same            report what is stored (default)\n"
           "  readback=drop            go off at the next settings read, as restart=never does\n"
           "  restart=never|normal     after a write, never come back (or come back as timed)\n"
           "  restart-ms=N             after a write, the printer is off for N ms (default 3000)\n"
           "  ready-ms=N               then its status stays not ready for N ms (default 600)\n"
           "  open-fail=N              refuse the next N port opens\n"
           "  available=0|1            the port's preparation and probe functions are (not) usable\n"
           "  reset-a=fail|ok          the first reconnect preparation step fails (or works)\n"
           "  reset-b=fail|ok          the second reconnect preparation step fails (or works)\n"
           "  confirm=fail|ok          the step after a reconnect open fails (or works)\n"
           "  status=N                 the state number the printer reports (default 0, ready)\n"
           "  status=fail              status queries fail\n"
           "  test=refuse|accept       refuse (or accept) buzzer tests\n"
           "  reset                    every setting back to its default\n";
}

// Only takes the lock and passes on. Handle already holds the mutex when a kConfigure request
// arrives and std::mutex is not recursive, so that path calls ConfigureLocked directly.
bool PrinterSimulator::Configure(std::string_view setting, std::string* error) {
    std::lock_guard lock(mutex);
    return ConfigureLocked(setting, error);
}

// The caller must hold the mutex.
bool PrinterSimulator::ConfigureLocked(std::string_view setting, std::string* error) {
    setting = Trim(setting);
    if (setting == "reset") {
        // Puts back the faults and timings only. The stored bytes, the counters, the epoch and a
        // pending restart stay, so a restart under way is from now on measured against the default
        // times.
        faults = Faults{};
        return true;
    }
    // Splits at the first '=', so a later one belongs to the value: "status=a=b" has the value
    // "a=b" and is refused as a bad value.
    size_t eq = setting.find('=');
    if (eq == std::string_view::npos) return Fail(error, "expected key=value, got \"" + std::string(setting) + "\"");
    std::string_view key = Trim(setting.substr(0, eq));
    std::string_view value = Trim(setting.substr(eq + 1));
    auto bad = [&] { return Fail(error, "bad value \"" + std::string(value) + "\" for " + std::string(key)); };
    const std::initializer_list<Spelling<Request>> request = {{"accept", Request::kAccept},
                                                              {"refuse", Request::kRefuse}};
    const std::initializer_list<Spelling<Step>> step = {{"ok", Step::kWorks}, {"fail", Step::kFails}};

    // All changes go to a copy, which replaces `faults` only at the end; every failing return
    // before that leaves the simulator as it was.
    Faults f = faults;
    uint32_t n = 0;
    if (key == "write") {
        if (!Choose(value, request, &f.write)) return bad();
    } else if (key == "write-result") {
        // The upper bound keeps the number positive when read as a signed 32-bit result. 1 is
        // taken too and restores the ordinary acknowledged write.
        if (!ParseUnsigned(value, &n) || n == 0 || n > static_cast<uint32_t>(INT32_MAX)) return bad();
        f.writeResult = n;
    } else if (key == "read-fail") {
        // Replaces what is left of an earlier count rather than adding to it; 0 ends the failures
        // at once.
        if (!ParseUnsigned(value, &n)) return bad();
        f.readFailures = n;
    } else if (key == "readback") {
        if (!Choose<Readback>(value,
                              {{"differ", Readback::kDiffer},
                               {"differ-tail", Readback::kDifferTail},
                               {"same", Readback::kSame},
                               {"drop", Readback::kDrop}},
                              &f.readback))
            return bad();
    } else if (key == "restart") {
        // "normal" does not start the restart times afresh. They still count from the tick of the
        // write or drop, so a printer that has been down for 10000 ms is ready at once with the
        // default 3000 + 600 ms.
        if (!Choose<Restart>(value, {{"never", Restart::kNever}, {"normal", Restart::kNormal}}, &f.restart))
            return bad();
    } else if (key == "restart-ms") {
        // PhaseLocked reads this value on each call, so a change also shortens or lengthens a
        // restart already in progress.
        if (!ParseUnsigned(value, &n)) return bad();
        f.restartMs = n;
    } else if (key == "ready-ms") {
        if (!ParseUnsigned(value, &n)) return bad();
        f.readyMs = n;
    } else if (key == "open-fail") {
        if (!ParseUnsigned(value, &n)) return bad();
        f.openFailures = n;
    } else if (key == "available") {
        if (!Choose<Functions>(value, {{"1", Functions::kUsable}, {"0", Functions::kUnusable}}, &f.functions))
            return bad();
    } else if (key == "reset-a") {
        if (!Choose(value, step, &f.resetA)) return bad();
    } else if (key == "reset-b") {
        if (!Choose(value, step, &f.resetB)) return bad();
    } else if (key == "confirm") {
        if (!Choose(value, step, &f.confirm)) return bad();
    } else if (key == "status") {
        int32_t state = 0;
        // "fail" leaves the state number alone, while a number also makes status queries work
        // again.
        if (value == "fail") {
            f.status = Step::kFails;
        } else if (ParseSigned(value, &state)) {
            f.status = Step::kWorks;
            f.state = state;
        } else {
            return bad();
        }
    } else if (key == "test") {
        if (!Choose(value, request, &f.test)) return bad();
    } else {
        return Fail(error, "unknown setting \"" + std::string(key) + "\"");
    }
    faults = f;
    return true;
}

PrinterSimulator::Settings PrinterSimulator::StoredSettings() const {
    std::lock_guard lock(mutex);
    return settings;
}

// Swaps the bytes without acting as a printer write: no restart, no new epoch, and acceptedWrites
// does not move.
void PrinterSimulator::SetStoredSettings(const Settings& newSettings) {
    std::lock_guard lock(mutex);
    settings = newSettings;
}

std::vector<uint8_t> PrinterSimulator::SoundedPatterns() const {
    std::lock_guard lock(mutex);
    return std::vector<uint8_t>(sounded.begin(), sounded.end());
}

uint64_t PrinterSimulator::SoundedCount() const {
    std::lock_guard lock(mutex);
    return soundedCount;
}

uint32_t PrinterSimulator::AcceptedWrites() const {
    std::lock_guard lock(mutex);
    return acceptedWrites;
}

uint32_t PrinterSimulator::ReadRequests() const {
    std::lock_guard lock(mutex);
    return readRequests;
}

// Asking for the phase can itself end a restart that has run its time, because PhaseLocked clears
// restartPending.
PrinterSimulator::Phase PrinterSimulator::CurrentPhase() const {
    std::lock_guard lock(mutex);
    return PhaseLocked();
}

bool PrinterSimulator::FunctionsAvailable() const {
    std::lock_guard lock(mutex);
    return faults.functions == Functions::kUsable;
}

uint64_t PrinterSimulator::Epoch() const {
    std::lock_guard lock(mutex);
    return epoch;
}

// No timer drives the restart; the phase is worked out from the tick counter whenever it is asked
// for. With 3000 and 600 ms, 2999 ms after the start is kRestarting, 3000 is kSettling and 3600 is
// kReady. The caller must hold the mutex.
PrinterSimulator::Phase PrinterSimulator::PhaseLocked() const {
    if (!restartPending) return Phase::kReady;
    // Looked at only while a restart is pending, so restart=never does not take a ready printer
    // down until its next accepted write.
    if (faults.restart == Restart::kNever) return Phase::kDown;
    // Unsigned difference: a wrap of the tick counter does no harm.
    uint64_t elapsed = static_cast<uint32_t>(GetTickCount() - restartStartTick);
    if (elapsed < faults.restartMs) return Phase::kRestarting;
    // The sum is made in 64 bits, as two large uint32_t settings could wrap and end the settling
    // too early.
    if (elapsed < static_cast<uint64_t>(faults.restartMs) + faults.readyMs) return Phase::kSettling;
    // Once cleared, neither a wrap of the tick counter nor a later change of the restart settings
    // can turn this finished restart back on. This write in a const method is why the field is
    // mutable.
    restartPending = false;
    return Phase::kReady;
}

void PrinterSimulator::SetObserver(Observer newObserver) {
    std::lock_guard lock(mutex);
    observer = std::move(newObserver);
}

// Decides under the lock, then tells the observer after releasing it. The phase is taken once, so
// the drop check and HandleLocked judge the request by the same one.
PrinterSimulator::Answer PrinterSimulator::Handle(uint64_t connectionEpoch, const Frame& request) {
    Answer answer;
    Observer told;
    {
        std::lock_guard lock(mutex);
        // The copy lets the observer be called without the lock. It also means an observer just
        // replaced by SetObserver may still get the event of a request in progress, so what it
        // refers to must live that long.
        told = observer;
        Phase phase = PhaseLocked();
        // Configuration is the simulator's own control line, not printer
        // traffic: it must work while the printer is off, or a printer told
        // never to come back could not be brought back.
        if (request.code != kConfigure &&
            (phase == Phase::kRestarting || phase == Phase::kDown || connectionEpoch != epoch)) {
            // The reply stays empty, so the connection closes without an answer. The epoch test
            // drops a connection opened before a restart even when the printer is ready again.
            answer.connection = Connection::kDrop;
        } else {
            answer = HandleLocked(phase, request);
        }
    }
    // With several connections, events may arrive in another order than the requests were handled,
    // since the lock is already released.
    if (told) told(Describe(request, answer));
    return answer;
}

std::string PrinterSimulator::Describe(const Frame& request, const Answer& answer) {
    static const char* const names[] = {
        "?",           "open",    "probe",   "status",  "read settings", "write settings",
        "test buzzer", "reset-a", "reset-b", "confirm", "configure"};
    // The table is indexed by request code, so its order must follow the code numbers; the check
    // keeps unknown codes from reading past it.
    std::string text = IsKnownCommand(request.code) ? names[request.code] : "unknown request";
    // Requests answered as bad come through here too, so the length is checked before the bytes
    // are read.
    if (request.code == kWriteSettings && request.payload.size() >= kSettingsSize) {
        static const char* const hex = "0123456789ABCDEF";
        text += " ";
        for (size_t i = 0; i < kSettingsSize; ++i) {
            text += hex[request.payload[i] >> 4];
            text += hex[request.payload[i] & 0x0F];
        }
    } else if (request.code == kTestBuzzer && !request.payload.empty()) {
        text += " pattern " + std::to_string(request.payload[0]);
    } else if (request.code == kConfigure) {
        text += " " + std::string(request.payload.begin(), request.payload.end());
    }
    Frame reply;
    // The outcome is read back from the encoded reply, whose first payload byte is the status.
    if (answer.reply.empty() || DecodeFrame(answer.reply, &reply).status != DecodeStatus::kComplete ||
        reply.payload.empty()) {
        return text + ": no answer, connection dropped (printer off or restarted)";
    }
    static const char* const statuses[] = {"ack",    "refused",   "busy",        "bad request",
                                           "failed", "bad frame", "other result"};
    uint8_t status = reply.payload[0];
    text += std::string(": ") + (status <= kLastStatus ? statuses[status] : "?");
    // A reply together with kDrop comes only from an accepted write; the other drops carry no
    // reply and have returned above.
    if (answer.connection == Connection::kDrop) text += ", restarting";
    return text;
}

// The caller must hold the mutex. Apart from kConfigure, which comes in any phase, requests get
// here only while the printer is ready or settling.
PrinterSimulator::Answer PrinterSimulator::HandleLocked(Phase phase, const Frame& request) {
    const uint8_t code = request.code;
    const uint8_t seq = request.sequence;
    const std::vector<uint8_t>& payload = request.payload;
    // Repeats the request's code and sequence number in the reply and keeps the connection open; a
    // case that wants it closed changes the Answer afterwards.
    auto reply = [&](Status status, std::span<const uint8_t> data = {}) {
        return Answer{EncodeReply(code, seq, status, data), Connection::kKeep};
    };
    const bool settling = phase == Phase::kSettling;

    switch (code) {
        case kOpen: {
            if (payload.size() != 1) return reply(kNakBadRequest);
            // Each well-formed open uses up one failure: after open-fail=2 two opens are refused
            // and the third works.
            if (faults.openFailures > 0) {
                --faults.openFailures;
                return reply(kNakRefused);
            }
            uint8_t available = faults.functions == Functions::kUsable ? 1 : 0;
            return reply(kAck, std::span<const uint8_t>(&available, 1));
        }
        case kProbe:
            if (!payload.empty()) return reply(kNakBadRequest);
            return reply(kAck);
        case kStatus: {
            if (!payload.empty()) return reply(kNakBadRequest);
            if (faults.status == Step::kFails) return reply(kNakFailed);
            // Status is answered while settling, where reads, writes and tests are busy, and
            // kStateNotReady then hides the configured state.
            int32_t state = settling ? kStateNotReady : faults.state;
            // Made unsigned for the shifts and sent low byte first: -2 goes out as FE FF FF FF.
            uint32_t u = static_cast<uint32_t>(state);
            uint8_t data[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                               static_cast<uint8_t>(u >> 24)};
            return reply(kAck, data);
        }
        case kReadSettings: {
            if (payload.size() != kSettingsTailSize) return reply(kNakBadRequest);
            // Counts every read of the right length, including those then answered busy, failed or
            // dropped.
            ++readRequests;
            // Tested before the faults, so a busy read neither uses up a read-fail count nor sets
            // off the drop.
            if (settling) return reply(kNakBusy);
            if (faults.readback == Readback::kDrop) {
                // The printer goes off in the middle of the read-back: no
                // answer, every connection dropped, and off until told to
                // come back.
                faults.readback = Readback::kSame;
                faults.restart = Restart::kNever;
                restartPending = true;
                restartStartTick = GetTickCount();
                ++epoch;
                return Answer{{}, Connection::kDrop};
            }
            if (faults.readFailures > 0) {
                --faults.readFailures;
                return reply(kNakFailed);
            }
            // The answer is the 16 stored bytes followed by the tail the request itself sent,
            // which is echoed and never stored.
            uint8_t block[kSettingsBlockSize];
            std::memcpy(block, settings.data(), kSettingsSize);
            std::memcpy(block + kSettingsSize, payload.data(), kSettingsTailSize);
            // The differing bit is flipped in the reply only; the stored settings stay as they
            // are.
            if (faults.readback == Readback::kDiffer) block[0] ^= 0x01;
            if (faults.readback == Readback::kDifferTail) block[kSettingsSize] ^= 0x01;
            return reply(kAck, block);
        }
        case kWriteSettings: {
            if (payload.size() != kSettingsBlockSize) return reply(kNakBadRequest);
            if (settling) return reply(kNakBusy);
            if (faults.write == Request::kRefuse) return reply(kNakRefused);
            if (faults.writeResult != 1) {
                const uint32_t u = faults.writeResult;
                // Sent low byte first: 258 goes out as 02 01 00 00. This array hides the outer
                // `code`, but the reply lambda captured the outer one, so the frame still carries
                // the request's code.
                const uint8_t code[kOtherResultSize] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                                                        static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
                return reply(kOtherResult, code);
            }
            // Only the first kSettingsSize bytes of the block are kept; the tail counts for the
            // length check alone.
            std::memcpy(settings.data(), payload.data(), kSettingsSize);
            ++acceptedWrites;
            // The printer stores the settings and restarts: this connection closes
            // after the acknowledgement and every other one is dropped.
            ++epoch;
            restartPending = true;
            restartStartTick = GetTickCount();
            Answer a = reply(kAck);
            a.connection = Connection::kDrop;
            return a;
        }
        case kTestBuzzer: {
            // The first byte is the pattern, 1 to 5, and the second must be 1.
            if (payload.size() != kTestBlockSize || payload[0] < 1 || payload[0] > 5 || payload[1] != 1)
                return reply(kNakBadRequest);
            if (settling) return reply(kNakBusy);
            if (faults.test == Request::kRefuse) return reply(kNakRefused);
            // Makes room before adding, so the deque never exceeds kRememberedTests: test 4097
            // pushes out the first, while soundedCount goes on counting.
            if (sounded.size() == kRememberedTests) sounded.pop_front();
            sounded.push_back(payload[0]);
            ++soundedCount;
            return reply(kAck);
        }
        // The two resets and the confirm look at neither payload nor phase, so they also work
        // while the printer settles.
        case kResetA:
            return reply(faults.resetA == Step::kFails ? kNakFailed : kAck);
        case kResetB:
            return reply(faults.resetB == Step::kFails ? kNakFailed : kAck);
        case kConfirm:
            return reply(faults.confirm == Step::kFails ? kNakFailed : kAck);
        case kConfigure: {
            std::string text(payload.begin(), payload.end());
            std::string error;
            if (ConfigureLocked(text, &error)) return reply(kAck);
            // One byte of the reply's payload is the status, which leaves kMaxPayload - 1 for the
            // reason; a longer text is cut.
            if (error.size() > kMaxPayload - 1) error.resize(kMaxPayload - 1);
            return reply(kNakBadRequest,
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(error.data()), error.size()));
        }
        default:
            return reply(kNakBadRequest);
    }
}
