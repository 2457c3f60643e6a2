// Windows only: a Linux module has no entry point; its export table's hooks run from LoadLibraryW (Modules.cpp).
//
// The entry point of every module of the Windows build. The loader calls it
// after the module's static constructors have run (the application object
// exists then) and before their destructors; the module's default hooks
// (platform/ModuleHooks.cpp) run its application's InitInstance at attach and
// ExitInstance at detach.
#include "platform/platform.h"
#include "platform/win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            return platform::DefaultModuleAttach(&platformModuleState, instance);
        case DLL_PROCESS_DETACH:
            // At process exit (reserved set) the modules this one uses may
            // already be gone and other threads were stopped where they
            // stood; the end of the process frees what the clean-up would.
            if (!reserved) platform::DefaultModuleDetach(&platformModuleState);
            return TRUE;
        default:
            return TRUE;
    }
}
