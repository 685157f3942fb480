#include "host/scripts/script_environment.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#define INCL_RXSHV
#define INCL_RXSUBCOM
#define INCL_RXSYSEXIT
#define INCL_RXFUNC
#include <rexxsaa.h>

#include "host/record/capture_format.h"
#include "host/scripts/script_interrupt.h"
#include "host/session/gui.h"

namespace host {

namespace {

// The interpreter calls plain functions; they find their script here.
struct ScriptContext {
    ScriptLink* link = nullptr;
    ScriptIo* io = nullptr;
};
thread_local ScriptContext context;

// What the interpreter reports for a function called the wrong way.
constexpr APIRET IncorrectCall = 40;

std::string_view View(const RXSTRING& s) { return s.strptr ? std::string_view(s.strptr, s.strlength) : ""; }

// Fills an interpreter string, in its own buffer when it is too short.
void Return(RXSTRING& to, std::string_view value) {
    if (value.size() > to.strlength || !to.strptr) {
        char* memory = static_cast<char*>(RexxAllocateMemory(value.size() + 1));
        if (!memory) {
            to.strlength = 0;
            return;
        }
        to.strptr = memory;
    }
    std::memcpy(to.strptr, value.data(), value.size());
    to.strlength = value.size();
}

std::optional<std::chrono::milliseconds> Seconds(std::string_view text) {
    std::string copy(text);
    char* end = nullptr;
    double seconds = std::strtod(copy.c_str(), &end);
    while (end && *end == ' ') ++end;
    if (copy.empty() || !end || *end || !std::isfinite(seconds) || seconds < 0 || seconds > 86400.0 * 365)
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

std::optional<std::size_t> Count(std::string_view text) {
    std::string copy(text);
    char* end = nullptr;
    long long count = std::strtoll(copy.c_str(), &end, 10);
    if (copy.empty() || !end || *end || count < 0) return std::nullopt;
    return static_cast<std::size_t>(count);
}

const char* Flag(bool yes) { return yes ? "1" : "0"; }

APIRET APIENTRY CommSend(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc != 1) return IncorrectCall;
    Return(*result, Flag(context.link->Send(View(argv[0]))));
    return 0;
}

APIRET APIENTRY CommWaitFor(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc != 2 || View(argv[0]).empty()) return IncorrectCall;
    std::optional<std::chrono::milliseconds> timeout = Seconds(View(argv[1]));
    if (!timeout) return IncorrectCall;
    Return(*result, Flag(context.link->Received().WaitFor(std::string(View(argv[0])), *timeout)));
    return 0;
}

APIRET APIENTRY CommRead(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc < 2 || argc > 3) return IncorrectCall;
    std::optional<std::size_t> count = Count(View(argv[0]));
    std::optional<std::chrono::milliseconds> timeout = Seconds(View(argv[1]));
    int terminator = rexx::ReadReqObj::NoTerminator;
    if (argc == 3 && argv[2].strptr) {
        if (View(argv[2]).size() != 1) return IncorrectCall;
        terminator = static_cast<unsigned char>(argv[2].strptr[0]);
    }
    if (!count || !timeout) return IncorrectCall;
    Return(*result, context.link->Received().Read(*count, *timeout, terminator));
    return 0;
}

// The line's controls. CommBreak([ms]) and CommSetLine('DTR'|'RTS', 0|1)
// answer 1 when done, 0 when not (no serial line, or the device refused);
// CommLineState() the inputs CTS, DSR, DCD and RI as four words "1 0 1 0",
// or "" when the line cannot tell; CommSpeed([bps]) the bit rate after the
// change, 0 when it could not be made.
APIRET APIENTRY CommBreak(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc > 1) return IncorrectCall;
    LineRequest request{LineRequest::Action::Break};
    if (argc == 1 && !View(argv[0]).empty()) {
        std::optional<std::size_t> ms = Count(View(argv[0]));
        if (!ms || *ms > 5000) return IncorrectCall;
        request.length = std::chrono::milliseconds(*ms);
    }
    Return(*result, context.link->AskLine(request).result);
    return 0;
}

APIRET APIENTRY CommSetLine(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc != 2) return IncorrectCall;
    std::string name(View(argv[0]));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view value = View(argv[1]);
    if ((name != "DTR" && name != "RTS") || (value != "0" && value != "1")) return IncorrectCall;
    LineRequest request{name == "DTR" ? LineRequest::Action::SetDtr : LineRequest::Action::SetRts};
    request.on = value == "1";
    Return(*result, context.link->AskLine(request).result);
    return 0;
}

APIRET APIENTRY CommLineState(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    if (argc != 0) return IncorrectCall;
    Return(*result, context.link->AskLine(LineRequest(LineRequest::Action::Inputs)).result);
    return 0;
}

APIRET APIENTRY CommSpeed(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc > 1) return IncorrectCall;
    LineRequest request{LineRequest::Action::Speed};
    if (argc == 1 && !View(argv[0]).empty()) {
        std::optional<std::size_t> speed = Count(View(argv[0]));
        if (!speed || *speed == 0 || *speed > 100000000) return IncorrectCall;
        request.speed = static_cast<unsigned>(*speed);
    }
    Return(*result, context.link->AskLine(request).result);
    return 0;
}

// The session's capture: CommCapture(file [, format]) starts one (a relative
// name is in the directory for logs; the format by the name, else the
// session's), CommCapture() stops the one that runs; 1 when done, 0 when
// not (one runs already, none runs, the file cannot be written).
APIRET APIENTRY CommCapture(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc > 2) return IncorrectCall;
    const bool start = argc >= 1 && !View(argv[0]).empty();
    LineRequest request{start ? LineRequest::Action::StartCapture : LineRequest::Action::StopCapture};
    if (start) request.captureFile = std::string(View(argv[0]));
    if (argc == 2 && !View(argv[1]).empty()) {
        std::string format(View(argv[1]));
        for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!start || !ParseCaptureFormat(format)) return IncorrectCall;
        request.captureFormat = format;
    }
    const LineReply reply = context.link->AskLine(request);
    Return(*result, reply.result.empty() ? "0" : reply.result);
    return 0;
}

// CommDial(name): the dialing directory's entry `name` (or the one it
// begins) called as a call of its own, beside this session: a kaltrix
// without a terminal and without the entry's login script opens the entry's
// line (connects, dials) and closes it again, and the call is counted in the
// directory. "connected", or "failed " and why, in kaltrix's words ("failed
// cannot connect to bbs:23: Connection refused", "failed BUSY", "failed no
// entry "X" in ..."). A halt of the script ends the call.
APIRET APIENTRY CommDial(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    if (argc != 1 || View(argv[0]).empty()) return IncorrectCall;
    Return(*result, context.link->CallEntry(std::string(View(argv[0]))));
    return 0;
}

// 'SEND text' and 'WAITFOR text seconds'; RC is what the functions return,
// and a command of another name fails with RC -3, as one not found does.
APIRET APIENTRY CommCommand(PRXSTRING command, PUSHORT flags, PRXSTRING rc) {
    std::string_view line = View(*command);
    std::size_t space = line.find(' ');
    std::string verb(line.substr(0, space));
    for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
    *flags = RXSUBCOM_OK;
    if (verb == "SEND") {
        Return(*rc, Flag(context.link->Send(rest)));
        return 0;
    }
    if (verb == "WAITFOR") {
        std::size_t last = rest.find_last_of(' ');
        std::optional<std::chrono::milliseconds> timeout;
        if (last != std::string_view::npos && last > 0) timeout = Seconds(rest.substr(last + 1));
        if (!timeout) {
            context.io->Trace("WAITFOR needs a text and a number of seconds: " + std::string(line));
            *flags = RXSUBCOM_ERROR;
            Return(*rc, "-1");
            return 0;
        }
        Return(*rc, Flag(context.link->Received().WaitFor(std::string(rest.substr(0, last)), *timeout)));
        return 0;
    }
    *flags = RXSUBCOM_FAILURE;
    Return(*rc, "-3");
    return 0;
}

LONG APIENTRY ComIoExit(LONG function, LONG subfunction, PEXIT parameters) {
    if (function == RXINI) {
        WatchInterrupts();
        // A script the REXX control runs takes its halts from now on.
        if (Gui* gui = StartedGui()) gui->ScriptRunning();
        return RXEXIT_HANDLED;
    }
    if (function != RXSIO) return RXEXIT_NOT_HANDLED;
    switch (subfunction) {
        case RXSIOSAY:
            context.io->Say(std::string(View(reinterpret_cast<RXSIOSAY_PARM*>(parameters)->rxsio_string)));
            return RXEXIT_HANDLED;
        case RXSIOTRC:
            context.io->Trace(std::string(View(reinterpret_cast<RXSIOTRC_PARM*>(parameters)->rxsio_string)));
            return RXEXIT_HANDLED;
        case RXSIOTRD:
        case RXSIODTR: {
            // Both parameter blocks are one string for the answer.
            auto* answer = reinterpret_cast<RXSIOTRD_PARM*>(parameters);
            std::optional<std::string> line = context.io->Pull();
            Return(answer->rxsiotrd_retc, line.value_or(""));
            return RXEXIT_HANDLED;
        }
        default:
            return RXEXIT_NOT_HANDLED;
    }
}

}  // namespace

void RegisterScriptEnvironment(ScriptLink& link, ScriptIo& io) {
    context = {&link, &io};
    RexxRegisterExitExe(ScriptExitName, ComIoExit, nullptr);
    RexxRegisterSubcomExe(ScriptEnvironmentName, CommCommand, nullptr);
    // The interpreter looks function names up in capitals.
    RexxRegisterFunctionExe("COMMSEND", CommSend);
    RexxRegisterFunctionExe("COMMWAITFOR", CommWaitFor);
    RexxRegisterFunctionExe("COMMREAD", CommRead);
    RexxRegisterFunctionExe("COMMBREAK", CommBreak);
    RexxRegisterFunctionExe("COMMSETLINE", CommSetLine);
    RexxRegisterFunctionExe("COMMLINESTATE", CommLineState);
    RexxRegisterFunctionExe("COMMSPEED", CommSpeed);
    RexxRegisterFunctionExe("COMMCAPTURE", CommCapture);
    RexxRegisterFunctionExe("COMMDIAL", CommDial);
}

}  // namespace host
