// The many-printers mode's program tests share this: printer-sim processes
// on loopback, each with its --verbose log in a file of its own, and a
// fixture that runs the built utility's mode on a list and a document in a
// temporary folder and reads back its report and table.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/utility/ProcessRunner.h"

// One printer-sim process with its --verbose log in a file of its own.
struct Simulator {
    Simulator(const TempFolder& folder, const std::string& name, std::vector<std::string> settings)
        : log(folder.File(name + ".log")) {
        std::vector<std::string> args = {"--port", "0", "--verbose", "restart-ms=0", "ready-ms=0"};
        args.insert(args.end(), settings.begin(), settings.end());
        process = std::make_unique<BackgroundProcess>(PRINTER_SIM_PROGRAM, args, log);
        const std::string prefix = "listening 127.0.0.1:";
        if (process->FirstLine().rfind(prefix, 0) == 0) port = process->FirstLine().substr(prefix.size());
    }
    std::string Address() const { return "tcp://127.0.0.1:" + port; }
    std::string Log() const { return ReadFileText(log); }
    // How many writes of settings reached this printer, and how many it refused.
    size_t Writes() const { return Count("write settings "); }
    size_t Refused() const { return Count(": refused"); }
    size_t Count(const std::string& what) const {
        const std::string text = Log();
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::string log;
    std::string port;
    std::unique_ptr<BackgroundProcess> process;
};

// A loopback address where no printer answers, and none can start while the
// object lives: a socket holds the port, bound but never listening, so that
// a connection to it is refused at once. A stopped printer-sim's port would
// not do: the system gives it to the next program that asks for a free port,
// and the tests running beside this one start printer-sims all the time, so
// that "the printer that cannot be reached" would answer as some other
// test's printer (a Set stored, or one that waits for that test's Set).
struct ClosedPort {
    ClosedPort() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = std::to_string(ntohs(address.sin_port));
    }
    ~ClosedPort() {
        if (fd >= 0) ::close(fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::string Address() const { return "tcp://127.0.0.1:" + port; }

    int fd = -1;
    std::string port;
};

class ManyPrintersProgram : public testing::Test {
protected:
    TempFolder folder;
    std::string document = folder.File("doc.json");
    std::string list = folder.File("printers.txt");
    std::string report = folder.File("report.json");
    std::string dataDir = folder.File("data");

    void SetUp() override {
        WriteFileText(document, R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "OnlyOnce",
            "AutoCutPattern": "PatternA", "AutoCutCount": "OnlyOnce", "PulseCommand1Pattern": "PatternA",
            "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternB", "PulseCommand2Count": "OnlyOnce"}}})");
    }

    ProcessResult Run(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--printers", list,      "--document", document,
                                         "--data-dir", dataDir,   "--report",   report,
                                         "--clock",    "virtual", "--lang-dir", LARKSPUR_LANG_DIR};
        args.insert(args.end(), more.begin(), more.end());
        return RunProcess(LARKSPUR_PROGRAM, args, "", 60000);
    }

    nlohmann::json Report() const { return nlohmann::json::parse(ReadFileText(report)); }

    // The report's object for `name`.
    static nlohmann::json Entry(const nlohmann::json& r, const std::string& name) {
        for (const auto& one : r["printers"])
            if (one["name"] == name) return one;
        return {};
    }

    // The table row of `name` (the line that starts with it).
    static std::string Row(const ProcessResult& result, const std::string& name) {
        for (const std::string& line : result.OutLines())
            if (line.rfind(name + " ", 0) == 0 && line.find("): ") == std::string::npos) return line;
        return {};
    }
};
