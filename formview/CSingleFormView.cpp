// The base of a plug-in's only page; it adds nothing to CCommonFormView but its place in the class tree.
#include "formview/CSingleFormView.h"

BEGIN_MESSAGE_MAP(CSingleFormView, CCommonFormView)
END_MESSAGE_MAP()

CSingleFormView::CSingleFormView() = default;

CSingleFormView::~CSingleFormView() = default;
