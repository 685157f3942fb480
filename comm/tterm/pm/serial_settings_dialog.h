// "Line Speed and Framing..." as a modal dialog (template 21 of the
// program): one line for the speed and framing as the host reads them
// ("9600 8N1", "115200 7E1 rtscts"). OK or Enter takes the line, Esc or
// Cancel backs out; a blank line is taken by nobody.
#pragma once

#include <optional>
#include <string>

#include "window/types.h"

class QWidget;

// The line typed, or null when the user backed out or the dialog cannot be
// made; centred over `over`, whose frame `owner` it belongs to.
std::optional<std::string> AskSerialSettings(winlib::HWND owner, QWidget* over);
