// The many-printers mode's display: event lines, or the live block in a
// terminal (FleetDisplay.h).
#include "host/fleet/FleetDisplay.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include "host/fleet/ManyPrinters.h"
#include "host/fleet/PrinterCheck.h"
#include "host/hostkit/LineEscape.h"
#include "host/session/TextCells.h"
#include "platform/TextConversion.h"

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace larkspur {

namespace {

using Clock = std::chrono::steady_clock;

// A redraw at most this often for progress values alone: 256 printers
// reporting every value would otherwise write the block thousands of times
// a second.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kMostBarCells = 40;
constexpr int kFewestBarCells = 10;

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

std::string EndedLine(const PrinterResult& r) {
    const ListedPrinter& p = r.printer;
    const std::string details = Details(r);
    return details.empty()
               ? Tr(UiText::kPrinterEnded, {p.name, p.address, OutcomeText(r.outcome), Seconds(r.seconds)})
               : Tr(UiText::kPrinterEndedWhy, {p.name, p.address, OutcomeText(r.outcome), Seconds(r.seconds), details});
}

// The part every form shares: the counts, and the table at the end.
class DisplayBase : public FleetDisplay {
public:
    DisplayBase(std::FILE* output, size_t printers, PrintersAction what) : out(output), total(printers), action(what) {}

    void Summary(const std::vector<PrinterResult>& results) override {
        size_t stored = 0, failed = 0, notStarted = 0;
        for (const PrinterResult& r : results) {
            stored += r.outcome == PrinterOutcome::kStored;
            failed += Failed(r.outcome);
            notStarted += r.outcome == PrinterOutcome::kNotStarted;
        }
        const std::string count =
            action == PrintersAction::kCheck
                ? CheckSummary(results)
                : Tr(UiText::kPrintersSummary, {std::to_string(results.size()), std::to_string(stored),
                                                std::to_string(failed), std::to_string(notStarted)});
        Write("\n" + ResultTable(results, action) + count + "\n");
    }

protected:
    // What a printer's child does first: a Set's child imports the document,
    // a check's reads the printer.
    UiText FirstWords() const {
        return action == PrintersAction::kCheck ? UiText::kPrinterReading : UiText::kPrinterImporting;
    }
    void Count(const PrinterResult& r) {
        ++ended;
        settled += Settled(r.outcome);
        failed += Failed(r.outcome);
    }
    void Write(const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
    }

    std::FILE* out;
    size_t total;
    PrintersAction action;
    size_t ended = 0, settled = 0, failed = 0;  // settled: stored, or the same as the document
};

class EventLines : public DisplayBase {
public:
    using DisplayBase::DisplayBase;

    void Started(size_t index, const ListedPrinter& p) override {
        shown[index] = FirstWords();
        Write(Tr(UiText::kPrinterStarted, {p.name, p.address}) + "\n");
        printers[index] = p;
    }
    void Stage(size_t index, UiText words, int) override {
        // A line per change of words, not per value: a log of 256 printers
        // stays readable, and each stage a printer went through is in it.
        auto it = shown.find(index);
        if (it == shown.end() || it->second == words) return;
        it->second = words;
        const ListedPrinter& p = printers[index];
        Write(Tr(UiText::kPrinterStage, {p.name, p.address, Tr(words)}) + "\n");
    }
    void Ended(size_t index, const PrinterResult& r) override {
        shown.erase(index);
        printers.erase(index);
        Count(r);
        Write(EndedLine(r) + "\n");
    }
    void Note(const std::string& sentence) override { Write(sentence + "\n"); }
    void Tick() override {}

private:
    std::map<size_t, UiText> shown;
    std::map<size_t, ListedPrinter> printers;
};

class Live : public DisplayBase {
public:
    Live(std::FILE* output, size_t printers, TerminalArea (*areaOf)(std::FILE*), PrintersAction what)
        : DisplayBase(output, printers, what), area(areaOf) {}

    void Started(size_t index, const ListedPrinter& p) override {
        running.push_back({index, p, FirstWords(), 0, Clock::now()});
        dirty = true;
        Tick();
    }
    void Stage(size_t index, UiText words, int percent) override {
        for (Running& r : running) {
            if (r.index != index) continue;
            dirty = dirty || r.words != words || r.percent != percent;
            r.words = words;
            r.percent = percent;
        }
        Tick();
    }
    void Ended(size_t index, const PrinterResult& r) override {
        std::erase_if(running, [index](const Running& one) { return one.index == index; });
        Count(r);
        scrolled.push_back(EndedLine(r));
        Redraw();
    }
    void Note(const std::string& sentence) override {
        scrolled.push_back(sentence);
        Redraw();
    }
    void Tick() override {
        const Clock::time_point now = Clock::now();
        const TerminalArea size = area(out);
        const bool resized = size.columns != drawnArea.columns || size.rows != drawnArea.rows;
        // How long each printer has run is shown in whole seconds.
        const bool secondPassed = !running.empty() && now - drawnAt >= std::chrono::seconds(1);
        if (resized || secondPassed || (dirty && now - drawnAt >= kRedrawEvery)) Redraw();
    }
    void Summary(const std::vector<PrinterResult>& results) override {
        // The block goes; what scrolled stays above the table.
        running.clear();
        Redraw(false);
        DisplayBase::Summary(results);
    }

private:
    struct Running {
        size_t index;
        ListedPrinter printer;
        UiText words;
        int percent;
        Clock::time_point started;
    };

    std::vector<std::string> Block(const TerminalArea& size, Clock::time_point now) const {
        // A line that fills the last column leaves some terminals' cursor on
        // the next row, so the climb back would fall one row short; and one
        // row stays for the cursor under the block, so that the climb never
        // reaches past the top of the screen.
        const int width = size.columns - 1;
        const int rows = size.rows - 1;
        std::vector<std::string> lines;
        if (width < 1 || rows < 1) return lines;
        const size_t room = static_cast<size_t>(rows - 1);
        const size_t shown = running.size() <= room ? running.size() : (room == 0 ? 0 : room - 1);
        for (size_t i = 0; i < shown; ++i) {
            const Running& r = running[i];
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - r.started).count();
            lines.push_back(
                CutToCells(Tr(UiText::kPrinterLive, {r.printer.name, std::to_string(seconds), Tr(r.words)}), width));
        }
        if (shown < running.size() && room > 0)
            lines.push_back(CutToCells(Tr(UiText::kPrintersLiveMore, {std::to_string(running.size() - shown)}), width));
        std::string count =
            Tr(action == PrintersAction::kCheck ? UiText::kChecksLiveCount : UiText::kPrintersLiveCount,
               {std::to_string(ended), std::to_string(total), std::to_string(settled), std::to_string(failed)});
        const int barCells = std::min(kMostBarCells, width - CellWidth(Utf8ToCodePoints(count)) - 4);
        if (barCells >= kFewestBarCells && total > 0) {
            // The printers still running count by how far their Sets are.
            double done = static_cast<double>(ended);
            for (const Running& r : running) done += r.percent / 100.0;
            const int filled =
                std::clamp(static_cast<int>(done / static_cast<double>(total) * barCells + 0.5), 0, barCells);
            count += "  [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(barCells - filled), '.') + "]";
        }
        lines.push_back(CutToCells(count, width));
        return lines;
    }

    void Redraw(bool withBlock = true) {
        const Clock::time_point now = Clock::now();
        const TerminalArea size = area(out);
        std::string text;
        // Back to the block's first row, and each of its rows erased there,
        // one by one (cursor up, erase line, cursor down): an event line
        // longer than the terminal is wide then wraps into blank rows. No
        // "erase to the end of the screen": from the top row some terminals
        // take that for a cleared screen and keep the block in their history.
        if (drawn > 0) {
            text += "\x1b[" + std::to_string(drawn) + "A\r";
            for (size_t row = 0; row < drawn; ++row) text += row + 1 < drawn ? "\x1b[2K\x1b[B" : "\x1b[2K";
            if (drawn > 1) text += "\x1b[" + std::to_string(drawn - 1) + "A";
        }
        text += "\r";
        for (const std::string& line : scrolled) text += line + "\n";
        scrolled.clear();
        const std::vector<std::string> lines = withBlock ? Block(size, now) : std::vector<std::string>{};
        for (const std::string& line : lines) text += line + "\n";
        Write(text);
        drawn = lines.size();
        drawnAt = now;
        drawnArea = size;
        dirty = false;
    }

    TerminalArea (*area)(std::FILE*);
    std::vector<Running> running;
    std::vector<std::string> scrolled;
    size_t drawn = 0;
    Clock::time_point drawnAt{};
    TerminalArea drawnArea{0, 0};
    bool dirty = false;
};

}  // namespace

std::unique_ptr<FleetDisplay> EventLinesDisplay(std::FILE* out, size_t total, PrintersAction action) {
    return std::make_unique<EventLines>(out, total, action);
}

std::unique_ptr<FleetDisplay> LiveDisplay(std::FILE* out, size_t total, TerminalArea (*area)(std::FILE*),
                                          PrintersAction action) {
    return std::make_unique<Live>(out, total, area, action);
}

std::unique_ptr<FleetDisplay> DisplayFor(bool liveWanted, std::FILE* out, size_t total, PrintersAction action) {
#ifndef _WIN32
    const char* term = std::getenv("TERM");
    const bool draws = term != nullptr && *term != '\0' && std::string(term) != "dumb";
    if (liveWanted && draws && ::isatty(::fileno(out)) == 1) return LiveDisplay(out, total, &TerminalAreaOf, action);
#else
    (void)liveWanted;
#endif
    return EventLinesDisplay(out, total, action);
}

TerminalArea TerminalAreaOf(std::FILE* out) {
    TerminalArea area;
#ifndef _WIN32
    winsize size{};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        area.columns = size.ws_col;
        area.rows = size.ws_row;
    }
#else
    (void)out;
#endif
    return area;
}

std::string CutToCells(const std::string& text, int cells) {
    std::u32string cut;
    int used = 0;
    for (char32_t c : Utf8ToCodePoints(text)) {
        const int width = CellWidth(c);
        if (used + width > cells) break;
        used += width;
        cut += c;
    }
    return platform::CodePointsToUtf8(cut);
}

}  // namespace larkspur
