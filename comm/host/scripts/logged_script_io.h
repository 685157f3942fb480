// A script run beside a terminal, which owns the user's screen: its SAY,
// trace and error lines go to the session's script log and each to the
// terminal, which shows the latest; PULL asks the user through the loop
// (the terminal's bottom line, or the input dialog of a windowed session),
// with the SAY line since the last PULL as its prompt.
#pragma once

#include <string>

#include "host/scripts/script_io.h"
#include "host/scripts/script_link.h"
#include "host/scripts/script_log.h"

namespace host {

class LoggedScriptIo : public ScriptIo {
public:
    LoggedScriptIo(ScriptLog& log, std::string script, ScriptLink& link)
        : log_(log), script_(std::move(script)), link_(link) {}

    void Say(const std::string& line) override;
    void Trace(const std::string& line) override;
    std::optional<std::string> Pull() override;

private:
    ScriptLog& log_;
    std::string script_;
    ScriptLink& link_;
    std::string prompt_;  // only the script's thread touches it
};

}  // namespace host
