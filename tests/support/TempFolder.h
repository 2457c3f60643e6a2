// TempFolder: a fresh folder under the system's temporary folder for one
// test, removed with everything in it when the object goes. Its name starts
// with the prefix given, so that a folder left by a crashed run says which
// suite made it.
//
// Construction throws std::filesystem::filesystem_error when no folder can be
// made (GoogleTest reports the exception as the test's failure).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "test");
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // The folder as the platform takes it.
    std::u16string Path16() const;
    // A file in the folder (which need not exist).
    std::filesystem::path File(std::string_view name) const { return path / name; }

    // Writes the bytes as they are into the file `name`, replacing it, and
    // answers the file's path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path;
};

}  // namespace testsupport
