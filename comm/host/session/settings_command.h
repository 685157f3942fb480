// `kaltrix --settings`: the protocol modules' settings. With a display they are
// edited in a notebook window (settings_notebook.h) and saved into the
// session's profile (session_profile.h): the comm.ini --ini names, else the
// user's own ($XDG_CONFIG_HOME/kaltrix/comm.ini, made when missing), never
// one in the current directory. Without a display, on a terminal, they are
// changed on the text-mode screen (settings_screen.h); otherwise kaltrix
// says so and lists what every module keeps there, application by
// application, key by key, with the values in force.
#pragma once

#include "host/session/options.h"
#include "window/application.h"

namespace host {

class HostWindow;

// The exit code.
int RunSettings(const Options& options, winlib::Application& application, HostWindow& hostWindow);

}  // namespace host
