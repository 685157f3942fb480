// The terminal window's dialogs open centred over the window they belong to.
#pragma once

#include "window/types.h"

class QWidget;

// Centres `dialog` over `over`; nothing when either is missing.
void CentreOver(winlib::HWND dialog, QWidget* over);
