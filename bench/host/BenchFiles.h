// What the file benchmarks share: a scratch folder, a session of the utility
// on the embedded simulator and the virtual clock, and the floor's durable
// write.
#pragma once

#include <string>
#include <string_view>

#include "host/session/LarkspurOptions.h"

namespace bench {

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// The utility's options for a session on `dataFile`: the simulator in the
// process, the virtual clock, the language files of the source tree.
larkspur::LarkspurOptions SessionOptions(const std::string& dataFile);

// The whole file; empty when it cannot be read.
std::string ReadAll(const std::string& path);
// Writes `bytes` to a new file at `path` and flushes it to the disk (fsync),
// as little as a durable save can do; false on failure.
bool WriteDurably(const std::string& path, std::string_view bytes);

}  // namespace bench
