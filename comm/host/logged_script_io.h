// A script run beside a text-mode terminal, which owns the user's screen:
// its SAY, trace and error lines go to the session's script log, marked by
// kind; PULL gets an empty line, there being nobody to ask.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "host/script_io.h"

namespace host {

class LoggedScriptIo : public ScriptIo {
public:
    explicit LoggedScriptIo(const std::string& path);
    ~LoggedScriptIo() override;
    LoggedScriptIo(const LoggedScriptIo&) = delete;
    LoggedScriptIo& operator=(const LoggedScriptIo&) = delete;

    void Say(const std::string& line) override;
    void Trace(const std::string& line) override;
    std::optional<std::string> Pull() override { return std::string(); }

private:
    void Put(const char* kind, const std::string& line);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

}  // namespace host
