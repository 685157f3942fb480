/*
 * Builds a StatusBar with an event handler that binds AnStatusBarHandler to this object.
 */
#include "tterm/pm/pmbbsterm_stat_bar.h"

pmbbstermStatBar::pmbbstermStatBar(unsigned long parent, int id)
    : StatusBar(
          new winlib::WinEventHandler(static_cast<StatusBar*>(this), &pmbbstermStatBar::AnStatusBarHandler),
          parent, id) {}
