// The test module of the module tests in its Windows form: a DLL whose entry
// point counts its loads and unloads, as the Linux form's attach and detach
// hooks do (the Linux form, TestModule.cpp, has an application object of the
// toolkit instead). Its exports are in Win32TestModule.def: by name, by
// ordinal only, and one under a decorated name.
#include "platform/win32.h"

namespace {

int initCount = 0;
int* exitCounter = nullptr;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ++initCount;
#ifdef TEST_MODULE_FAILS_INIT
        return FALSE;
#endif
    } else if (reason == DLL_PROCESS_DETACH && exitCounter) {
        ++*exitCounter;
    }
    return TRUE;
}

int WINAPI TestModule_Number() { return TEST_MODULE_NUMBER; }

int WINAPI TestModule_InitCount() { return initCount; }

void WINAPI TestModule_SetExitCounter(int* counter) { exitCounter = counter; }

// As in the Linux form: the count after the call keeps it from being a tail
// call.
volatile int siblingLoads = 0;

HMODULE WINAPI TestModule_LoadSibling(LPCWSTR name) {
    HMODULE module = LoadLibraryW(name);
    siblingLoads = siblingLoads + 1;
    return module;
}

int WINAPI TestModule_Add(int a, int b) { return a + b; }

int WINAPI TestModule_OrdinalOnly() { return 77; }

}  // extern "C"
