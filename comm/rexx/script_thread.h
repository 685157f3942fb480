// The thread one REXX script runs on: made by the control for each start,
// bound to its session once that exists, owned by the session.
#pragma once

#include "corelib/thread.h"

#include <string>

namespace rexx {

class RexxControlBase;
class RexxSessionBase;

// How the interpreter gets the script: a file, a macro's source held in
// memory, or a tokenised image held in memory.
enum class ScriptKind { Program, Macro, Image };

class ScriptThread final : public Thread {
public:
    static constexpr unsigned long StackSize = 0x8000;

    ScriptThread(RexxControlBase& control, ScriptKind kind)
        : Thread(StackSize), control(control), kind(kind) {}
    // Waits for the script's end.
    ~ScriptThread() { Join(); }
    void Run() override;

    RexxControlBase& control;
    const ScriptKind kind;
    RexxSessionBase* session = nullptr;
    // What the interpreter runs: the script file's path, or the macro's or
    // image's name; a macro's source.
    std::string script;
    std::string source;
    // The script's one argument string, which the program may give it when
    // it makes the session; none when empty.
    std::string argument;
    // What the script returned (0-255), once it has ended; 255 for a script
    // that could not run or ended in an error.
    int return_code = 255;
};

}  // namespace rexx
