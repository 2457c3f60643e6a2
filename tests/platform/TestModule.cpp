// A small loadable module for the module and toolkit tests: its own
// application object, a dialog template with the same id as its sibling's but
// other controls, and exports by name, by ordinal and with a "@" name.
#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win32.h"

namespace {

int* exitCounter = nullptr;

class CTestModuleApp : public CWinApp {
public:
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        ++initCount;
#ifdef TEST_MODULE_FAILS_INIT
        return FALSE;
#else
        return TRUE;
#endif
    }
    int ExitInstance() override {
        if (exitCounter) ++*exitCounter;
        return CWinApp::ExitInstance();
    }
    int initCount = 0;
    int number = TEST_MODULE_NUMBER;
};

CTestModuleApp theApp;

#if TEST_MODULE_NUMBER == 1
const platform::DialogControl kControls[] = {
    {1001, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, u"One", 7, 7, 50, 10},
    {1002, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, u"Two", 7, 20, 50, 10},
    {1003, u"ComboBox", CBS_DROPDOWNLIST | WS_GROUP | WS_VISIBLE, nullptr, 70, 7, 60, 80},
};
#else
const platform::DialogControl kControls[] = {
    {2001, u"Static", WS_VISIBLE, u"Other module", 7, 7, 80, 10},
    {2002, u"Button", BS_PUSHBUTTON | WS_VISIBLE, u"Go", 7, 20, 50, 14},
};
#endif
const platform::DialogTemplate kDialog = {10, 150, 60,        u"MS Shell Dlg",
                                          8,  0,   kControls, sizeof(kControls) / sizeof(kControls[0])};

class CModuleForm : public CFormView {
public:
    CModuleForm() : CFormView(10) {}
};

}  // namespace

PLATFORM_MODULE_RESOURCES(&kDialog)

extern "C" {

int WINAPI TestModule_Number() { return theApp.number; }

// 1 when AfxGetApp() called from this module finds this module's object.
int WINAPI TestModule_AppIsOwn() {
    CWinApp* app = AfxGetApp();
    CTestModuleApp* mine = DYNAMIC_DOWNCAST(CTestModuleApp, app);
    return mine == &theApp && mine->number == TEST_MODULE_NUMBER ? 1 : 0;
}

void* WINAPI TestModule_App() { return AfxGetApp(); }

int WINAPI TestModule_InitCount() { return theApp.initCount; }

void WINAPI TestModule_SetExitCounter(int* counter) { exitCounter = counter; }

// Makes a form view of this module's template 10 inside parent; the window
// owns the view.
HWND WINAPI TestModule_CreateForm(HWND parent) {
    auto* form = new CModuleForm;
    RECT empty{0, 0, 0, 0};
    if (!form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, empty, CWnd::FromHandle(parent), 10)) {
        delete form;
        return nullptr;
    }
    form->OnInitialUpdate();
    return form->m_hWnd;
}

volatile int siblingLoads = 0;

// A module loading another by a bare name finds it beside itself first. (The
// count after the call keeps it from being a tail call, which would make the
// caller of this function look like the caller of LoadLibraryW.)
HMODULE WINAPI TestModule_LoadSibling(LPCWSTR name) {
    HMODULE module = LoadLibraryW(name);
    siblingLoads = siblingLoads + 1;
    return module;
}

int WINAPI TestModule_Add(int a, int b) { return a + b; }

int WINAPI TestModule_OrdinalOnly() { return 77; }

}  // extern "C"

PLATFORM_BEGIN_EXPORTS()
PLATFORM_EXPORT(1, "TestModule_Number", TestModule_Number)
PLATFORM_EXPORT(2, "TestModule_AppIsOwn", TestModule_AppIsOwn)
PLATFORM_EXPORT(3, "TestModule_App", TestModule_App)
PLATFORM_EXPORT(4, "TestModule_InitCount", TestModule_InitCount)
PLATFORM_EXPORT(5, "TestModule_SetExitCounter", TestModule_SetExitCounter)
PLATFORM_EXPORT(6, "TestModule_CreateForm", TestModule_CreateForm)
PLATFORM_EXPORT(0, "_TestModule_Add@8", TestModule_Add)
PLATFORM_EXPORT(10, "TestModule_LoadSibling", TestModule_LoadSibling)
PLATFORM_EXPORT_ORDINAL(9, TestModule_OrdinalOnly)
PLATFORM_END_EXPORTS()
