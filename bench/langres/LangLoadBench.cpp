// Loading language texts. Run: bench_langres (add --benchmark_filter=... to
// pick one). The large-file benchmark reports time per file size; with
// linear loading the 1 MB case takes about four times the 256 KB case.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "langres/CLangResInfoMgr.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"
#include "langres/langcheck/RequiredTexts.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"
#include "plugin/HostContext.h"

namespace {

const std::u16string kShippedDir = platform::Utf8ToUtf16(LANG_SOURCE_DIR);

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A form with every control of the buzzer page, made once.
HWND PageForm() {
    static HWND form = [] {
        WNDCLASSW formClass = {};
        formClass.lpfnWndProc = FormProc;
        formClass.lpszClassName = u"LangBenchForm";
        RegisterClassW(&formClass);
        HWND window =
            CreateWindowExW(0, u"LangBenchForm", u"", WS_VISIBLE, 0, 0, 760, 526, nullptr, nullptr, nullptr, nullptr);
        for (const PageControlInfo& control : kBuzzerPageControls) {
            const std::u16string className(control.className);
            const std::u16string caption(control.templateCaption);
            CreateWindowExW(0, className.c_str(), caption.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(control.id)), nullptr, nullptr);
        }
        return window;
    }();
    return form;
}

// Selects and loads one page name from the shipped English file, then, for
// the buzzer page, empties the combo boxes and applies captions and items as
// the page's initial update does.
void BM_LoadShippedPageName(benchmark::State& state) {
    const std::u16string_view pageName = kLoadedPageNames[state.range(0)];
    state.SetLabel(platform::Utf16ToUtf8(pageName));
    HWND form = PageForm();
    for (auto _ : state) {
        CLangResInfoMgr holder;
        if (holder.SelectLangFile(kShippedDir, kLanguageIdEnglish, kLanguageIdEnglish) != kLangSelectedUser) {
            state.SkipWithError("the shipped English file is missing");
            return;
        }
        holder.LoadLangRes(pageName);
        if (pageName == kPageNameBuzzer) {
            for (const BuzzerPageCombo& combo : kBuzzerPageCombos)
                SendMessageW(GetDlgItem(form, combo.id), CB_RESETCONTENT, 0, 0);
            holder.ApplyCaptions(form);
            holder.ApplyComboItems(form);
        }
        benchmark::DoNotOptimize(holder.captions.size());
    }
}
BENCHMARK(BM_LoadShippedPageName)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A language file of about `bytes` bytes (UTF-16LE): common strings, and
// captions, combo items and messages of the buzzer page in equal shares.
std::filesystem::path LargeFileDir() {
    return std::filesystem::temp_directory_path() / ("langres-bench-" + std::to_string(getpid()));
}

std::filesystem::path LargeFile(size_t bytes) {
    const auto dir = LargeFileDir();
    std::filesystem::create_directories(dir);
    const auto path = dir / (std::to_string(bytes) + ".DAT");
    if (std::filesystem::exists(path)) return path;
    const char* sections[] = {"CMN_STR", "QUORLBUZZERSTG_DLL_CAP", "QUORLBUZZERSTG_DLL_CMB", "QUORLBUZZERSTG_DLL_MSG"};
    std::u16string text = u"\uFEFF";
    const size_t share = bytes / 2 / 4;  // characters per section
    for (const char* section : sections) {
        text += u"[" + platform::Utf8ToUtf16(section) + u"]\r\n";
        const size_t end = text.size() + share;
        for (int id = 1; text.size() < end; ++id) {
            std::string entry = "IDC_" + std::to_string(id) + "=Text number " + std::to_string(id) + " of the page";
            if (std::string(section).ends_with("CMB")) entry += "||" + std::to_string(id % 6);
            text += platform::Utf8ToUtf16(entry) + u"\r\n";
        }
    }
    std::ofstream out(path, std::ios::binary);
    for (char16_t unit : text) {
        out.put(static_cast<char>(unit & 0xFF));
        out.put(static_cast<char>(unit >> 8));
    }
    return path;
}

void BM_LoadLargeFile(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const std::u16string path = platform::Utf8ToUtf16(LargeFile(bytes).string());
    size_t records = 0;
    for (auto _ : state) {
        CLangResInfoMgr holder;
        holder.LoadLangResFromFile(kPageNameBuzzer, path);
        records = holder.captions.size() + holder.comboItems.size() + holder.pageMessages.Count() +
                  holder.commonStrings.Count();
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["records"] = static_cast<double>(records);
    state.SetComplexityN(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LoadLargeFile)
    ->Arg(256 << 10)
    ->Arg(512 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(LargeFileDir(), ignored);
    return 0;
}
