#include "host/scripts/script_runner.h"

#include <csignal>
#include <filesystem>

#define INCL_RXSYSEXIT
#include <rexxsaa.h>

#include "host/scripts/script_environment.h"
#include "host/scripts/script_interrupt.h"
#include "rexx/interpreter_setup.h"

namespace host {

ScriptRunner::~ScriptRunner() {
    Halt();
    if (thread_.joinable()) thread_.join();
}

void ScriptRunner::Start(const std::string& file, const std::string& argument) {
    rexx::RefuseCommandsAsFunctions();
    // The interpreter looks a bare name up on its own search path.
    std::string path = std::filesystem::absolute(file).string();
    thread_ = std::thread(&ScriptRunner::Body, this, path, argument, std::string());
}

void ScriptRunner::StartSource(const std::string& name, std::string source) {
    rexx::RefuseCommandsAsFunctions();
    thread_ = std::thread(&ScriptRunner::Body, this, name, std::string(), std::move(source));
}

void ScriptRunner::Halt() {
    // Before the interpreter runs the script, SIGINT would still end the
    // process: the script then halts itself as it starts.
    link_.Halt();
    if (haltSent_ || !thread_.joinable() || link_.ReturnCode() || !link_.Interpreting() ||
        link_.InterpreterHalting())
        return;
    pthread_kill(thread_.native_handle(), SIGINT);
    haltSent_ = true;
}

void ScriptRunner::Body(std::string name, std::string argument, std::string source) {
    RegisterScriptEnvironment(link_, io_);
    RouteInterruptsTo(link_);
    rexx::AcceptHaltSignal();
    RXSTRING arguments[1];
    MAKERXSTRING(arguments[0], argument.data(), argument.size());
    RXSYSEXIT exits[] = {{const_cast<char*>(ScriptExitName), RXSIO},
                         {const_cast<char*>(ScriptExitName), RXINI},
                         {nullptr, RXENDLST}};
    short returnCode = 0;
    char resultBuffer[1024];
    RXSTRING result;
    MAKERXSTRING(result, resultBuffer, sizeof resultBuffer);
    // In storage: the source, and no tokenised image yet.
    RXSTRING inStorage[2];
    MAKERXSTRING(inStorage[0], source.data(), source.size());
    MAKERXSTRING(inStorage[1], nullptr, 0);
    long rc =
        RexxStart(argument.empty() ? 0 : 1, arguments, name.c_str(), source.empty() ? nullptr : inStorage,
                  ScriptEnvironmentName, RXCOMMAND, exits, &returnCode, &result);
    if (inStorage[1].strptr) RexxFreeMemory(inStorage[1].strptr);
    if (result.strptr && result.strptr != resultBuffer) RexxFreeMemory(result.strptr);
    int code = rc != 0 ? FailedCode : (returnCode & 0xff);
    // A negative code is an error of the script, which the interpreter has told.
    if (rc > 0) io_.Trace("the script " + name + " could not run (" + std::to_string(rc) + ")");
    if (rc != 0 && !link_.Halted()) link_.Failed();
    link_.Ended(code);
}

}  // namespace host
