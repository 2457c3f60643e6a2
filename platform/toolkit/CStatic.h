// CStatic: a static text control.
#pragma once

#include "platform/toolkit/CWnd.h"

class CStatic : public CWnd {};
