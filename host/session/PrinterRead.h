// PrinterRead: what a printer holds now, read through the engine module's own
// read operation (the one a "Set" reads back with), writing nothing. The
// utility's "Read from the printer" shows it on the page; a check of many
// printers compares it with a document key by key, so it needs no page and
// no plug-in: only the host's printer port.
//
// The engine module is the one the plug-in loads beside itself
// (BuzzerSettingEngine in the plug-in module's folder, which an installation
// keeps apart from the programs), its ordinals resolved here, and an engine
// of our own is opened on the port for the one read and closed again.
// The plug-in's exports stay as they are: no host may ask the plug-in to read
// without storing, and the engine's handles are independent of each other,
// with one port shared by both (the utility never reads while a "Set" runs).
//
// Threads: the thread that uses the port.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "buzzer/BuzzerSettingData.h"

class PrinterPort;

namespace larkspur {

struct PrinterSettings {
    // The engine's answer: 1 (kEngineOk) when `words` holds what the printer
    // reported; kEngineUnavailable (-4) when the engine module or its read is
    // missing; the engine's failure otherwise.
    int32_t result = 0;
    // Bytes 32-47 of the record: the eight settings words, as the printer holds them.
    std::array<uint8_t, kBuzzerSettingsBytes> words{};

    bool Read() const;
};

// One batch-save key and its value, in the document's words
// ("Setting/Buzzer/Select", "Internal"); a code the page does not know is
// given as its number.
struct SettingValue {
    std::string key;
    std::string value;
};

// The engine module beside the plug-in module at `pluginPath`: the file the
// plug-in's own load of it by bare name finds.
std::u16string EngineModuleBeside(const std::u16string& pluginPath);

// Reads the printer behind `port` (reconnecting a dropped connection first)
// with the engine module at `enginePath`.
PrinterSettings ReadFromPrinter(PrinterPort* port, const std::u16string& enginePath);

// The eight settings in the document's key names and value names, in the
// order the page writes them.
std::vector<SettingValue> DocumentValues(const std::array<uint8_t, kBuzzerSettingsBytes>& words);

}  // namespace larkspur
