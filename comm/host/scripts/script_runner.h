// Runs one REXX script file on a thread of its own, with the script
// environment registered for that thread; tells the link its return code
// (0-255) when it ends. Halt() stops it: the interpreter turns a SIGINT sent
// to the script's thread into a HALT of that script alone, and the link ends
// the waits it may be in. An unknown function name is an error of the
// script, never a program started.
#pragma once

#include <pthread.h>
#include <string>
#include <thread>

#include "host/scripts/script_io.h"
#include "host/scripts/script_link.h"

namespace host {

class ScriptRunner {
public:
    // The return code of a script that could not run or ended in an error.
    static constexpr int FailedCode = 255;

    ScriptRunner(ScriptLink& link, ScriptIo& io) : link_(link), io_(io) {}
    // Halts a script still running and waits for its end.
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // The script's one argument string is `argument`, as the user gave it.
    void Start(const std::string& file, const std::string& argument);
    // A macro held in memory; `name` names it in the interpreter's messages.
    void StartSource(const std::string& name, std::string source);
    // From the thread that started it.
    void Halt();

private:
    // An empty source: the script is the file `name`.
    void Body(std::string name, std::string argument, std::string source);

    ScriptLink& link_;
    ScriptIo& io_;
    std::thread thread_;
    bool haltSent_ = false;
};

}  // namespace host
