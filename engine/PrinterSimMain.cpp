// printer-sim: the printer simulator as a program, serving the engine's
// protocol on a loopback TCP port. See Usage() for the options.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ProjectVersion.h"
#include "engine/PrinterSimServer.h"
#include "engine/PrinterSimulator.h"

namespace {

PrinterSimServer* g_server = nullptr;

void OnSignal(int) {
    if (g_server) g_server->RequestStop();
}

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: printer-sim [--port N] [--verbose] [SETTING ...]\n"
                 "\n"
                 "Simulates the receipt printer that the buzzer settings engine talks to, on\n"
                 "127.0.0.1 only, one connection at a time. Once listening it prints\n"
                 "\"listening 127.0.0.1:PORT\" on standard output; it runs until SIGINT or\n"
                 "SIGTERM.\n"
                 "\n"
                 "  --port N        TCP port to listen on; 0 (the default) picks a free one\n"
                 "  --idle-ms N     drop a connection that has had no request answered, or has\n"
                 "                  not taken its replies, for N milliseconds (default %u), so\n"
                 "                  that the next one is served; 1 to 86400000\n"
                 "  --verbose       report every request and its answer on standard error\n"
                 "  --help          this text\n"
                 "  --version       the version, and exit\n"
                 "\n"
                 "Each SETTING is key=value, also accepted as --key=value or --key value, and\n"
                 "may be changed later over the connection (configure request):\n"
                 "%s",
                 static_cast<unsigned>(PrinterSimServer::kDefaultIdleMs), PrinterSimulator::SettingsHelp());
}

bool ParseIdleMs(const char* text, uint32_t* ms) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 86400000) return false;
    *ms = static_cast<uint32_t>(v);
    return true;
}

bool ParsePort(const char* text, uint16_t* port) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 65535) return false;
    *port = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PrinterSimulator printer;
    uint16_t port = 0;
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
            printer.SetObserver(
                [](const std::string& event) { std::fprintf(stderr, "printer-sim: %s\n", event.c_str()); });
            continue;
        }
        if (arg == "--port" || arg.rfind("--port=", 0) == 0) {
            const char* value = nullptr;
            if (arg == "--port") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "printer-sim: --port needs a number\n");
                    return 2;
                }
                value = argv[++i];
            } else {
                value = argv[i] + std::strlen("--port=");
            }
            if (!ParsePort(value, &port)) {
                std::fprintf(stderr, "printer-sim: bad port \"%s\" (0 to 65535)\n", value);
                return 2;
            }
            continue;
        }
        if (arg == "--idle-ms" || arg.rfind("--idle-ms=", 0) == 0) {
            const char* value = nullptr;
            if (arg == "--idle-ms") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "printer-sim: --idle-ms needs a number\n");
                    return 2;
                }
                value = argv[++i];
            } else {
                value = argv[i] + std::strlen("--idle-ms=");
            }
            if (!ParseIdleMs(value, &idleMs)) {
                std::fprintf(stderr, "printer-sim: bad --idle-ms \"%s\" (1 to 86400000)\n", value);
                return 2;
            }
            continue;
        }
        std::string setting(arg);
        if (setting.rfind("--", 0) == 0) {
            setting.erase(0, 2);
            if (setting.find('=') == std::string::npos && setting != "reset") {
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
    for (const std::string& s : settings) {
        std::string error;
        if (!printer.Configure(s, &error)) {
            std::fprintf(stderr, "printer-sim: %s (see --help)\n", error.c_str());
            return 2;
        }
    }

    PrinterSimServer server(printer, idleMs);
    std::string error;
    if (!server.Listen(port, &error)) {
        std::fprintf(stderr, "printer-sim: %s\n", error.c_str());
        return 1;
    }
    g_server = &server;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("listening 127.0.0.1:%u\n", static_cast<unsigned>(server.BoundPort()));
    std::fflush(stdout);
    int rc = server.Serve();
    g_server = nullptr;
    return rc;
}
