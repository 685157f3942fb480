// The emulations against a real terminal: for streams of behaviour that a
// VT100 and tmux share, the screen that emubench --dump prints, and the
// bold, underline, blink and reverse flags that --dump-attributes prints,
// equal what a tmux pane shows after `stty -opost; cat` of the same stream.
// Sequences that end on final bytes other than letters, and sequences with
// intermediates, leave the text after them in both emulations as in tmux.
#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "testsupport/tmux_server.h"

namespace {

using namespace std::chrono_literals;
using namespace testsupport;

bool HaveTmux() { return RunProgram({"tmux", "-V"}, {.limit = 5s}).finished; }

// Trailing blanks of every line removed, as in emubench's dumps.
std::string TrimLines(const std::string& text) {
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

// The flags of emubench's attribute dump (bold 1, underline 2, blink 4,
// reverse 8) after one SGR parameter of tmux's capture.
void ApplySgr(const std::string& parameter, unsigned& flags) {
    const int value = parameter.empty() ? 0 : std::atoi(parameter.c_str());
    switch (value) {
        case 0:
            flags = 0;
            break;
        case 1:
            flags |= 1;
            break;
        case 4:
            flags = parameter == "4:0" ? flags & ~2u : flags | 2;
            break;
        case 5:
            flags |= 4;
            break;
        case 7:
            flags |= 8;
            break;
        case 22:
            flags &= ~1u;
            break;
        case 24:
            flags &= ~2u;
            break;
        case 25:
            flags &= ~4u;
            break;
        case 27:
            flags &= ~8u;
            break;
        default:
            break;
    }
}

// A pane's capture as emubench dumps it: the text, and the flags of its
// cells, one hex digit a cell (a space for a blank cell or one without
// flags). tmux's capture with escapes (-e) carries its attributes as SGR
// sequences, whose state runs on from line to line, and marks the
// line-drawing set with SO and SI; the text between them reads through the
// VT100's graphics letters.
struct Capture {
    std::string text;
    std::string flags;
};

Capture ReadCapture(const std::string& capture) {
    static const char* const graphics[] = {"┘",     "┐",     "┌", "└", "┼", nullptr, nullptr, "─",
                                           nullptr, nullptr, "├", "┤", "┴", "┬",     "│"};  // j .. x
    Capture read;
    bool lineDrawing = false;
    unsigned flags = 0;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        const char c = capture[i];
        if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < capture.size() && !std::isalpha(static_cast<unsigned char>(capture[end]))) ++end;
            if (end < capture.size() && capture[end] == 'm') {
                const std::string parameters = capture.substr(i + 2, end - i - 2);
                for (std::size_t at = 0;;) {
                    const std::size_t separator = parameters.find(';', at);
                    ApplySgr(parameters.substr(at, separator - at), flags);
                    if (separator == std::string::npos) break;
                    at = separator + 1;
                }
            }
            i = end;
        } else if (c == '\x0e' || c == '\x0f') {
            lineDrawing = c == '\x0e';
        } else if (c == '\n') {
            read.text += c;
            read.flags += c;
        } else {
            if (lineDrawing && c >= 'j' && c <= 'x' && graphics[c - 'j']) {
                read.text += graphics[c - 'j'];
            } else {
                read.text += c;
            }
            // A UTF-8 continuation byte belongs to the cell before it.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                read.flags += c == ' ' || !flags ? ' ' : "0123456789abcdef"[flags];
        }
    }
    return {TrimLines(read.text), TrimLines(read.flags)};
}

class EmuAgainstTmux : public ::testing::Test {
protected:
    void SetUp() override {
        // tmux is a required package of the suite: without it this check
        // must not pass unnoticed.
        ASSERT_TRUE(HaveTmux()) << "tmux is not installed or does not run; it is required "
                                   "(scripts/packages.txt): apt-get install tmux";
        ASSERT_TRUE(tmux_.Made());
    }

    // What a 24 x 80 tmux pane shows after the stream.
    Capture TmuxScreen(const std::string& file) {
        // The pane's script is fixed; the file and socket reach it as arguments.
        const std::string script = "stty -opost; cat \"$1\"; tmux -S \"$2\" wait-for -S shown; sleep 30";
        ProgramResult started = tmux_.Run(
            {"new-session", "-d", "-x", "80", "-y", "24", "sh", "-c", script, "sh", file, tmux_.Socket()},
            10s, false);
        if (!started.finished || started.status != 0) return {"tmux did not start", ""};
        if (!tmux_.Run({"wait-for", "shown"}, 10s).finished) return {"tmux did not show the stream", ""};
        ProgramResult capture = tmux_.Run({"capture-pane", "-p", "-e"});
        tmux_.Run({"kill-server"}, 5s);
        return ReadCapture(capture.out);
    }

    // emubench's dump (`what`: --dump or --dump-attributes) after the stream,
    // on a 24 x 80 screen of the emulation.
    std::string EmubenchDump(const std::string& file, const char* what, const char* emulation = "vt100") {
        ProgramResult dump =
            RunProgram({Bin("emubench"), "--emulation", emulation, "--size", "24x80", what, file}, {.limit = 60s});
        return dump.finished && dump.ExitCode() == 0 ? dump.out : "emubench failed";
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
        text += "line " + std::to_string(i + 1) + " " +
                std::string(20 + (i * 7) % 50, static_cast<char>('a' + i % 26)) + "\r\n";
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
         Fill(24) + "\x1b[5;12r\x1b[12;1Hscrolled\n\n\nthree\x1b[5;1H\x1bMdown\x1b"
                    "Dindex\x1b"
                    "Enext"
                    "\x1b[12;1H\x1b"
                    "D\x1b"
                    "D"
                    "bottom\x1b[20;1H\n\n\n\n\n\n\nbelow"},
        {"origin mode", Fill(24) +
                            "\x1b[6;15r\x1b[?6h\x1b[HTop\x1b[99BBottom\x1b[3;3HRel\x1b[10;2HLow\x1b[?6lAbs"
                            "\x1b[?6h\x1b[4;4H\x1b[2ACUU\x1b[r\x1b[?6l\x1b[24;1Hend"},
        {"autowrap", std::string(80, '1') + "\r\n" + std::string(80, '2') + "x" + std::string(79, '3') +
                         "\x1b[1my\x1b[m" + std::string(200, '4') + "\r\n\x1b[?7l" + std::string(90, '5') +
                         "\x1b[?7h\r\n" + std::string(160, '6') + "\x1b[24;1H" + std::string(80, '7') + "z"},
        // tmux keeps the wrap pending across BS, EL, LF and TAB, which end
        // it here as on a VT100; those are left out.
        {"what keeps and what ends a pending wrap",
         std::string(80, 'a') + "\x1b[1m\x1b[mH\r\n" + std::string(80, 'b') + "\x1b[3;80HJ\r\n" +
             std::string(80, 'c') +
             "\x1b"
             "7\x1b"
             "8M\r\n" +
             std::string(80, 'd') + "\x1b[AX\x1b[10;1H" + std::string(80, 'e') + "\x1b(0\x1b(BN"},
        {"tab stops",
         "\tA\tB\tC\r\n\t\t\t\t\t\t\t\t\t\tD\r\n\x1b[3;5H\x1bH\x1b[3;13H\x1bH\r\tE\tF\tG\r\n\x1b[3g\tH\r\n"
         "\x1b[6;20H\x1bH\x1b[6;1H\tI\x1b[6;20H\x1b[g\x1b[7;1H\tJ"},
        {"save and restore the cursor",
         "\x1b[5;5Hsaved\x1b"
         "7\x1b[20;20Hmoved\x1b"
         "8here\x1b[1m\x1b"
         "7\x1b[10;10H\x1b[m\x1b"
         "8bold"},
        {"line drawing set",
         "\x1b(0lqqqqk\r\nx    x\r\ntqqqqu\r\nmqqqqj\x1b(B ascii\r\n\x1b)0\x0elqwqk\x0f plain\r\n"
         "\x1b(0nv\x1b(Bend"},
        {"bold, underline and reverse text",
         "\x1b[1mbold\x1b[m \x1b[4munder\x1b[24m \x1b[7mreverse\x1b[27m \x1b[1;4;7mall\x1b[0m\r\n"
         "\x1b[5mblink\x1b[25m plain"},
        // DL outside the region is left out: tmux does it on the whole
        // screen, where a VT102, xterm and we ignore it, as IL there.
        {"DL and IL inside the scrolling region",
         Fill(24) + "\x1b[5;10r\x1b[6;3H\x1b[2M*\x1b[10;1H\x1b[M+\x1b[5;1H\x1b[9M-"
                    "\x1b[r\x1b[20;1H\x1b[L\x1b[3L="},
        {"line feed at and below the bottom margin",
         Fill(24) + "\x1b[3;8r\x1b[8;1Hbottom\n\x0b\x0c"
                    "after\x1b[10;1H\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nlast"},
    };
    return corpus;
}

TEST_F(EmuAgainstTmux, DumpedScreenEqualsThePane) {
    ASSERT_TRUE(std::filesystem::exists(std::string(KALTRIX_BIN_DIR) + "/emubench"));
    for (const Stream& s : Corpus()) {
        const std::string file = (tmux_.Directory() / "stream.vt").string();
        std::ofstream(file, std::ios::binary) << s.bytes;
        const Capture pane = TmuxScreen(file);
        EXPECT_EQ(EmubenchDump(file, "--dump"), pane.text) << s.name;
        EXPECT_EQ(EmubenchDump(file, "--dump-attributes"), pane.flags) << s.name;
    }
}

// Final bytes that are no letters, and intermediates: what tmux does with
// each is either nothing or nothing that shows in these streams (ICH at the
// end of the text, HPA to the column the cursor is in, the cursor's style);
// and the editing in a row that both emulations do as tmux does (ICH, DCH,
// ECH, DL). Left out: an ICH whose count reaches the row's end, which tmux
// ignores and xterm, as we do, takes as blanks to the end.
const std::vector<Stream>& FinalBytesAndIntermediates() {
    static const std::vector<Stream> corpus = {
        {"the reported stream", "AB\x1b[1@CDEF\r\n12\x1b[2~345\r\nend\r\n"},
        {"finals @ ` { | } ~",
         "a\x1b[@b\x1b[3`c\x1b[{d\x1b[2|e\x1b[1;2}f\x1b[~g\x1b[5;3~h\x1b[?1~i\r\n"
         "\x1b[1;3H\x1b[3`J\x1b[2;1Hnext line"},
        {"control sequences with intermediates",
         "A\x1b[2 qB\x1b[!pC\x1b[0\"qD\x1b[1$}E\x1b[2*xF\x1b[ @G\x1b[1 ~H\r\n"
         "\x1b[3 HI\x1b[2 JJ\x1b[5 CK"},
        {"parameters after intermediates, markers inside, overlong",
         "\x1b[ 1mA\x1b[1?5hB\x1b[1 !#qC\x1b[" + std::string(60, '1') + "~D\x1b[" + std::string(60, ';') +
             "@E\r\nsecond"},
        {"escape sequences with intermediates",
         "a\x1b%Gb\x1b(Bc\x1b)Bd\x1b $e\x1b(%5f\x1b#3g\x1b#4h\x1b#5i\x1b#6j\r\nk"},
        {"controls inside sequences with odd finals",
         "x\x1b[1\r@y\x1b[2\b~z\x1b[\x18{after"},
        {"ICH, DCH and ECH within the row, the cursor staying",
         "0123456789\x1b[1;5H\x1b[3@|\r\n0123456789\x1b[2;3H\x1b[2P|\r\n0123456789\x1b[3;3H\x1b[4X|\r\n"
         "0123456789\x1b[4;4H\x1b[0P\x1b[2X\x1b[@|\r\n0123456789\x1b[5;4H\x1b[999P\x1b[5;7H\x1b[999X|\r\n" +
             std::string(80, 'x') + "\x1b[6;70H\x1b[5@|\x1b[6;75H\x1b[3P\r\n"
             "\x1b[1;5;7mattr\x1b[7;3H\x1b[2@\x1b[P\x1b[X\x1b[mplain"},
        {"at a pending wrap ICH, DCH and ECH leave the row and the wrap",
         std::string(80, 'a') + "\x1b[2@X\r\n" + std::string(80, 'b') + "\x1b[2PY\r\n" + std::string(80, 'c') +
             "\x1b[2XZ"},
        {"DL pulls the lines below up, the cursor's column staying",
         "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\x1b[2;2H\x1b[M*\x1b[3;1H\x1b[2M+\x1b[24;1HL24\x1b[22;1H\x1b[9M-"},
    };
    return corpus;
}

TEST_F(EmuAgainstTmux, FinalBytesAndIntermediatesLeaveTheTextInBothEmulations) {
    for (const Stream& s : FinalBytesAndIntermediates()) {
        const std::string file = (tmux_.Directory() / "stream.vt").string();
        std::ofstream(file, std::ios::binary) << s.bytes;
        const Capture pane = TmuxScreen(file);
        for (const char* emulation : {"vt100", "ansibbs"}) {
            EXPECT_EQ(EmubenchDump(file, "--dump", emulation), pane.text) << s.name << ", " << emulation;
            EXPECT_EQ(EmubenchDump(file, "--dump-attributes", emulation), pane.flags) << s.name << ", " << emulation;
        }
    }
}

}  // namespace
