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
            // already be gone, other threads were stopped where they stood
            // (with whatever locks they held, the heap's among them) and the
            // loader's lock is held; the end of the process frees what the
            // clean-up would. The C runtime still runs the module's static
            // destructors after this returns: they learn from the flag that
            // the process is ending.
            if (reserved)
                platformModuleState.processEnding = true;
            else
                platform::DefaultModuleDetach(&platformModuleState);
            return TRUE;
        default:
            return TRUE;
    }
}
