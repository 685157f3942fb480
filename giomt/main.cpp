// giomt: the transfer kit on the command line, so it can be used and
// measured alone.
//   giomt send --protocol P [--fd N] [--speed BPS] FILE...
//   giomt recv --protocol P [--fd N] [--speed BPS] [--dir DIR] [--rename|--resume|--overwrite] [FILE]
// The line is standard input and output, or the inherited descriptor N.
// Progress goes to standard error; the exit status is 0 when every file was
// transferred, 1 otherwise, with the reason in one line.
#include "giomt/giomt.h"
#include "giomt/status_text.h"
#include "giomt/transfer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Set by the signal handler and read in Callback when the transfer polls for an abort, so the
// handler touches nothing but this flag.
std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

// A protocol name as typed, with the option bits that tell it from another name for the same
// protocol: "ymodem" and "ymodem-g" differ only in XferOptionG.
struct ProtocolChoice {
    const char* name;
    giomt::Protocol protocol;
    uint32_t options;
};

const ProtocolChoice Protocols[] = {
    {"xmodem", giomt::Protocol::Xmodem, 0}, {"xmodem-1k", giomt::Protocol::Xmodem, XferOption1K},
    {"ymodem", giomt::Protocol::Ymodem, 0}, {"ymodem-g", giomt::Protocol::Ymodem, XferOptionG},
    {"zmodem", giomt::Protocol::Zmodem, 0}, {"zedzap", giomt::Protocol::Zmodem, XferOptionZedZap},
};

// What the callback learns, for the progress line and the final verdict.
struct Progress {
    // The answer for an offered file that already exists. The options --rename, --resume and
    // --overwrite replace it, and the last one given wins.
    int duplicateAnswer = XferAnswerSkip;
    std::string file;
    uint64_t bytes = 0;
    unsigned errors = 0;
    // The latest status code that had a text; main words its failure message from it.
    int lastError = 0;
    bool failed = false;
    bool succeeded = false;
    // Files refused because they exist. Even one makes the exit status 1, although the transfer
    // itself went well.
    std::vector<std::string> skipped;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown;

    // Unless forced, this prints at most once in 200 ms, however often blocks arrive. The carriage
    // return rewrites the same line, and the trailing spaces cover the end of a longer one before
    // it. A forced call also ends the line, so that later messages start on a fresh one.
    void Show(bool force) {
        auto now = std::chrono::steady_clock::now();
        if (!force && now - shown < std::chrono::milliseconds(200)) return;
        shown = now;
        double seconds = std::chrono::duration<double>(now - start).count();
        // The average since the file started: 1000000 bytes after 4 seconds give 250000 CPS. The
        // test avoids dividing by zero when no time has passed.
        unsigned long cps = seconds > 0 ? static_cast<unsigned long>(bytes / seconds) : 0;
        fprintf(stderr, "\r%s: %llu bytes, %lu CPS, %u errors   ", file.c_str(),
                static_cast<unsigned long long>(bytes), cps, errors);
        if (force) fputc('\n', stderr);
    }
    // Finishes the line of the file before, which needs the old name and counts, and only then
    // resets them. An empty name means that no file has started yet.
    void StartFile(const char* name) {
        if (!file.empty()) Show(true);
        file = name ? name : "";
        bytes = 0;
        errors = 0;
        start = std::chrono::steady_clock::now();
    }
};

Progress progress;

// The status code decides both what info points to and what the return value means: an XferAnswer
// for an offered file, non-zero for a requested stop, otherwise 0.
int Callback(int code, void* info, XferParams*) {
    switch (code) {
        case XferStatusSucceeded:
            progress.succeeded = true;
            progress.Show(true);
            return 0;
        case XferStatusFailed:
            progress.failed = true;
            if (!progress.file.empty()) progress.Show(true);
            return 0;
        case XferStatusSentBytes:
        case XferStatusReceivedBytes:
            // These codes carry the size of one step, so it is added; the position codes below
            // carry an absolute offset and replace the count, which may then also go down.
            progress.bytes += *static_cast<uint32_t*>(info);
            progress.Show(false);
            return 0;
        case XferStatusSentPosition:
        case XferStatusReceivedPosition:
        case XferStatusResumed:
            progress.bytes = *static_cast<uint32_t*>(info);
            progress.Show(false);
            return 0;
        case XferStatusXSendFile:
        case XferStatusXReceiveFile:
            progress.StartFile(static_cast<char*>(info));
            return 0;
        case XferStatusSendFile:
            progress.StartFile(static_cast<XferFileInfo*>(info)->name);
            return 0;
        case XferStatusReceiveFile: {
            auto* file = static_cast<XferFileInfo*>(info);
            progress.StartFile(file->name);
            struct stat st {};
            // lstat looks at a link itself, so even a dangling link counts as an existing file.
            // The chosen duplicate answer matters only when something is there.
            if (lstat(file->name, &st) != 0) return XferAnswerWrite;
            if (progress.duplicateAnswer == XferAnswerSkip) progress.skipped.push_back(file->name);
            return progress.duplicateAnswer;
        }
        case XferStatusReceivedAs:
            fprintf(stderr, "\n%s exists: received as %s\n", progress.file.c_str(), static_cast<char*>(info));
            // Later progress lines then show the name the data really goes to.
            progress.file = static_cast<char*>(info);
            return 0;
        case XferStatusAbortPoll:
        case XferStatusUserAbort:
            // A signal takes effect here, at the transfer's next poll, and not in the handler.
            return stopRequested ? 1 : 0;
        default:
            // A code without a text is ignored; one with a text counts as an error of the current
            // file, though the transfer may still recover and succeed.
            if (const char* text = XferStatusText(code)) {
                ++progress.errors;
                progress.lastError = code;
                // Some errors come with a line that names the file and what is wrong.
                if (info)
                    fprintf(stderr, "\n%s: %s\n", text, static_cast<const char*>(info));
                else
                    fprintf(stderr, "\n%s\n", text);
            }
            return 0;
    }
}

// Returns the exit status for a wrong call, so that main can return it directly.
int Usage() {
    fprintf(
        stderr,
        "usage: giomt send --protocol P [--fd N] [--speed BPS] FILE...\n"
        "       giomt recv --protocol P [--fd N] [--speed BPS] [--dir DIR] [--rename|--resume|--overwrite]\n"
        "                  [FILE]\n"
        "P: xmodem, xmodem-1k, ymodem, ymodem-g, zmodem, zedzap\n");
    return 1;
}

// Device and inode together identify a file, so this finds two descriptors that lead to the same
// terminal or socket. If either cannot be examined the answer is false, and main treats them as a
// pair.
bool SameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// Turns the arguments into XferParams and a target, runs one transfer, and derives the exit status
// from its result and from what Callback collected in progress.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string verb = argv[1];
    if (verb != "send" && verb != "recv") return Usage();
    bool send = verb == "send";
    const ProtocolChoice* choice = nullptr;
    int fd = -1;
    uint32_t speed = 0;
    std::string directory;
    std::vector<char*> files;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last fails its own test, falls through to the
        // test for a leading dash and ends in the usage text.
        bool hasValue = i + 1 < argc;
        if (arg == "--protocol" && hasValue) {
            std::string name = argv[++i];
            for (const auto& p : Protocols)
                if (name == p.name) choice = &p;
            if (!choice) {
                fprintf(stderr, "giomt: unknown protocol %s\n", name.c_str());
                return 1;
            }
        } else if (arg == "--fd" && hasValue) {
            fd = atoi(argv[++i]);
        } else if (arg == "--speed" && hasValue) {
            speed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--dir" && hasValue) {
            directory = argv[++i];
        } else if (arg == "--rename") {
            progress.duplicateAnswer = XferAnswerRename;
        } else if (arg == "--resume") {
            progress.duplicateAnswer = XferAnswerResume;
        } else if (arg == "--overwrite") {
            progress.duplicateAnswer = XferAnswerWrite;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage();
        } else {
            // The list keeps the argv pointers themselves, which stay valid for the whole run. A
            // single "-" also lands here, as a file name.
            files.push_back(argv[i]);
        }
    }
    if (!choice) return Usage();
    bool xmodem = choice->protocol == giomt::Protocol::Xmodem;
    // Xmodem does not transmit a file name, so even a receiver must be given one. The other
    // protocols learn the names from the sender.
    if ((send || xmodem) && files.empty()) return Usage();

    // Catching these lets the transfer end through its own abort path instead of the process dying
    // with the terminal still in raw mode.
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    // Writing to a pipe or socket whose reader has gone then fails with an error instead of
    // killing the process.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);  // a file size limit then shows as a write error

    XferParams params{};
    params.status_callback = Callback;
    // Class 2 is the one for which PriorityScope leaves the nice value alone.
    params.priority_class = 2;
    params.options = choice->options;
    if (!send && choice->protocol == giomt::Protocol::Zmodem && progress.duplicateAnswer == XferAnswerResume)
        params.options |= XferOptionZResume;
    // A speed above 19200 is passed on as a quarter of its value: 115200 becomes 28800, while
    // 19200 stays as it is.
    params.line_speed = speed > 19200 ? speed >> 2 : speed;

    // The vector gets its full size first, because the nodes point at each other and growing it
    // would move them. With two files the first node links to the second, whose link is null.
    std::vector<XferFileNode> nodes(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        nodes[i] = {i + 1 < files.size() ? &nodes[i + 1] : nullptr, files[i], nullptr, 1};

    // What this points to depends on the protocol and direction: a file name for Xmodem, the node
    // list for other sends, the directory for other receives.
    void* target;
    if (xmodem) {
        struct stat st {};
        // Callback makes no check for an existing file when Xmodem starts one, so it is made here,
        // before the line is touched. Only --overwrite lets an existing file through; --rename and
        // --resume are refused as well.
        if (!send && progress.duplicateAnswer != XferAnswerWrite && lstat(files[0], &st) == 0) {
            fprintf(stderr, "giomt: %s exists (--overwrite replaces it)\n", files[0]);
            return 1;
        }
        target = files[0];
    } else if (send) {
        target = nodes.data();
    } else {
        // Only a pointer is passed, so directory must stay unchanged until the transfer has ended.
        target = directory.data();
    }

    int inFd = fd >= 0 ? fd : 0;
    int outFd = fd >= 0 ? fd : 1;
    params.port_handle = static_cast<uint32_t>(inFd);
    auto direction = send ? giomt::Direction::Send : giomt::Direction::Receive;
    int result;
    if (inFd == outFd || SameFile(inFd, outFd)) {
        // One descriptor: the kit's own entry points, as a host calls them.
        char* name = static_cast<char*>(target);
        // The name is text only for Xmodem and for receiving; the other sends take the node list
        // directly.
        switch (choice->protocol) {
            case giomt::Protocol::Xmodem:
                result = send ? XferSendXModem(name, &params) : XferRecvXModem(name, &params);
                break;
            case giomt::Protocol::Ymodem:
                result = send ? XferSendYModem(nodes.data(), &params) : XferRecvYModem(name, &params);
                break;
            default:
                result = send ? XferSendZModem(nodes.data(), &params) : XferRecvZModem(name, &params);
                break;
        }
    } else {
        // The entry points above get a single descriptor through port_handle, so a separate pair,
        // such as two pipes, is passed explicitly.
        result = giomt::RunTransfer(choice->protocol, direction, target, &params, inFd, outFd);
    }

    // Zmodem reports success as a positive number and the others as 0, so a result of 0 is a
    // failure for Zmodem and a success for Ymodem.
    bool ok = choice->protocol == giomt::Protocol::Zmodem ? result > 0 : result == 0;
    // Tested before ok, which is false for these results too, so that a set-up error gets its own
    // message.
    if (result < 0) {
        fprintf(stderr, "giomt: the line cannot be used (set-up error %d)\n", result);
        return 1;
    }
    if (!ok) {
        // A transfer can fail without any status that has a text, hence the plain fallback word.
        const char* text = XferStatusText(progress.lastError);
        fprintf(stderr, "giomt: transfer failed: %s\n", text ? text : "Failed");
        return 1;
    }
    // Only the first skipped file is named, however many there were.
    if (!progress.skipped.empty()) {
        fprintf(stderr, "giomt: %s exists, skipped (--rename, --resume or --overwrite to receive it)\n",
                progress.skipped.front().c_str());
        return 1;
    }
    return 0;
}
