// CStringResInfo: a string or message of a language file, stored by its id
// in one of the holder's id-indexed lists. It describes no control.
#pragma once

#include "langres/CLangInfoBase.h"

class CStringResInfo : public CLangInfoBase {};
