// `kaltrix --settings`: the protocol modules' settings. With a display they are
// edited in a notebook window (settings_notebook.h) and saved into comm.ini
// (the one --ini names, else ./comm.ini, else the one beside kaltrix; a new
// ./comm.ini when there is none). Without one kaltrix says so and lists what
// every module keeps there, application by application, key by key, with
// the values in force.
#pragma once

#include "host/session/options.h"
#include "window/application.h"

namespace host {

class HostWindow;

// The exit code.
int RunSettings(const Options& options, winlib::Application& application, HostWindow& hostWindow);

}  // namespace host
