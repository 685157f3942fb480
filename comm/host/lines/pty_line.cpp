/*
 * Opens a pseudo-terminal, starts a program on its slave side and carries bytes through the
 * master. Start does the whole setup and hands out a line only once the program is running. Read
 * and Write then translate system call results into the codes of Line. HangUp closes the master
 * and stops the program, and the destructor calls it too.
 */
#include "host/lines/pty_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/session/terminfo_directory.h"

namespace host {

std::unique_ptr<PtyLine> PtyLine::Start(const std::vector<std::string>& argv, const Screen& screen,
                                        const EnvironmentChange& environment, std::string& error) {
    // Owned from the start, so each early return below destroys the line and closes the master.
    std::unique_ptr<PtyLine> line(new PtyLine);
    // O_NONBLOCK is what keeps Read and Write from blocking, and O_CLOEXEC keeps the master from
    // being inherited by executed programs.
    line->master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char slave[128];
    if (line->master_ < 0 || grantpt(line->master_) != 0 || unlockpt(line->master_) != 0 ||
        ptsname_r(line->master_, slave, sizeof slave) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + strerror(errno);
        return nullptr;
    }
    line->slave_ = slave;
    // Set before the program is spawned, so the first size it asks for is already right.
    line->SetWindowSize(screen.rows, screen.columns);
    ChildProcess::Setup setup;
    setup.argv = argv;
    setup.controllingTty = slave;
    // getenv gives null for an unset variable, and a std::string must not be made from null.
    const char* inheritedTerminfo = std::getenv("TERMINFO_DIRS");
    setup.environment = {"TERM=" + screen.termType,
                         "TERMINFO_DIRS=" + TerminfoSearchPath(inheritedTerminfo ? inheritedTerminfo : "")};
    setup.environment.insert(setup.environment.end(), environment.set.begin(), environment.set.end());
    setup.removed = environment.removed;
    if (int rc = line->program_.Spawn(setup); rc != 0) {
        error = "cannot start " + argv[0] + ": " + strerror(rc);
        return nullptr;
    }
    return line;
}

PtyLine::~PtyLine() { HangUp(); }

ssize_t PtyLine::Read(char* buffer, std::size_t room) {
    ssize_t n = read(master_, buffer, room);
    if (n > 0) return n;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return WouldBlock;
    // EIO: the last holder of the slave side has closed it.
    return Closed;
}

ssize_t PtyLine::Write(const char* buffer, std::size_t length) {
    ssize_t n = write(master_, buffer, length);
    if (n >= 0) return n;
    if (errno == EAGAIN || errno == EINTR) return WouldBlock;
    return Closed;
}

void PtyLine::SetWindowSize(unsigned rows, unsigned columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

std::optional<std::size_t> PtyLine::Untaken() const {
    if (master_ < 0) return std::nullopt;
    // O_NOCTTY keeps the host from taking the slave as its own controlling terminal.
    int slave = open(slave_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return std::nullopt;
    int waiting = 0;
    int rc = ioctl(slave, FIONREAD, &waiting);
    close(slave);
    if (rc < 0 || waiting < 0) return std::nullopt;
    return static_cast<std::size_t>(waiting);
}

void PtyLine::HangUp() {
    // Closing the master hangs up the slave: its session gets SIGHUP.
    if (master_ >= 0) close(master_);
    // Makes a second call, such as the destructor's, skip the close; otherwise it could close an
    // unrelated descriptor that has reused the number.
    master_ = -1;
    program_.Stop(1000);
}

}  // namespace host
