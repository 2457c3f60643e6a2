/*
 * Gives the Windows tests their scratch folders, start the plug-in under the virtual clock, and
 * drive its page through window messages as a user or host would. Start has to run first, because
 * the other fixture methods use the host and page window it sets up. The edit, set and leave
 * helpers then act on that page, and tests compare the stored record and the recorded message
 * boxes afterwards.
 */
#include "tests/windows/WineHost.h"

#include <atomic>

namespace windows_test {

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    char16_t base[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    std::u16string root(base, length);
    if (root.empty() || (root.back() != u'\\' && root.back() != u'/')) root += u'\\';
    for (;;) {
        // The process id separates concurrent runs and the counter separates folders within one
        // run. If bzwin-1234-0 already exists, the loop goes on to bzwin-1234-1.
        const std::string name = "bzwin-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        path = root + platform::Utf8ToUtf16(name);
        if (CreateDirectoryW(path.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ADD_FAILURE() << "cannot create a temporary folder (error " << GetLastError() << ")";
            return;
        }
    }
}

TempFolder::~TempFolder() {
    WIN32_FIND_DATAW found;
    const std::u16string pattern = path + u"\\*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = found.cFileName;
            if (name != u"." && name != u"..") DeleteFileW((path + u"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it is closed before the removal.
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

void TempFolder::Write(const std::u16string& name, const std::string& bytes) const {
    const std::u16string file = path + u"\\" + name;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create " << platform::Utf16ToUtf8(file);
    DWORD written = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the assertion, which returns from the function when it fails.
    CloseHandle(h);
    ASSERT_TRUE(ok && written == bytes.size());
}

void WineHostTest::Start(HostOptions options, bool show) {
    options.pluginPath = PluginPath();
    host = std::make_unique<Host>(std::move(options));
    ASSERT_NE(host->Plugin(), nullptr) << host->LoadResult();
    ASSERT_EQ(host->Initialize(), 0);
    // The plug-in loaded the engine when it opened it.
    clock = std::make_unique<VirtualClock>(host->Plugin()->Handle(), GetModuleHandleW(u"BuzzerSettingEngine.dll"),
                                           GetModuleHandleW(u"platform.dll"));
    ASSERT_TRUE(clock->CoversPlugin()) << "the plug-in's time imports could not all be patched";
    // Stored before the page is shown, so that showing it loads the default record.
    ASSERT_EQ(Exports().SetDefaltDataToPluginDataMgr(kBuzzerType), 0);
    page = host->PageWindow();
    ASSERT_NE(page, nullptr);
    if (show) {
        ASSERT_EQ(host->ChangeMenuState(2), 1);
        ASSERT_EQ(WordsOf(Stored()), kDefaultWords);
    }
}

void WineHostTest::SelectByData(int id, DWORD_PTR data) {
    HWND combo = Control(id);
    ASSERT_NE(combo, nullptr) << id;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<DWORD_PTR>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) == data) {
            // An item that is already selected is left alone, so the page gets no notification for
            // it.
            if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != i) {
                ASSERT_TRUE(platform::SelectComboItemAsUser(combo, static_cast<int>(i)));
            }
            return;
        }
    }
    // Also reached when the box is empty.
    FAIL() << "no item with data " << data << " in " << id;
}

void WineHostTest::EditSettings() {
    // Chosen first because the boxes are hidden while the buzzer is disabled. From the default
    // record, the four steps change word 0 from 0 to 1, word 1 from 0xFFFF to 1, word 2 from 1 to
    // 3 and word 7 from 1 to 0.
    ASSERT_TRUE(platform::ClickButton(Control(kRadioOption)));
    SelectByData(kErrorCount, 1);
    SelectByData(kAutoCutPattern, 3);
    SelectByData(kPulse2Count, 0);
}

void WineHostTest::ClickSet() {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSetButton, BN_CLICKED), reinterpret_cast<LPARAM>(Control(kSetButton)));
}

int WineHostTest::LeavePage() {
    // The host's count runs on across leaves, so the difference isolates this one: 1 if it saved,
    // 0 if nothing had changed.
    const int before = host->Main().SettingsSavedCount();
    EXPECT_EQ(host->ChangeMenuState(1), 0);
    return host->Main().SettingsSavedCount() - before;
}

std::vector<std::u16string> WineHostTest::BoxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : host->MessageBoxes().Boxes()) texts.push_back(box.text);
    return texts;
}

}  // namespace windows_test
