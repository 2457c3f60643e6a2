// CBrush: a solid brush for control colours; both forms.
#include "platform/toolkit/CBrush.h"

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    if (m_hObject) return FALSE;
    return Attach(::CreateSolidBrush(color));
}
