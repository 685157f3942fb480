// The VT100 emulation against a real terminal: for streams of behaviour
// that a VT100 and tmux share, the screen that emubench --dump prints equals
// what a tmux pane shows after `stty -opost; cat` of the same stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tterm/tests/run_program.h"
#include "tterm/tests/tmux_server.h"

namespace {

using namespace std::chrono_literals;

bool HaveTmux() { return RunProgram({"tmux", "-V"}, 5s).finished; }

// tmux's capture with escapes (-e) marks the line-drawing set with SO and SI;
// the text between them reads through the VT100's graphics letters. Attribute
// sequences are dropped and trailing blanks removed, as in emubench's dump.
std::string PlainCapture(const std::string& capture) {
    static const char* const graphics[] = {"┘", "┐", "┌", "└", "┼", nullptr, nullptr, "─",
                                           nullptr, nullptr, "├", "┤", "┴", "┬", "│"};  // j .. x
    std::string text;
    bool lineDrawing = false;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        char c = capture[i];
        if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            i += 2;
            while (i < capture.size() && !std::isalpha(static_cast<unsigned char>(capture[i]))) ++i;
        } else if (c == '\x0e' || c == '\x0f') {
            lineDrawing = c == '\x0e';
        } else if (lineDrawing && c >= 'j' && c <= 'x' && graphics[c - 'j']) {
            text += graphics[c - 'j'];
        } else {
            text += c;
        }
    }
    std::string trimmed;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        line.erase(line.find_last_not_of(' ') + 1);
        trimmed += line + "\n";
        start = end + 1;
    }
    return trimmed;
}

class EmuAgainstTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(tmux_.Made());
    }

    // What a 24 x 80 tmux pane shows after the stream.
    std::string TmuxScreen(const std::string& file) {
        // The pane's script is fixed; the file and socket reach it as arguments.
        const std::string script = "stty -opost; cat \"$1\"; tmux -S \"$2\" wait-for -S shown; sleep 30";
        ProgramResult started = tmux_.Run(
            {"new-session", "-d", "-x", "80", "-y", "24", "sh", "-c", script, "sh", file, tmux_.Socket()}, 10s, false);
        if (!started.finished || started.status != 0) return "tmux did not start";
        if (!tmux_.Run({"wait-for", "shown"}, 10s).finished) return "tmux did not show the stream";
        ProgramResult capture = tmux_.Run({"capture-pane", "-p", "-e"});
        tmux_.Run({"kill-server"}, 5s);
        return PlainCapture(capture.out);
    }

    std::string EmubenchScreen(const std::string& file) {
        ProgramResult dump = RunProgram({std::string(KALTRIX_BIN_DIR) + "/emubench", "--dump", file}, 60s);
        return dump.finished && WIFEXITED(dump.status) && WEXITSTATUS(dump.status) == 0 ? dump.out
                                                                                         : "emubench failed";
    }

    TmuxServer tmux_{"kaltrix-tmux"};
};

struct Stream {
    const char* name;
    std::string bytes;
};

std::string Fill(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "line " + std::to_string(i + 1) + " " + std::string(20 + (i * 7) % 50, static_cast<char>('a' + i % 26)) +
                "\r\n";
    return text;
}

// Addresses outside the screen (and line 0) are left out: this terminal
// ignores them where tmux brings them to the edge.
const std::vector<Stream>& Corpus() {
    static const std::vector<Stream> corpus = {
        {"cursor addressing and relative moves",
         "\x1b[5;10HA\x1b[2BB\x1b[3DC\x1b[AD\x1b[10CE\x1b[HF\x1b[;5fG\x1b[24;80HH\x1b[12;40H"
         "\x1b[100AJ\x1b[100BK\x1b[100CL\x1b[100DM\x1b[1;1fN"},
        {"erase in line and in screen",
         Fill(24) + "\x1b[3;10H\x1b[K\x1b[4;10H\x1b[1K\x1b[5;10H\x1b[2K\x1b[6;10H\x1b[0K\x1b[20;5H\x1b[J"
                    "\x1b[2;5H\x1b[1J"},
        {"scrolling region, index and reverse index",
         Fill(24) + "\x1b[5;12r\x1b[12;1Hscrolled\n\n\nthree\x1b[5;1H\x1bMdown\x1b" "Dindex\x1b" "Enext"
                    "\x1b[12;1H\x1b" "D\x1b" "D" "bottom\x1b[20;1H\n\n\n\n\n\n\nbelow"},
        {"origin mode",
         Fill(24) + "\x1b[6;15r\x1b[?6h\x1b[HTop\x1b[99BBottom\x1b[3;3HRel\x1b[10;2HLow\x1b[?6lAbs"
                    "\x1b[?6h\x1b[4;4H\x1b[2ACUU\x1b[r\x1b[?6l\x1b[24;1Hend"},
        {"autowrap",
         std::string(80, '1') + "\r\n" + std::string(80, '2') + "x" + std::string(79, '3') + "\x1b[1my\x1b[m" +
             std::string(200, '4') + "\r\n\x1b[?7l" + std::string(90, '5') + "\x1b[?7h\r\n" + std::string(160, '6') +
             "\x1b[24;1H" + std::string(80, '7') + "z"},
        // tmux keeps the wrap pending across BS, EL, LF and TAB, which end
        // it here as on a VT100; those are left out.
        {"what keeps and what ends a pending wrap",
         std::string(80, 'a') + "\x1b[1m\x1b[mH\r\n" + std::string(80, 'b') + "\x1b[3;80HJ\r\n" +
             std::string(80, 'c') + "\x1b" "7\x1b" "8M\r\n" + std::string(80, 'd') + "\x1b[AX\x1b[10;1H" +
             std::string(80, 'e') + "\x1b(0\x1b(BN"},
        {"tab stops",
         "\tA\tB\tC\r\n\t\t\t\t\t\t\t\t\t\tD\r\n\x1b[3;5H\x1bH\x1b[3;13H\x1bH\r\tE\tF\tG\r\n\x1b[3g\tH\r\n"
         "\x1b[6;20H\x1bH\x1b[6;1H\tI\x1b[6;20H\x1b[g\x1b[7;1H\tJ"},
        {"save and restore the cursor",
         "\x1b[5;5Hsaved\x1b" "7\x1b[20;20Hmoved\x1b" "8here\x1b[1m\x1b" "7\x1b[10;10H\x1b[m\x1b" "8bold"},
        {"line drawing set",
         "\x1b(0lqqqqk\r\nx    x\r\ntqqqqu\r\nmqqqqj\x1b(B ascii\r\n\x1b)0\x0elqwqk\x0f plain\r\n"
         "\x1b(0nv\x1b(Bend"},
        {"bold, underline and reverse text",
         "\x1b[1mbold\x1b[m \x1b[4munder\x1b[24m \x1b[7mreverse\x1b[27m \x1b[1;4;7mall\x1b[0m\r\n"
         "\x1b[5mblink\x1b[25m plain"},
        {"line feed at and below the bottom margin",
         Fill(24) + "\x1b[3;8r\x1b[8;1Hbottom\n\x0b\x0c" "after\x1b[10;1H\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nlast"},
    };
    return corpus;
}

TEST_F(EmuAgainstTmux, DumpedScreenEqualsThePane) {
    ASSERT_TRUE(std::filesystem::exists(std::string(KALTRIX_BIN_DIR) + "/emubench"));
    for (const Stream& s : Corpus()) {
        const std::string file = (tmux_.Directory() / "stream.vt").string();
        std::ofstream(file, std::ios::binary) << s.bytes;
        EXPECT_EQ(EmubenchScreen(file), TmuxScreen(file)) << s.name;
    }
}

}  // namespace
