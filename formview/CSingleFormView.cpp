/*
 * Supplies a page class whose empty message map leaves every message to CCommonFormView.
 */
#include "formview/CSingleFormView.h"

BEGIN_MESSAGE_MAP(CSingleFormView, CCommonFormView)
END_MESSAGE_MAP()

CSingleFormView::CSingleFormView() = default;

CSingleFormView::~CSingleFormView() = default;
