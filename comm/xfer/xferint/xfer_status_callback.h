// The kit's status callback for the internal module: progress, file starts,
// errors and the abort poll go to the transfer's box (params->user_data), and
// the duplicate question is answered by the module's settings.
#pragma once

#include "giomt/giomt.h"

extern "C" int XferStatusCallback(int code, void* info, XferParams* params);
