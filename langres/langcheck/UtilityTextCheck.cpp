// The check of the utility's own section ([LARKSPUR_UTILITY]), apart from the
// page's checks: it asks the utility's text table what it takes.
#include <string>

#include "host/session/UtilityTexts.h"
#include "langres/langcheck/LangCheckReport.h"
#include "platform/TextConversion.h"

// Turns the entries of the utility's section into text entries, lets larkspur::CheckUtilityTexts
// judge them, and reports a count followed by one line for each finding. Only a finding about
// placeholders becomes a problem; the others, missing texts included, are warnings. With no
// entries to judge it reports a single information line and stops.
void LangCheckReport::CheckUtilityTexts(const platform::ProfileSection* found) {
    using larkspur::UtilityTextFinding;
    const std::string section = "[" + platform::Utf16ToUtf8(larkspur::kUtilityTextSection) + "]";
    // A header with no entries under it is treated like a section that is not there.
    const bool present = found != nullptr && !found->entries.empty();
    const std::vector<larkspur::UtilityTextEntry> entries =
        present ? larkspur::UtilityTexts::EntriesOf(found->entries) : std::vector<larkspur::UtilityTextEntry>{};
    if (!present) {
        Info(section + ": none; the utility shows its own texts in English");
        return;
    }
    const std::vector<UtilityTextFinding> findings = larkspur::CheckUtilityTexts(entries);
    size_t missing = 0;
    for (const UtilityTextFinding& finding : findings)
        if (finding.kind == UtilityTextFinding::Kind::kMissing) ++missing;
    const size_t total = std::size(larkspur::kUtilityTexts);
    // Only kMissing findings lower the count, so a text that merely has wrong placeholders is
    // still counted here and then gets its own problem line.
    Info(section + ": " + std::to_string(total - missing) + " of " + std::to_string(total) + " utility texts");
    for (const UtilityTextFinding& finding : findings) {
        if (finding.kind == UtilityTextFinding::Kind::kPlaceholders)
            Problem(section + " " + finding.detail);
        else
            Warning(section + " " + finding.detail);
    }
}
