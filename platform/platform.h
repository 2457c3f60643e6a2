// platform.h: our own extensions to the Win32 subset of win32.h, for the
// hosts, modules, tests and the terminal front end.
//
// - The clock: one clock serves Sleep, GetTickCount, timeGetTime and the
//   calendar time. Production uses the real clock; tests install the virtual
//   clock, under which Sleep returns at once and moves time forward for every
//   thread. Timeouts of waits on handles (WaitForSingleObject,
//   MsgWaitForMultipleObjects) are not sleeps: they still run in real time and
//   do not move the virtual clock, because they coordinate threads.
// - Message boxes: MessageBoxW hands each box to the presenter the host
//   installed. The presenter runs on a helper thread that owns no windows, so
//   it may block (for example by sending a message to the front end's window);
//   meanwhile the thread that called MessageBoxW waits in a modal loop and
//   keeps handling messages sent to its windows.
// - Modal loops: RunModalLoop handles the calling thread's sent and posted
//   messages until a condition holds, without busy waiting.
// - Modules: the export table a loadable module carries (its only dynamic
//   symbol), the dialog templates it holds, and the hooks LoadLibraryW and
//   FreeLibrary run.
// - Dialog templates as plain data, and their instantiation.
// - One-shot fault hooks for the failure paths of thread and event creation.
// - Helpers for a front end that plays the user (a click, a selection).
//
// Every function here may be called from any thread unless its comment says
// otherwise.
//
// On Windows the system is the window layer: time is the system's, message
// boxes are its own MessageBoxW, modules carry the system's export table (a
// .def file) and their dialog resources. What only serves tests of our own
// layer (the virtual clock, the presenter, the fault hooks, the counters, the
// profile cache) is not declared there; the Windows suites reach the system
// through test code of their own (tests/windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/win32.h"

namespace platform {

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

// Milliseconds since an arbitrary start (64-bit, does not wrap).
PLATFORM_API uint64_t NowTickMs();
// Seconds since 1970-01-01 00:00:00 UTC.
PLATFORM_API int64_t CalendarSeconds();

#if !defined(_WIN32)
// The default start of the virtual clock: tick 100000 ms, calendar time
// 2026-01-01 00:00:00 UTC.
inline constexpr uint64_t kDefaultVirtualStartTickMs = 100000;
inline constexpr int64_t kDefaultVirtualStartCalendarSeconds = 1767225600;

PLATFORM_API void UseRealClock();
// Installs the virtual clock. The calendar time then moves with the tick
// count (whole seconds of elapsed virtual milliseconds are added).
PLATFORM_API void UseVirtualClock(uint64_t startTickMs = kDefaultVirtualStartTickMs,
                                  int64_t startCalendarSeconds = kDefaultVirtualStartCalendarSeconds);
PLATFORM_API bool IsVirtualClock();
// Moves the virtual clock forward; ignored under the real clock.
PLATFORM_API void AdvanceVirtualClock(uint64_t ms);
// Sets the virtual calendar time (tests move it back or forward); the tick
// count is not changed. Ignored under the real clock.
PLATFORM_API void SetVirtualCalendarSeconds(int64_t seconds);
// Total milliseconds that Sleep calls have slept under the virtual clock since
// it was installed (tests check that a flow waited as long as it should).
PLATFORM_API uint64_t VirtualSleptMs();

// ---------------------------------------------------------------------------
// Message boxes (our layer's)
// ---------------------------------------------------------------------------

// Answers IDOK, IDYES, IDNO, ... (0 means the box could not be shown).
using MessageBoxPresenter =
    std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)>;
// Installs the presenter (an empty function removes it). A box already being
// presented finishes with the presenter it started with.
PLATFORM_API void SetMessageBoxPresenter(MessageBoxPresenter presenter);
#endif  // !_WIN32

// ---------------------------------------------------------------------------
// Modal loops
// ---------------------------------------------------------------------------

inline constexpr int kModalDone = 1;  // done() held
inline constexpr int kModalQuit = 0;  // WM_QUIT arrived; it was posted again for the outer loop

// Handles the calling thread's sent and posted messages (posted ones are
// dispatched) until done() holds, and answers kModalDone; answers kModalQuit
// when WM_QUIT arrives first. done() is checked before waiting, after every
// message, when WakeThread wakes this thread and when one of the given
// handles is signalled. Never busy-waits: a signalled auto-reset event wakes
// the loop once and its signal is taken; a manual-reset event or a thread
// wakes it once each time it becomes signalled, not again while it stays so.
// (On Windows a manual-reset event reset and set again between two looks of
// the loop is not seen as a new signal: the system gives no way to tell.)
PLATFORM_API int RunModalLoop(const std::function<bool()>& done, const HANDLE* wakeHandles = nullptr,
                              DWORD handleCount = 0);
// Makes the given thread re-check the condition of its modal loop (and return
// from MsgWaitForMultipleObjects with the message result). FALSE for a thread
// the platform does not know.
PLATFORM_API BOOL WakeThread(DWORD threadId);
// Handles every message already sent to the calling thread's windows from
// other threads, and returns; posted messages stay queued.
PLATFORM_API void PumpSentMessages();

// ---------------------------------------------------------------------------
// Dialog templates
// ---------------------------------------------------------------------------

// One control of a template. Rectangle in dialog units.
struct DialogControl {
    int id;
    const char16_t* className;  // "Button", "ComboBox", "Static" or a registered class
    DWORD style;                // WS_CHILD is implied
    const char16_t* caption;    // may be null
    short x, y, cx, cy;
};

// A dialog template. The form view made from it takes size cx by cy dialog
// units; controls are created in array order (which is their tab and z order).
struct DialogTemplate {
    UINT id;
    short cx, cy;
    const char16_t* fontName;
    int pointSize;
    DWORD style;
    const DialogControl* controls;
    size_t count;
};

#if !defined(_WIN32)
// Dialog base units of a template's font. Fixed, not measured: 6 by 13 pixels
// at 8 points (the classic dialog font), scaled linearly with the point size
// (rounded, at least 1). A horizontal dialog unit is baseX/4 pixels, a
// vertical one baseY/8 pixels.
struct DialogBaseUnits {
    int baseX;
    int baseY;
};
PLATFORM_API DialogBaseUnits BaseUnitsFor(const DialogTemplate& dialogTemplate);
// Dialog units to pixels, with MapDialogRect's rounding (MulDiv).
PLATFORM_API RECT MapDialogUnits(const DialogBaseUnits& units, const RECT& dialogUnits);

// Creates the template's controls as children of parent (owner thread of the
// parent only), and remembers the base units on parent so MapDialogRect works
// there. Answers FALSE and destroys what it created when a control cannot be
// made.
PLATFORM_API BOOL CreateDialogControls(HWND parent, const DialogTemplate& dialogTemplate);
#endif  // !_WIN32

// ---------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------

// Per-module state of the toolkit. Each binary (program or module) has its own
// instance, `platformModuleState` below; it is constant-initialised, so it is
// ready before any static constructor of the module runs.
struct ModuleResourceList;
struct ModuleState {
    void* currentApp;               // the module's CWinApp, set by its constructor
    HMODULE module;                 // set at attach; null in a program
    ModuleResourceList* resources;  // dialog templates registered by the module
    // Set by the Windows entry point when the process ends with the module
    // still loaded (its detach comes with lpReserved set): the static
    // destructors that the C runtime runs next may then do nothing that
    // needs other threads, other modules or even a sound heap.
    bool processEnding;
};

// A block of dialog templates that a module registers at static
// initialisation (see PLATFORM_MODULE_RESOURCES).
struct ModuleResourceList {
    const DialogTemplate* const* dialogs;
    size_t count;
    ModuleResourceList* next;
};

// Finds a dialog template registered with this module state, or null.
PLATFORM_API const DialogTemplate* FindDialogTemplate(const ModuleState* state, UINT id);
#if !defined(_WIN32)
// The same, for a loaded module (null for an unknown handle).
PLATFORM_API const DialogTemplate* FindModuleDialogTemplate(HMODULE module, UINT id);

struct ExportEntry {
    WORD ordinal;      // 0: exported by name only
    const char* name;  // may be null: exported by ordinal only
    FARPROC address;
};

inline constexpr uint32_t kModuleTableMagic = 0x4C44504Du;  // "MPDL"
inline constexpr uint32_t kModuleTableVersion = 1;

// The one dynamic symbol of a module, named PlatformModuleTable.
struct ModuleTable {
    uint32_t magic;
    uint32_t version;
    const ExportEntry* exports;
    size_t exportCount;
    ModuleState* state;
    // Run by LoadLibraryW after the module's static constructors; FALSE makes
    // the load fail (ERROR_DLL_INIT_FAILED) and the module is unloaded.
    BOOL (*attach)(ModuleState* state, HMODULE module);
    // Run by the last FreeLibrary before the module is unloaded.
    void (*detach)(ModuleState* state);
};
#endif  // !_WIN32

// The default hooks (in the platform_module library): attach runs the
// module's CWinApp::InitInstance (and ExitInstance when that fails); detach
// runs ExitInstance. On Windows the module's entry point calls them.
BOOL DefaultModuleAttach(ModuleState* state, HMODULE module);
void DefaultModuleDetach(ModuleState* state);

struct ExportInfo {
    WORD ordinal;
    std::string name;
};
// The export table of a loaded module, in table order. Empty for an unknown
// handle.
PLATFORM_API std::vector<ExportInfo> ListModuleExports(HMODULE module);
// Path of a loaded module (empty for an unknown handle).
PLATFORM_API std::u16string ModulePath(HMODULE module);

#if !defined(_WIN32)
// ---------------------------------------------------------------------------
// Fault hooks (tests). Process-wide and one-shot: each arms the next call of
// its function only.
// ---------------------------------------------------------------------------

// The next CreateThread answers NULL (ERROR_NOT_ENOUGH_MEMORY), creating nothing.
PLATFORM_API void FailNextCreateThread();
// The next ResumeThread answers `answer` and leaves the thread's suspend count
// unchanged (so a suspended thread stays suspended and can be terminated).
PLATFORM_API void FailNextResumeThread(DWORD answer = (DWORD)-1);
// The next GetExitCodeThread answers FALSE (ERROR_INVALID_HANDLE) and writes
// nothing.
PLATFORM_API void FailNextGetExitCodeThread();
// The next CreateEventW answers NULL (ERROR_NOT_ENOUGH_MEMORY).
PLATFORM_API void FailNextCreateEvent();
// Disarms every hook.
PLATFORM_API void ClearFaults();
#endif  // !_WIN32

// ---------------------------------------------------------------------------
// Playing the user (front ends, tests)
// ---------------------------------------------------------------------------

// What a mouse click does: for an enabled button, BM_CLICK (auto radio
// buttons check themselves and uncheck their group, then the parent gets
// WM_COMMAND with BN_CLICKED). FALSE for a disabled or unknown window.
PLATFORM_API BOOL ClickButton(HWND button);
// What choosing an item in the drop-down list does: selects the item and, when
// the selection changed, sends WM_COMMAND MAKEWPARAM(id, CBN_SELCHANGE) to the
// parent (CB_SETCURSEL alone never notifies). FALSE for a disabled or unknown
// window or a bad index.
PLATFORM_API BOOL SelectComboItemAsUser(HWND combo, int index);
// Asks the control's parent for the control's colours as painting would
// (WM_CTLCOLORBTN or WM_CTLCOLORSTATIC) and answers the brush it chose.
PLATFORM_API HBRUSH RequestControlColor(HWND control);

// ---------------------------------------------------------------------------
// Introspection (front end, tests)
// ---------------------------------------------------------------------------

// The window's rectangle in its parent's client coordinates (screen
// coordinates for a top-level window). FALSE for an invalid window.
PLATFORM_API BOOL GetWindowRectInParent(HWND window, RECT* rect);
#if !defined(_WIN32)
// Number of live windows, handles (kernel and drawing objects) and threads
// started by CreateThread that have not ended (tests check for leaks).
PLATFORM_API size_t LiveWindowCount();
PLATFORM_API size_t LiveHandleCount();
PLATFORM_API size_t RunningThreadCount();
#endif  // !_WIN32
// Number of wrappers CWnd::FromHandle made that the toolkit holds: those of
// live windows, and those of windows that are gone and that the next wrapper
// made frees (tests check that they are freed). On both builds.
PLATFORM_API size_t WindowWrapperCount();
// Whether this build aborts when a call that needs a window's owner thread
// comes from another thread (see CWnd.h and SetParent in win32.h).
PLATFORM_API bool ThreadAffinityChecked();
#if !defined(_WIN32)
// Whether this build aborts when a critical section that was never
// initialised or has been deleted is entered, tried, left or deleted (our
// lower floor's own check; the system's critical sections have none).
PLATFORM_API bool CriticalSectionsChecked();
#endif  // !_WIN32

#if !defined(_WIN32)
// ---------------------------------------------------------------------------
// Profile files (our layer's reader)
// ---------------------------------------------------------------------------

// Drops the in-memory copies of parsed profile files (they are otherwise kept
// while the file is the same one, with the same size, modification and change
// time).
PLATFORM_API void FlushProfileCache();
// Number of times a profile file has been read and parsed (tests check that
// unchanged files are served from memory).
PLATFORM_API uint64_t ProfileParseCount();
#endif  // !_WIN32

}  // namespace platform

// The calling binary's own module state. Hidden and inline: every program and
// module gets its own instance, which is how AfxGetApp() and CFormView find
// the application and the resources of the module their caller belongs to.
// (A Windows module exports only what its .def file names, so there an inline
// variable is the module's own already.)
#if defined(_WIN32)
#define PLATFORM_MODULE_LOCAL
#else
#define PLATFORM_MODULE_LOCAL __attribute__((visibility("hidden")))
#endif
PLATFORM_MODULE_LOCAL inline platform::ModuleState platformModuleState = {nullptr, nullptr, nullptr, false};

// ---------------------------------------------------------------------------
// Macros a module puts next to the functions it exports:
//
//   PLATFORM_BEGIN_EXPORTS()
//   PLATFORM_EXPORT(1, "FORMVIEWDLL_Initialize", FORMVIEWDLL_Initialize)
//   PLATFORM_EXPORT(0, "_FORMVIEWDLL_CheckMenuState@0", FORMVIEWDLL_CheckMenuState)
//   PLATFORM_END_EXPORTS()
//
// They define the module's export table, its one dynamic symbol. Use them once
// per module, at namespace scope.
// ---------------------------------------------------------------------------
#if defined(_WIN32)
// On Windows the module's .def file is its export table, the one the system's
// loader reads (add_platform_module names it); the macros leave nothing
// behind.
#define PLATFORM_BEGIN_EXPORTS()
#define PLATFORM_EXPORT(ordinal, name, fn)
#define PLATFORM_EXPORT_ORDINAL(ordinal, fn)
#define PLATFORM_END_EXPORTS()
#else
#define PLATFORM_MODULE_TABLE_SYMBOL PlatformModuleTable
#define PLATFORM_MODULE_TABLE_SYMBOL_NAME "PlatformModuleTable"

#define PLATFORM_BEGIN_EXPORTS() static const ::platform::ExportEntry platformModuleExports_[] = {
#define PLATFORM_EXPORT(ordinal, name, fn) {(WORD)(ordinal), (name), reinterpret_cast<FARPROC>(&(fn))},
#define PLATFORM_EXPORT_ORDINAL(ordinal, fn) {(WORD)(ordinal), nullptr, reinterpret_cast<FARPROC>(&(fn))},
#define PLATFORM_END_EXPORTS()                                                                                       \
    }                                                                                                                \
    ;                                                                                                                \
    extern "C" __attribute__((visibility("default"))) const ::platform::ModuleTable PLATFORM_MODULE_TABLE_SYMBOL;    \
    extern "C" __attribute__((visibility("default"))) const ::platform::ModuleTable PLATFORM_MODULE_TABLE_SYMBOL = { \
        ::platform::kModuleTableMagic,                                                                               \
        ::platform::kModuleTableVersion,                                                                             \
        platformModuleExports_,                                                                                      \
        sizeof(platformModuleExports_) / sizeof(platformModuleExports_[0]),                                          \
        &platformModuleState,                                                                                        \
        &::platform::DefaultModuleAttach,                                                                            \
        &::platform::DefaultModuleDetach};
#endif

// Registers dialog templates with the calling binary, at static
// initialisation, e.g. PLATFORM_MODULE_RESOURCES(&kBuzzerDialog, &kOtherDialog)
// where each argument is the address of a `const platform::DialogTemplate`.
// May be used in several files of one binary when each use has its own tag:
//   PLATFORM_MODULE_RESOURCES_TAGGED(page, &kPageTemplate)
#define PLATFORM_MODULE_RESOURCES_TAGGED(tag, ...)                                                \
    static const ::platform::DialogTemplate* const platformModuleDialogs_##tag[] = {__VA_ARGS__}; \
    static ::platform::ModuleResourceRegistrar platformModuleRegistrar_##tag(                     \
        &platformModuleState, platformModuleDialogs_##tag,                                        \
        sizeof(platformModuleDialogs_##tag) / sizeof(platformModuleDialogs_##tag[0]));
#define PLATFORM_MODULE_RESOURCES(...) PLATFORM_MODULE_RESOURCES_TAGGED(main, __VA_ARGS__)

namespace platform {
// Links a block of templates into a module state for the life of the binary.
class ModuleResourceRegistrar {
public:
    ModuleResourceRegistrar(ModuleState* state, const DialogTemplate* const* dialogs, size_t count)
        : state_(state), node_{dialogs, count, state->resources} {
        state->resources = &node_;
    }
    ~ModuleResourceRegistrar() {
        for (ModuleResourceList** p = &state_->resources; *p; p = &(*p)->next) {
            if (*p == &node_) {
                *p = node_.next;
                break;
            }
        }
    }
    ModuleResourceRegistrar(const ModuleResourceRegistrar&) = delete;
    ModuleResourceRegistrar& operator=(const ModuleResourceRegistrar&) = delete;

private:
    ModuleState* state_;
    ModuleResourceList node_;
};
}  // namespace platform
