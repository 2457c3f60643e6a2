// FleetDisplay: what the many-printers mode shows while it runs and at its
// end. The run loop tells it what happens (a printer started, its stage,
// it ended, a sentence of the run itself, time passing, the summary); a form
// of the display decides how that looks:
//
// - event lines (no terminal, TERM=dumb, --display lines): one line per
//   event, and a line when a printer's stage changes (not per value);
// - live (a terminal): one line per running printer with its stage in the
//   words every face shows a Set's stages with (SetStage.h) and how long it
//   has run, then a count (ended / in all, stored, failed) and a bar,
//   redrawn in place (cursor up, erase line); ended printers and the run's
//   sentences scroll above them as event lines. The block never takes more
//   rows than the terminal has (fewer printer lines and a "... and N more"
//   line then), and each of its lines is cut to the terminal's columns by
//   cells (TextCells.h), so that no line wraps and the redraw stays in place.
//
// Both end with the table (ManyPrinters.h's ResultTable) and the summary line
// (a check's: PrinterCheck.h). Everything is
// in the process's language (UseLanguageOf).
//
// One thread: the mode's own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/fleet/PrinterRun.h"
#include "host/session/UtilityTexts.h"

namespace larkspur {

class FleetDisplay {
public:
    virtual ~FleetDisplay() = default;
    // Printer `index` of the run's printers started.
    virtual void Started(size_t index, const ListedPrinter& printer) = 0;
    // Its stage (PrinterRun::Words) and its Set's progress value now.
    virtual void Stage(size_t index, UiText words, int percent) = 0;
    // It ended with `result` (which names it).
    virtual void Ended(size_t index, const PrinterResult& result) = 0;
    // A sentence of the run itself (stopping, interrupted).
    virtual void Note(const std::string& sentence) = 0;
    // Time passed: a live display redraws how long each printer has run.
    virtual void Tick() = 0;
    // The run is over: the table and the count of `results` (every printer,
    // in the list's order).
    virtual void Summary(const std::vector<PrinterResult>& results) = 0;
};

// The size of the terminal a live display draws on.
struct TerminalArea {
    int columns = 80;
    int rows = 24;
};

// One line per event, to `out`; `total` printers in the run, which sets
// them (or, for --check, reads them).
std::unique_ptr<FleetDisplay> EventLinesDisplay(std::FILE* out, size_t total,
                                                PrintersAction action = PrintersAction::kSet);
// The live form on `out`, a terminal whose size `area` answers now (asked
// again at every redraw, so that a resized terminal is followed).
std::unique_ptr<FleetDisplay> LiveDisplay(std::FILE* out, size_t total, TerminalArea (*area)(std::FILE*),
                                          PrintersAction action = PrintersAction::kSet);

// The form the options and `out` call for: live when `out` is a terminal
// that draws (TERM set and not "dumb") and --display did not say lines.
std::unique_ptr<FleetDisplay> DisplayFor(bool liveWanted, std::FILE* out, size_t total,
                                         PrintersAction action = PrintersAction::kSet);

// The size of the terminal `out` is (80 x 24 when it cannot be asked).
TerminalArea TerminalAreaOf(std::FILE* out);

// `text` cut to at most `cells` terminal cells (a wide character that would
// not fit whole is left out).
std::string CutToCells(const std::string& text, int cells);

}  // namespace larkspur
