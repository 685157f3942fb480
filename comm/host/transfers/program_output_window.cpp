/*
 * Carries a program's output from a pipe to a list box and a log, using two threads. The reader
 * thread appends what it reads to arrived_ under the mutex and posts a message; the handler swaps
 * the text out and passes it to Show, which builds lines and keeps the list up to date. Only
 * arrived_ and ended_ are shared under the lock, while the line state belongs to the window's
 * side. The destructor stops and joins the reader before it closes or destroys what the reader
 * uses.
 */
#include "host/transfers/program_output_window.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace host {

namespace {

// Posted to the window when output or the pipe's end has arrived.
constexpr unsigned long WM_OUTPUT_ARRIVED = winlib::WM_USER + 2;
constexpr unsigned long ListId = 10;
// Lines kept in the window; the oldest go first.
constexpr winlib::MRESULT MostLines = 2000;

// The program's log in the session directory, as the module would keep it.
int OpenLog(const std::string& logName) {
    const char* directory = std::getenv("KALTRIX_PIPE_DIR");
    // A name with a slash is refused so that the log stays directly in the directory. With -1 the
    // output is still shown, just not logged.
    if (directory == nullptr || *directory == '\0' || logName.find('/') != std::string::npos) return -1;
    const std::string path = std::string(directory) + "/" + logName;
    return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

ProgramOutputWindow::ProgramOutputWindow(const std::string& title, const std::string& logName,
                                         int& programEnd)
    : BaseWindow("CommProgramOutput", 0, winlib::HWND_DESKTOP),
      title_(title),
      handler_(this, &ProgramOutputWindow::Handler) {
    // Set first, so that the early returns below leave the caller with -1. On those paths no
    // thread runs and frame_ stays 0, which the destructor allows for.
    programEnd = -1;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (stop_ < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    output_ = ends[0];
    // This end is the caller's to close; the destructor leaves it alone. The reader sees the end
    // of the output only when every copy of it is closed, the caller's included.
    programEnd = ends[1];
    log_ = OpenLog(logName);
    RegisterOnce();
    winlib::HWND client = 0;
    frame_ = winlib::CreateStdWindow({.clientClass = "CommProgramOutput",
                                      .title = (title_ + " - transfer program").c_str(),
                                      .cx = 640,
                                      .cy = 320},
                                     &client);
    Attach(client);
    InstallHandler(&handler_);
    list_ = winlib::CreateWindow({.parent = client,
                                  .className = winlib::WC_LISTBOX,
                                  .style = winlib::WS_VISIBLE | winlib::LS_HORZSCROLL,
                                  .cx = 640,
                                  .cy = 320,
                                  .id = ListId});
    winlib::ShowWindow(frame_, true);
    // Started last, since the reader uses the descriptors and posts to the window set up above.
    reader_ = std::thread([this] { ReadOutput(); });
}

ProgramOutputWindow::~ProgramOutputWindow() {
    if (reader_.joinable()) {
        // The eventfd wakes the reader from poll. Without it the join would wait until the program
        // had closed its end of the pipe.
        std::uint64_t one = 1;
        (void)!write(stop_, &one, sizeof one);
        reader_.join();
    }
    for (int fd : {output_, stop_, log_})
        if (fd >= 0) close(fd);
    if (frame_ != 0) winlib::DestroyWindow(frame_);
}

// On a thread of its own: until every writer has closed the pipe, or the
// window goes.
void ProgramOutputWindow::ReadOutput() {
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{output_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the output, so a stop wins even when more text is waiting. Past this
        // line it is the pipe that woke poll, so the read does not block.
        if (fds[1].revents) return;
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Written outside the lock, so a slow disk does not hold up the window's thread.
        if (log_ >= 0) (void)!write(log_, buffer, static_cast<std::size_t>(got));
        {
            std::lock_guard lock(mutex_);
            arrived_.append(buffer, static_cast<std::size_t>(got));
        }
        winlib::PostMsg(Window(), WM_OUTPUT_ARRIVED);
    }
    {
        std::lock_guard lock(mutex_);
        // Set after the last append, so a handler that finds ended_ true has taken the rest of the
        // text in the same locked step.
        ended_ = true;
    }
    winlib::PostMsg(Window(), WM_OUTPUT_ARRIVED);
}

winlib::MRESULT ProgramOutputWindow::Handler(winlib::WinEventHandler&, winlib::MessageStruct& m,
                                             char& passOn) {
    switch (m.msg) {
        case WM_OUTPUT_ARRIVED: {
            std::string text;
            bool ended = false;
            {
                std::lock_guard lock(mutex_);
                // One swap may take the text of several posts; the later messages then find
                // nothing new, which does no harm.
                text.swap(arrived_);
                ended = ended_;
            }
            Show(text);
            if (ended) winlib::SetWindowText(frame_, (title_ + " - transfer program ended").c_str());
            return 0;
        }
        case winlib::WM_SIZE:
            winlib::SetWindowPos(list_, 0, 0, 0, winlib::LowShort(m.mp2), winlib::HighShort(m.mp2),
                                 winlib::SWP_MOVE | winlib::SWP_SIZE);
            return 0;
        case winlib::WM_CLOSE:
            // Hidden, not destroyed: the reader goes on emptying the pipe, so the program does not
            // stall on a full one, and the log stays complete.
            winlib::ShowWindow(frame_, false);
            return 0;
        default:
            passOn = winlib::PassOnNext | winlib::PassOnDefault;
            return 0;
    }
}

// A carriage return only sets a flag, and the next character clears the line. So "10%\r20%\n"
// leaves "20%", while "abc\r\n" keeps "abc". The state lives in members because a read can end
// anywhere in a line.
void ProgramOutputWindow::Show(const std::string& text) {
    for (char c : text) {
        if (c == '\n') {
            ReplaceLastLine();
            line_.clear();
            // The finished item stays in the list, and the next line is inserted after it instead
            // of replacing it.
            lineShown_ = false;
            returned_ = false;
        } else if (c == '\r') {
            returned_ = true;
        } else {
            if (returned_) line_.clear();
            returned_ = false;
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') line_ += c;
        }
    }
    // An unfinished line is shown once per call, not once per character.
    if (!line_.empty()) ReplaceLastLine();
}

// The list's last item is the line being written.
void ProgramOutputWindow::ReplaceLastLine() {
    winlib::MRESULT count = winlib::SendMsg(list_, winlib::LM_QUERYITEMCOUNT);
    if (lineShown_ && count > 0) winlib::SendMsg(list_, winlib::LM_DELETEITEM, count - 1);
    winlib::MRESULT at = winlib::SendMsg(list_, winlib::LM_INSERTITEM, winlib::LIT_END,
                                         winlib::ParamFromPointer(line_.c_str()));
    lineShown_ = true;
    if (winlib::SendMsg(list_, winlib::LM_QUERYITEMCOUNT) > MostLines) {
        // With 2000 lines in the list, a new one lands at index 2000; dropping the oldest moves it
        // to 1999, hence the step back before scrolling to it.
        winlib::SendMsg(list_, winlib::LM_DELETEITEM, 0);
        --at;
    }
    winlib::SendMsg(list_, winlib::LM_SETTOPINDEX, at);
}

}  // namespace host
