// LangCheckReport: checks one language file the way the plug-in will read
// it and explains the result to the person who localises it.
//
// For each of the three page names it loads a fresh holder from the file,
// with an observer that notes every entry left out and why, every reference
// to a common text and what became of it, and every replaced id; then it
// compares what loaded with what the plug-in asks for (RequiredTexts.h).
// Findings are problems (a text, control item or item data the page needs is
// missing or unusable: the checker exits non-zero) or warnings (the file
// loads, but something in it is ignored or surprising).
//
// Single-threaded; writes its report to the stream it is given.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class LangCheckReport {
public:
    LangCheckReport(std::ostream& out, bool quiet);

    // Checks the file at `path` (UTF-16, as the platform takes paths);
    // `displayPath` names it in the report. Answers the number of problems.
    int CheckFile(const std::u16string& path, const std::string& displayPath);

    int Problems() const { return problems; }
    int Warnings() const { return warnings; }

private:
    void CheckEncoding(const std::string& displayPath);
    // Sections read twice over (only the first counts) or misnamed.
    void CheckSectionNames(const std::string& bytes);
    void CheckPage(const std::u16string& path, std::u16string_view pageName);
    void Problem(const std::string& text);
    void Warning(const std::string& text);
    void Info(const std::string& text);

    std::ostream& out;
    bool quiet;
    int problems = 0;
    int warnings = 0;
};
