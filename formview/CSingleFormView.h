// CSingleFormView: the base of a plug-in page that is its plug-in's only page.
// It adds nothing to CCommonFormView: no field, no hook, no handler; its
// message map only chains to the page base's. Same threading and ownership
// rules as CCommonFormView.
#pragma once

#include "formview/CCommonFormView.h"

class CSingleFormView : public CCommonFormView {
public:
    CSingleFormView();
    ~CSingleFormView() override;

protected:
    DECLARE_MESSAGE_MAP()
};
