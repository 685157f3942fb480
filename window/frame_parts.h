// Inside the framework: what the frame creation flags add to a new frame
// (icon, menu bar, accelerators), from the frame's module resources.
#pragma once

#include "window/frame.h"

namespace winlib {

// False when a part the flags ask for is missing from the resources.
bool AddFrameParts(HWND frame, const FrameSpec& params);

}  // namespace winlib
