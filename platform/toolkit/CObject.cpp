// CObject: the root of the toolkit's classes; both forms.
#include "platform/toolkit/CObject.h"

CObject::~CObject() = default;
