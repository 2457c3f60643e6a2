// CCaptionResInfo: the caption of one control of the page, by control
// identifier. Captions go to any kind of control, so no class check applies.
#pragma once

#include "langres/CLangInfoBase.h"

class CCaptionResInfo : public CLangInfoBase {};
