// Where a script's lines go and where its input comes from: SAY lines, the
// interpreter's trace and error lines, and the lines PULL asks for.
#pragma once

#include <optional>
#include <string>

#include "host/scripts/script_link.h"

namespace host {

class ScriptIo {
public:
    virtual ~ScriptIo() = default;
    virtual void Say(const std::string& line) = 0;
    virtual void Trace(const std::string& line) = 0;
    // No value at the end of the input.
    virtual std::optional<std::string> Pull() = 0;
};

// A script run without a terminal: standard output, standard error and
// standard input. A PULL waiting for standard input ends, empty, when the
// script is halted.
class ConsoleScriptIo : public ScriptIo {
public:
    explicit ConsoleScriptIo(const ScriptLink& link) : link_(link) {}
    void Say(const std::string& line) override;
    void Trace(const std::string& line) override;
    std::optional<std::string> Pull() override;

private:
    const ScriptLink& link_;
    std::string read_;  // read from standard input, not yet pulled
    bool inputEnded_ = false;
};

}  // namespace host
