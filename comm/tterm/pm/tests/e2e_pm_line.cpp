// The windowed terminal's Line menu and dialing directory end to end, on a
// virtual X display through kaltrix, driven by keys as a user drives them:
// the line's controls on socat's pty pair as the serial cable, the host's
// answer read off the status bar (tesseract reads the pixels); the directory
// dialog listing phonebook.ini's entries, a Delete asked and done, a call
// refused and one answered in a window of its own, each counted in the file.
#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <regex>
#include <thread>
#include <sstream>
#include <unistd.h>

#include "comm/tterm/pm/tests/pm_session.h"
#include "testsupport/loopback_listener.h"
#include "testsupport/socat_cable.h"

namespace {

using namespace std::chrono_literals;
using termpm_e2e::WaitFor;
using testsupport::Bin;
using testsupport::ReadFile;

// Words as tesseract reads them: runs of blanks as one.
std::string Words(const std::string& text) {
    std::istringstream in(text);
    std::string word, words;
    while (in >> word) words += (words.empty() ? "" : " ") + word;
    return words;
}

// A port nothing listens on: one the kernel gave and took back.
std::string RefusedAddress() {
    Listener closed;
    return closed.Address();
}

class PMLine : public termpm_e2e::PMSession {
protected:
    // Room for a call's window beside the first.
    PMLine() : PMSession("2560x1200x24") {}
    void StartKaltrix(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {Bin("kaltrix"), "--term", "pmvtterm", "--log",
                                         (dir_ / "kaltrix.log").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testsupport::ChildOptions options = termpm_e2e::Options(nullFd_);
        options.cwd = dir_.path().string();
        options.log = (dir_ / "kaltrix.err").string();
        comm_ = std::make_unique<testsupport::Child>(argv, options);
        terminal_ = Window("pmvtterm");
        ASSERT_FALSE(terminal_.empty()) << Log();
        Focus(terminal_);
    }
    // What tesseract reads in a part of a window, grown three times.
    std::string Read(const std::string& window, const QRect& part) {
        QImage image = Grab(window);
        if (image.isNull()) return "";
        const QString file = QString::fromStdString((dir_ / "read.png").string());
        QImage grey =
            image.copy(part.intersected(image.rect()))
                .convertToFormat(QImage::Format_Grayscale8)
                .scaled(part.width() * 3, part.height() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        grey.setColorSpace(QColorSpace());  // import's profile is for colours
        grey.save(file);
        // On one thread: OpenMP's spinning threads make a busy machine's
        // reading take seconds, past the tool's limit.
        return Words(Tool({"env", "OMP_THREAD_LIMIT=1", "tesseract", file.toStdString(), "-", "--psm", "6"}));
    }
    // The status bar's text line: after the four buttons, left of the LEDs.
    std::string StatusText() {
        QImage image = Grab(terminal_);
        return Read(terminal_, QRect(144, image.height() - 40, image.width() - 144 - 140, 40));
    }
    bool StatusSays(const std::string& text) {
        std::string seen;
        bool said = WaitFor([&] { return (seen = StatusText()).find(text) != std::string::npos; });
        if (!said) ADD_FAILURE() << "the status bar says \"" << seen << "\", not \"" << text << "\"";
        return said;
    }
    // A visible window whose whole title is `title`, or "".
    std::string Visible(const std::string& title) {
        std::istringstream found(Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}));
        std::string id;
        found >> id;
        return id;
    }
    std::string Awaited(const std::string& title) {
        std::string id;
        WaitFor([&] { return !(id = Visible(title)).empty(); });
        return id;
    }
    std::size_t Count(const std::string& title) {
        std::istringstream found(Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}));
        std::size_t count = 0;
        for (std::string id; found >> id;) ++count;
        return count;
    }
    // The Line menu's item of this letter.
    void LineMenu(const std::string& letter) {
        Focus(terminal_);
        Keys({"alt+l", letter});
    }
    std::string terminal_;
};

TEST_F(PMLine, TheLineMenuWorksTheCableAndTheStatusBarKeepsTheHostsAnswer) {
    testsupport::SocatCable cable;
    cable.Plug(dir_.path());
    const int peer = open(cable.peer.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(peer, 0);
    StartKaltrix({"--line", cable.device});

    LineMenu("b");
    EXPECT_TRUE(StatusSays("break sent")) << Log();
    LineMenu("m");
    EXPECT_TRUE(StatusSays("inputs unknown 115200 8N1")) << Log();
    // A pseudo-terminal has no DTR: the host says so.
    LineMenu("t");
    EXPECT_TRUE(StatusSays("cannot drop DTR on")) << Log();
    EXPECT_TRUE(StatusSays("Inappropriate ioctl"));
    LineMenu("l");
    const std::string dialog = Awaited("Line Speed and Framing");
    ASSERT_FALSE(dialog.empty()) << Log();
    Focus(dialog);
    Tool({"xdotool", "type", "--delay", "20", "9600 8N2"});
    Keys({"Return"});
    EXPECT_TRUE(StatusSays("inputs unknown 9600 8N2")) << Log();
    // The answer stays while the line goes on.
    ASSERT_EQ(write(peer, "console ready\r\n", 15), 15);
    EXPECT_TRUE(WaitFor(
        [&] { return Read(terminal_, Grab(terminal_).rect()).find("console ready") != std::string::npos; }));
    EXPECT_TRUE(StatusSays("9600 8N2"));
    close(peer);
}

// The status bar's online time, read where it stands left of the LEDs:
// "Online hh:mm:ss" going up from the session's start, and once the far end
// has hung up "Offline" with the time the line was up, which stays.
TEST_F(PMLine, TheStatusBarCountsTheOnlineTimeUntilTheLineCloses) {
    Listener board;
    StartKaltrix({"--tcp", board.Address()});
    ASSERT_TRUE(board.Accept());
    std::string seen;
    auto clock = [&](const std::string& state) -> std::optional<int> {
        const QImage image = Grab(terminal_);
        seen = Read(terminal_, QRect(image.width() - 320, image.height() - 40, 320, 40));
        std::smatch m;
        if (!std::regex_search(seen, m, std::regex(state + " (\\d\\d):(\\d\\d):(\\d\\d)"))) return std::nullopt;
        return std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]);
    };
    std::optional<int> first, later;
    ASSERT_TRUE(WaitFor([&] { return (first = clock("Online")).has_value(); })) << seen << "\n" << Log();
    EXPECT_LT(*first, 60);
    EXPECT_TRUE(WaitFor([&] { return (later = clock("Online")) && *later > *first; })) << seen;
    close(board.peer);
    board.peer = -1;
    std::optional<int> stopped;
    ASSERT_TRUE(WaitFor([&] { return (stopped = clock("Offline")).has_value(); })) << seen << "\n" << Log();
    EXPECT_GE(*stopped, *later);
    std::this_thread::sleep_for(2100ms);  // two of the clock's ticks
    EXPECT_EQ(clock("Offline"), stopped) << seen;
}

TEST_F(PMLine, TheDirectoryListsTheEntriesDeletesOneAndCallsInAWindowOfItsOwn) {
    Listener board;
    const std::string refused = RefusedAddress();
    const std::filesystem::path phonebook = UserPlace() / "phonebook.ini";
    testsupport::WriteFile(phonebook, "[Alpha]\nLine=tcp\nAddress=" + refused +
                                          "\n[Bravo]\nLine=telnet\nAddress=bravo.example.org:23\n"
                                          "[Charlie]\nLine=tcp\nAddress=" +
                                          board.Address() + "\n[Broken]\nLine=carrier-pigeon\nAddress=x\n");
    StartKaltrix({"--exec", "/bin/sh", "-c", "exec sleep 120"});

    LineMenu("d");
    std::string directory = Awaited("Dialing Directory");
    ASSERT_FALSE(directory.empty()) << Log();
    // The dialog may be up before its list is drawn.
    std::string listed;
    const char* const entries[] = {"Alpha", "Bravo", "bravo.example.org:23 (telnet)", "Charlie", "never",
                                   "[Broken] Line wants"};
    EXPECT_TRUE(WaitFor([&] {
        listed = Read(directory, Grab(directory).rect());
        return std::all_of(std::begin(entries), std::end(entries),
                           [&](const char* text) { return listed.find(text) != std::string::npos; });
    })) << listed;

    // Delete, asked first.
    Focus(directory);
    Keys({"Down", "Delete"});
    const std::string question = Awaited("Delete Bravo");
    ASSERT_FALSE(question.empty()) << "the second entry is Bravo, asked about by name";
    Focus(question);
    Keys({"y"});
    EXPECT_TRUE(WaitFor([&] { return ReadFile(phonebook).find("[Bravo]") == std::string::npos; })) << Log();
    EXPECT_NE(ReadFile(phonebook).find("[Alpha]"), std::string::npos);
    EXPECT_NE(ReadFile(phonebook).find("[Charlie]"), std::string::npos);

    // A call that is refused says why on the status bar.
    Focus(directory);
    Keys({"Home", "Return"});
    EXPECT_TRUE(WaitFor([&] { return Visible("Dialing Directory").empty(); })) << "a call closes the dialog";
    EXPECT_TRUE(StatusSays("Alpha: failed cannot connect to")) << Log();
    EXPECT_TRUE(StatusSays("Connection refused"));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(phonebook).find("Calls=1") != std::string::npos; }));

    // One that answers opens in a window of its own and goes on there.
    LineMenu("d");
    directory = Awaited("Dialing Directory");
    ASSERT_FALSE(directory.empty());
    Focus(directory);
    Keys({"End", "Return"});
    ASSERT_TRUE(board.Accept()) << Log();
    ASSERT_TRUE(board.Send("Welcome to Charlie\r\n"));
    std::string call;
    EXPECT_TRUE(WaitFor([&] {
        std::istringstream found(Tool({"xdotool", "search", "--onlyvisible", "--name", "^pmvtterm$"}));
        for (std::string id; found >> id;)
            if (id != terminal_) call = id;
        return !call.empty();
    })) << "the call's window";
    ASSERT_FALSE(call.empty());
    // Opened over the first one, for want of a window manager: moved beside it.
    Tool({"xdotool", "windowmove", "--sync", call, "1500", "0"});
    EXPECT_TRUE(StatusSays("Charlie: connected")) << Log();
    // The board hangs up; a key ends the call's window, and the call is counted.
    close(board.peer);
    board.peer = -1;
    ASSERT_TRUE(WaitFor([&] {
        return Read(call, Grab(call).rect()).find("press a key") != std::string::npos;
    })) << "the call's window shows that the line has closed";
    Focus(call);
    Keys({"space"});
    EXPECT_TRUE(WaitFor([&] { return Count("pmvtterm") == 1; })) << "the call's window ends with its session";
    EXPECT_TRUE(WaitFor([&] {
        const std::string book = ReadFile(phonebook);
        return book.find("[Charlie]") != std::string::npos &&
               book.find("LastResult=connected", book.find("[Charlie]")) != std::string::npos;
    })) << ReadFile(phonebook);
}

}  // namespace
