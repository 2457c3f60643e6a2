/*
 * Defines the virtual destructor through which derived objects are destroyed.
 */
#include "platform/toolkit/CObject.h"

CObject::~CObject() = default;
