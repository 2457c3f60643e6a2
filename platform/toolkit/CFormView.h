// CFormView: a view whose window is made from a dialog template. Destroying
// the window deletes the view.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/platform.h"
#include "platform/toolkit/CWnd.h"
#include "platform/toolkit/MessageMap.h"
#include "platform/win32.h"

// A view whose window is made from a dialog template of the module that
// constructs it; the template's controls become child windows.
class PLATFORM_API CFormView : public CWnd {
public:
    explicit CFormView(UINT nIDTemplate, platform::ModuleState* moduleState = &platformModuleState);
    ~CFormView() override;

    // Creates the view window (class and title are ignored: the window is of
    // the form-view class) and the template's controls. An empty rectangle
    // gives the template's size. FALSE when the template is not found or a
    // window cannot be made.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;

    // Loads the members into the controls (UpdateData(FALSE)).
    virtual void OnInitialUpdate();

    const platform::DialogTemplate* GetDialogTemplate() const;

protected:
    void OnSize(UINT nType, int cx, int cy);
    // Deletes the view: the window owns it.
    void PostNcDestroy() override;

    UINT m_nIDTemplate;
    platform::ModuleState* m_moduleState;

    DECLARE_MESSAGE_MAP()
};
