// Where a script's lines go and where its input comes from: SAY lines, the
// interpreter's trace and error lines, and the lines PULL asks for.
#pragma once

#include <optional>
#include <string>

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
// standard input.
class ConsoleScriptIo : public ScriptIo {
public:
    void Say(const std::string& line) override;
    void Trace(const std::string& line) override;
    std::optional<std::string> Pull() override;
};

}  // namespace host
