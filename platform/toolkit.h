// toolkit.h: the upper floor of the platform layer, the window toolkit's
// classes that plug-ins and hosts derive from, built only on win32.h. Each
// class has its own header under platform/toolkit/; this header includes them
// all.
//
// Contract:
// - A CWnd is attached to at most one window and a window to at most one CWnd
//   (CWnd.h has the binding, ownership and lifetime rules).
// - Ownership: destroying a window calls PostNcDestroy on its CWnd as the last
//   message, and CFormView's PostNcDestroy deletes the view ("destroying the
//   window deletes the page").
// - Thread affinity: a CWnd is used on the thread that owns its window. The
//   exceptions are the calls that only send messages or read the window
//   (GetCheck, GetCurSel, SendMessage, GetWindowText, ...): from another
//   thread they block until the owner has handled the message.
// - Each binary (program or module) has its own current application object:
//   AfxGetApp() and CFormView's template lookup bind, through a default
//   argument, to the hidden module state of the binary whose code calls them.
// - Message maps are static tables beside the class; they chain to the base
//   class's map (MessageMap.h).
#pragma once

#include "platform/toolkit/CBrush.h"
#include "platform/toolkit/CButton.h"
#include "platform/toolkit/CCmdTarget.h"
#include "platform/toolkit/CComboBox.h"
#include "platform/toolkit/CDC.h"
#include "platform/toolkit/CDataExchange.h"
#include "platform/toolkit/CFormView.h"
#include "platform/toolkit/CGdiObject.h"
#include "platform/toolkit/CObject.h"
#include "platform/toolkit/CStatic.h"
#include "platform/toolkit/CTime.h"
#include "platform/toolkit/CTimeSpan.h"
#include "platform/toolkit/CWinApp.h"
#include "platform/toolkit/CWnd.h"
#include "platform/toolkit/MessageMap.h"
