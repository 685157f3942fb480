// The status bar of the windowed ANSI-BBS terminal: the buttons only.
#pragma once

#include "tterm/pm/status_bar.h"

class pmbbstermStatBar : public StatusBar {
public:
    pmbbstermStatBar(unsigned long parent, int id);
};
