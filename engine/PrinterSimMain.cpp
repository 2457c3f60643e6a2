// printer-sim: the printer simulator as a program, serving the engine's
// protocol on a loopback TCP port, or many printers on as many ports (one
// process for a whole shop of printers costs less than one per printer).
// See Usage() for the options.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "ProjectVersion.h"
#include "engine/PrinterSimServer.h"
#include "engine/PrinterSimulator.h"

namespace {

// Filled before the handler is installed and left alone until every server
// has stopped, so the handler only reads it.
std::vector<std::unique_ptr<PrinterSimServer>>* g_servers = nullptr;

void OnSignal(int) {
    if (!g_servers) return;
    for (const auto& server : *g_servers) server->RequestStop();
}

constexpr long kMaxPrinters = 1024;

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: printer-sim [--port N] [--printers N] [--idle-ms N] [--verbose] [SETTING ...]\n"
                 "\n"
                 "Simulates the receipt printer that the buzzer settings engine talks to, on\n"
                 "127.0.0.1 only, one connection at a time. Once listening it prints\n"
                 "\"listening 127.0.0.1:PORT\" on standard output; it runs until SIGINT or\n"
                 "SIGTERM.\n"
                 "\n"
                 "  --port N        TCP port to listen on; 0 (the default) picks a free one\n"
                 "  --printers N    simulate N independent printers, 1 to %ld (default 1), each\n"
                 "                  with its own settings, faults and port: ports N, N+1, ... from\n"
                 "                  --port, or free ones; the listening line then names every\n"
                 "                  address in printer order, \"listening 127.0.0.1:P1 127.0.0.1:P2\n"
                 "                  ...\", and --verbose lines start with \"printer K:\"\n"
                 "  --idle-ms N     drop a connection that has had no request answered, or has\n"
                 "                  not taken its replies, for N milliseconds (default %u), so\n"
                 "                  that the next one is served; 1 to 86400000\n"
                 "  --verbose       report every request and its answer on standard error\n"
                 "  --help          this text\n"
                 "  --version       the version, and exit\n"
                 "\n"
                 "Each SETTING is key=value, also accepted as --key=value or --key value, and\n"
                 "may be changed later over the connection (configure request). With\n"
                 "--printers, K:key=value (or --K:key=value) is for printer K alone (1 to N), and\n"
                 "a SETTING without it is for every printer:\n"
                 "%s",
                 kMaxPrinters, static_cast<unsigned>(PrinterSimServer::kDefaultIdleMs),
                 PrinterSimulator::SettingsHelp());
}

// Accepts a whole decimal number from 1 to 86400000 and leaves *ms untouched on failure. Zero is
// refused because every connection would then expire at once.
bool ParseIdleMs(const char* text, uint32_t* ms) {
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an older error
    // would otherwise be mistaken for one.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // "12x" fails because end stops at the x, and "" fails because end never leaves text.
    if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 86400000) return false;
    *ms = static_cast<uint32_t>(v);
    return true;
}

// Same checks as ParseIdleMs, but 0 is valid here and asks for a free port.
bool ParsePort(const char* text, uint16_t* port) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 65535) return false;
    *port = static_cast<uint16_t>(v);
    return true;
}

// Whether argv[*i] is the option `name` with its value, "--name N" (taking
// the next argument) or "--name=N": kGiven with *value, kMissing (said on
// standard error) when no value follows, kOther for another argument.
constexpr int kOther = 0;
constexpr int kGiven = 1;
constexpr int kMissing = 100;

int NumberOption(int argc, char** argv, int* i, std::string_view name, const char** value) {
    const std::string_view arg = argv[*i];
    if (arg == name) {
        if (*i + 1 >= argc) {
            std::fprintf(stderr, "printer-sim: %s needs a number\n", argv[*i]);
            return kMissing;
        }
        *value = argv[++*i];
        return kGiven;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        *value = argv[*i] + name.size() + 1;
        return kGiven;
    }
    return kOther;
}

bool ParsePrinters(const char* text, long* count) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 1 || v > kMaxPrinters) return false;
    *count = v;
    return true;
}

// A setting for one printer: "K:key=value" gives K (1-based) and the rest;
// a setting without a number is for all (answers 0).
long PrinterOfSetting(std::string& setting) {
    const size_t colon = setting.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 5) return 0;
    long k = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (setting[i] < '0' || setting[i] > '9') return 0;
        k = k * 10 + (setting[i] - '0');
    }
    setting.erase(0, colon + 1);
    return k == 0 ? -1 : k;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = 0;
    long count = 1;
    bool verbose = false;
    uint32_t idleMs = PrinterSimServer::kDefaultIdleMs;
    std::vector<std::string> settings;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("printer-sim %s\n", bz::kProjectVersion);
            return 0;
        }
        if (arg == "--verbose") {
            verbose = true;
            continue;
        }
        // The options with a number, "--name N" or "--name=N".
        const char* value = nullptr;
        std::string_view option;
        int given = kOther;
        for (std::string_view name : {"--port", "--printers", "--idle-ms"}) {
            given = NumberOption(argc, argv, &i, name, &value);
            if (given != kOther) {
                option = name;
                break;
            }
        }
        if (given == kMissing) return 2;
        if (given == kGiven) {
            if (option == "--port" && !ParsePort(value, &port)) {
                std::fprintf(stderr, "printer-sim: bad port \"%s\" (0 to 65535)\n", value);
                return 2;
            }
            if (option == "--printers" && !ParsePrinters(value, &count)) {
                std::fprintf(stderr, "printer-sim: bad --printers \"%s\" (1 to %ld)\n", value, kMaxPrinters);
                return 2;
            }
            if (option == "--idle-ms" && !ParseIdleMs(value, &idleMs)) {
                std::fprintf(stderr, "printer-sim: bad --idle-ms \"%s\" (1 to 86400000)\n", value);
                return 2;
            }
            continue;
        }
        std::string setting(arg);
        if (setting.rfind("--", 0) == 0) {
            setting.erase(0, 2);
            if (setting.find('=') == std::string::npos && setting.find(":reset") == std::string::npos &&
                setting != "reset") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "printer-sim: --%s needs a value\n", setting.c_str());
                    return 2;
                }
                setting += "=";
                setting += argv[++i];
            }
        }
        settings.push_back(setting);
    }
    if (port != 0 && port + count - 1 > 65535) {
        std::fprintf(stderr, "printer-sim: %ld printers from port %u run past port 65535\n", count,
                     static_cast<unsigned>(port));
        return 2;
    }

    std::vector<std::unique_ptr<PrinterSimulator>> printers;
    for (long k = 1; k <= count; ++k) printers.push_back(std::make_unique<PrinterSimulator>());
    // Settings apply in the order given, to every printer or to the one named.
    for (std::string s : settings) {
        const std::string asGiven = s;
        const long k = PrinterOfSetting(s);
        if (k < 0 || k > count) {
            std::fprintf(stderr, "printer-sim: \"%s\" names printer %ld of %ld (see --help)\n", asGiven.c_str(), k,
                         count);
            return 2;
        }
        for (long p = 1; p <= count; ++p) {
            if (k != 0 && p != k) continue;
            std::string error;
            if (!printers[static_cast<size_t>(p - 1)]->Configure(s, &error)) {
                std::fprintf(stderr, "printer-sim: %s (see --help)\n", error.c_str());
                return 2;
            }
        }
    }
    if (verbose) {
        for (long p = 1; p <= count; ++p) {
            // One printer's lines stay as they always were; among many, each
            // says whose it is.
            const std::string prefix =
                count == 1 ? "printer-sim: " : "printer-sim: printer " + std::to_string(p) + ": ";
            printers[static_cast<size_t>(p - 1)]->SetObserver(
                [prefix](const std::string& event) { std::fprintf(stderr, "%s%s\n", prefix.c_str(), event.c_str()); });
        }
    }

    std::vector<std::unique_ptr<PrinterSimServer>> servers;
    std::string addresses;
    for (long p = 1; p <= count; ++p) {
        auto server = std::make_unique<PrinterSimServer>(*printers[static_cast<size_t>(p - 1)], idleMs);
        std::string error;
        const uint16_t wanted = port == 0 ? 0 : static_cast<uint16_t>(port + p - 1);
        if (!server->Listen(wanted, &error)) {
            std::fprintf(stderr, "printer-sim: %s\n", error.c_str());
            return 1;
        }
        addresses += (addresses.empty() ? "" : " ") + std::string("127.0.0.1:") + std::to_string(server->BoundPort());
        servers.push_back(std::move(server));
    }
    g_servers = &servers;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("listening %s\n", addresses.c_str());
    std::fflush(stdout);
    // The first printer is served on this thread, each other one on a thread
    // of its own: a printer serves one connection at a time and waits in it,
    // so printers sharing a thread would wait for each other.
    std::vector<int> results(servers.size(), 0);
    std::vector<std::thread> threads;
    for (size_t p = 1; p < servers.size(); ++p) {
        try {
            threads.emplace_back([&servers, &results, p] { results[p] = servers[p]->Serve(); });
        } catch (const std::system_error& e) {
            // Printers that cannot all be served are not served in part.
            std::fprintf(stderr, "printer-sim: cannot serve printer %zu: %s\n", p + 1, e.what());
            for (const auto& server : servers) server->RequestStop();
            results[0] = 1;
            break;
        }
    }
    if (results[0] == 0) results[0] = servers[0]->Serve();
    // One printer's socket failing stops only that printer; the program ends
    // when told to, and says so by its status.
    for (std::thread& t : threads) t.join();
    g_servers = nullptr;
    int rc = 0;
    for (int r : results) rc = std::max(rc, r);
    return rc;
}
