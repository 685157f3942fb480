/*
 * Logs a script's output, shows it on the terminal and keeps the last SAY line as the next
 * question's prompt.
 */
#include "host/scripts/logged_script_io.h"

namespace host {

void LoggedScriptIo::Say(const std::string& line) {
    log_.Write(script_, "say", line);
    link_.ShowLine(line);
    prompt_ = line;
}

void LoggedScriptIo::Trace(const std::string& line) {
    log_.Write(script_, "trace", line);
    link_.ShowLine(line, true);
}

std::optional<std::string> LoggedScriptIo::Pull() {
    std::string prompt;
    // The swap uses the prompt up, so a second PULL without a SAY between has an empty one.
    prompt.swap(prompt_);
    return link_.AskUser(prompt);
}

}  // namespace host
