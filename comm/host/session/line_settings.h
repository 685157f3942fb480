// What comm.ini keeps for one line, beside what the command line says: an
// application "Line DEVICE" (a serial line) or "Line HOST:PORT" (a TCP line)
// with LocalEcho=1, IMap and OMap (the maps' names), CharDelay and LineDelay
// (milliseconds) and, for a serial device, Reconnect=1. What the command line
// gives holds; the profile fills in what it leaves out.
#pragma once

#include <string>

#include "corelib/config_search.h"
#include "host/session/options.h"

namespace host {

// The profile application of the line's settings; empty for a program line.
std::string LineSettingsApplication(const Options& options);
// Fills `options` from the line's application of the profile; a value that
// does not parse is left out, its reason added to `problems` ("; "-joined).
void ApplyLineSettings(Options& options, const corelib::ProfileLayers& profile, std::string& problems);

}  // namespace host
