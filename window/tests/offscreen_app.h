// The one application object of a window test program, on Qt's offscreen
// platform, and waiting for the event loop to deliver.
#pragma once

#include "window/window.h"

#include <functional>

namespace winlib::testing {

Application& TestApplication();
// Runs the event loop until `done` or `milliseconds` pass; returns done().
bool RunUntil(const std::function<bool()>& done, int milliseconds = 5000);
// Delivers whatever is queued now.
void Drain();

}  // namespace winlib::testing
