// The version resource of every Windows binary that ships, read the way the
// file's properties read it (GetFileVersionInfoW, VerQueryValueW): the
// project's version in the fixed part and in the strings, the name the file
// ships under, a description and one product name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProjectVersion.h"
#include "platform/TextConversion.h"

namespace {

std::wstring ProgramFolder() {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

struct VersionResource {
    std::vector<unsigned char> block;

    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT size = 0;
        if (!VerQueryValueW(block.data(), L"\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO)) return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // The string NAME in the block's first language and code page.
    std::string String(const wchar_t* name) const {
        struct Translation {
            WORD language;
            WORD codePage;
        };
        void* value = nullptr;
        UINT size = 0;
        if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &size) || size < sizeof(Translation))
            return "(no translation)";
        const auto* translation = static_cast<const Translation*>(value);
        wchar_t path[128];
        swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name);
        if (!VerQueryValueW(block.data(), path, &value, &size) || size == 0) return "(missing)";
        std::u16string text(static_cast<const char16_t*>(value));
        return platform::Utf16ToUtf8(text);
    }
};

bool ReadVersionResource(const std::wstring& path, VersionResource* resource) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return false;
    resource->block.resize(size);
    return GetFileVersionInfoW(path.c_str(), 0, size, resource->block.data()) != FALSE;
}

TEST(VersionResource, EveryShippedBinaryCarriesTheProjectsVersion) {
    const std::string version = BZ_PROJECT_VERSION;
    std::string productName;
    std::vector<std::string> descriptions;
    for (const char* file : {"larkspur.exe", "QUORLBUZZERSTG.dll", "BuzzerSettingEngine.dll", "platform.dll"}) {
        SCOPED_TRACE(file);
        const std::wstring path = ProgramFolder() + std::wstring(file, file + strlen(file));
        VersionResource resource;
        ASSERT_TRUE(ReadVersionResource(path, &resource)) << "no version resource, error " << GetLastError();

        const VS_FIXEDFILEINFO* fixed = resource.Fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS,
                  static_cast<DWORD>(MAKELONG(BZ_PROJECT_VERSION_MINOR, BZ_PROJECT_VERSION_MAJOR)));
        EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, BZ_PROJECT_VERSION_PATCH)));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        const bool program = std::string(file).ends_with(".exe");
        EXPECT_EQ(fixed->dwFileType, program ? static_cast<DWORD>(VFT_APP) : static_cast<DWORD>(VFT_DLL));

        EXPECT_EQ(resource.String(L"FileVersion"), version);
        EXPECT_EQ(resource.String(L"ProductVersion"), version);
        EXPECT_EQ(resource.String(L"OriginalFilename"), file);
        const std::string description = resource.String(L"FileDescription");
        EXPECT_NE(description, "(missing)");
        EXPECT_FALSE(description.empty());
        descriptions.push_back(description);
        const std::string product = resource.String(L"ProductName");
        EXPECT_NE(product, "(missing)");
        if (productName.empty()) productName = product;
        EXPECT_EQ(product, productName) << "every file names one product";
    }
    // Each file says what it is, in its own words.
    for (size_t i = 0; i < descriptions.size(); ++i)
        for (size_t j = i + 1; j < descriptions.size(); ++j) EXPECT_NE(descriptions[i], descriptions[j]);
}

}  // namespace
