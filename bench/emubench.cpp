// emubench: pushes a byte stream through the VT100 or ANSI-BBS emulation, or
// through the bare ANSI engine in either dialect (ansi: 0, ansi100: 100), on
// a model-only terminal (no host, no display), or through the parser alone
// (parser: its events counted and dropped), prints the throughput on
// standard error and, with --dump, the final screen on standard output as
// UTF-8 text; --dump-attributes prints the attribute flags of its cells.
// --libvterm runs the same stream through libvterm beside it (when built
// with it); --make-stream writes the benchmark's test streams.
// --side-by-side runs every engine, libvterm included, over each generated
// stream, five rounds taken in turn, and prints the median of each and its
// ratio to libvterm's.
//
//   emubench [--emulation vt100|ansibbs|ansi|ansi100|parser] [--size ROWSxCOLS] [--dump]
//            [--dump-attributes] [--libvterm] FILE
//   emubench --make-stream plain|sgr|art|mixed BYTES
//   emubench --side-by-side [BYTES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tterm/emulation/ansibbs_term.h"
#include "tterm/emulation/ansub_term.h"
#include "tterm/emulation/ecma48_parser.h"
#include "tterm/emulation/vt100_term.h"
#include "charset/cp437.h"

#ifdef KALTRIX_HAVE_LIBVTERM
#include <vterm.h>
#endif

namespace {

// The bytes handed to the parser and the emulations at a time: a small read,
// the block size every published figure of this benchmark was taken with.
constexpr std::size_t kBlockSize = 800;

// An emulation over a Terminal of its own, whose operations only update the model.
template <class Emulation>
class ModelOnly : public Terminal {
public:
    explicit ModelOnly(ScreenSize size) : Terminal(size, size, 0), emulation(*this, 0) {}
    Emulation emulation;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: emubench [--emulation vt100|ansibbs|ansi|ansi100|parser] [--size ROWSxCOLS] [--dump] "
                 "[--dump-attributes] [--libvterm] FILE\n"
                 "       emubench --make-stream plain|sgr|art|mixed BYTES\n"
                 "       emubench --side-by-side [BYTES]\n");
    return 1;
}

// The parser's events, counted so that none of the work can be left out.
struct CountingHandler {
    std::size_t printed = 0, events = 0;
    void Print(const unsigned char*, std::size_t length) { printed += length; }
    void Execute(unsigned char) { ++events; }
    void EscDispatch(const ecma48::Sequence&) { ++events; }
    void CsiDispatch(const ecma48::Sequence& s) { events += 1 + s.FieldCount(); }
    void StringBegin(ecma48::StringKind, const ecma48::Sequence&) { ++events; }
    void StringData(const unsigned char*, std::size_t length) { printed += length; }
    void StringEnd() { ++events; }
};

// Feeds the stream in blocks of kBlockSize.
void Push(VT100Core& term, const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += kBlockSize) {
        std::size_t n = std::min<std::size_t>(kBlockSize, bytes.size() - at);
        term.WriteBlock(data + at, static_cast<unsigned>(n));
    }
}

// The bare engine's write loop reads chunks into a buffer of its own and walks
// each; a sequence carries over from chunk to chunk and pass to pass.
void PushChunks(ANSUBTerm& term, const std::string& bytes) {
    unsigned char chunk[ANSUBTerm::ChunkSize];
    for (std::size_t at = 0; at < bytes.size(); at += ANSUBTerm::ChunkSize) {
        std::size_t n = std::min<std::size_t>(ANSUBTerm::ChunkSize, bytes.size() - at);
        std::memcpy(chunk, bytes.data() + at, n);
        term.ProcessChunk(chunk, static_cast<unsigned>(n));
    }
}

// A model-only terminal (none for the parser alone) and one pass of the
// stream through it.
struct Bench {
    std::unique_ptr<Terminal> terminal;
    std::function<void()> pass;
};

// The parser alone, in blocks of kBlockSize.
Bench ParserBench(const std::string& bytes) {
    auto parser = std::make_shared<ecma48::Parser>();
    auto counts = std::make_shared<CountingHandler>();
    return {nullptr, [parser, counts, &bytes] {
                const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
                for (std::size_t at = 0; at < bytes.size(); at += kBlockSize)
                    parser->Feed(data + at, std::min<std::size_t>(kBlockSize, bytes.size() - at), *counts);
            }};
}

template <class Emulation>
Bench MakeBench(ScreenSize size, const std::string& bytes, int dialect) {
    auto term = std::make_unique<ModelOnly<Emulation>>(size);
    Emulation* raw = &term->emulation;
    if constexpr (std::is_base_of_v<VT100Core, Emulation>) {
        return {std::move(term), [raw, &bytes] { Push(*raw, bytes); }};
    } else {
        raw->SetAnsubEmulationMode(dialect);
        return {std::move(term), [raw, &bytes] { PushChunks(*raw, bytes); }};
    }
}

// Repeats a run over the stream until at least `least` seconds have passed,
// or `passes` times; MB/s.
template <class Run>
double Throughput(const std::string& bytes, Run&& run, unsigned passes = 0, double least = 1.0) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    std::size_t total = 0;
    double seconds = 0;
    for (unsigned pass = 1;; ++pass) {
        run();
        total += bytes.size();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (bytes.empty() || (passes ? pass >= passes : seconds >= least)) break;
    }
    return seconds > 0 ? static_cast<double>(total) / seconds / 1e6 : 0;
}

bool Blank(const Character& cell) { return cell.character == ' ' || cell.character == '\0'; }

// The row's cells up to its last one that is not blank.
unsigned RowEnd(const Character* row, unsigned columns) {
    while (columns > 0 && Blank(row[columns - 1])) --columns;
    return columns;
}

void Dump(const Terminal& term) {
    for (unsigned line = 1; line <= term.Total().row; ++line) {
        const Character* row = term.Row(term.Total().row - line);
        const unsigned end = RowEnd(row, term.Total().column);
        std::string text;
        for (unsigned c = 0; c < end; ++c) {
            char utf8[4];
            std::size_t n =
                cp437::EncodeUtf8(cp437::ToUnicode(static_cast<unsigned char>(row[c].character)), utf8);
            text.append(utf8, n);
        }
        std::printf("%s\n", text.c_str());
    }
}

// A cell's flags, read back from its colours the way the model derives them
// from the flags: bold is the foreground's intensity bit, reverse a background
// other than the plain one (the text colour moves there), underline the
// underline colour in place of the plain text colour, blink bit 7. The plain
// colours are the terminal's at the end of the stream, so the reading holds
// for streams that set attributes but no colours.
unsigned CellFlags(const Terminal& term, unsigned char attribute) {
    enum { Bold = 1, Underline = 2, Blink = 4, Reverse = 8 };
    const unsigned plainText = term.ColourAttribute() & 0x07,
                   plainBackground = (term.ColourAttribute() >> 4) & 0x07;
    const unsigned background = (attribute >> 4) & 0x07;
    unsigned flags = 0, text = attribute & 0x07;
    if ((attribute & 0x08) && !(term.ColourAttribute() & 0x08)) flags |= Bold;
    if (attribute & 0x80) flags |= Blink;
    if (background != plainBackground) {
        flags |= Reverse;
        text = background;
    }
    if (text != plainText && text == (term.UnderlineColour() & 0x07)) flags |= Underline;
    return flags;
}

// One line a row: a hex digit a cell of its flags (bold 1, underline 2, blink
// 4, reverse 8), a space for a blank cell or one without flags; trailing
// spaces removed, as in the text dump.
void DumpAttributes(const Terminal& term) {
    for (unsigned line = 1; line <= term.Total().row; ++line) {
        const Character* row = term.Row(term.Total().row - line);
        std::string flags;
        for (unsigned c = 0, end = RowEnd(row, term.Total().column); c < end; ++c) {
            const unsigned f =
                Blank(row[c]) ? 0 : CellFlags(term, static_cast<unsigned char>(row[c].attribute));
            flags += f ? "0123456789abcdef"[f] : ' ';
        }
        flags.erase(flags.find_last_not_of(' ') + 1);
        std::printf("%s\n", flags.c_str());
    }
}

#ifdef KALTRIX_HAVE_LIBVTERM
double LibvtermThroughput(const std::string& bytes, ScreenSize size, double least = 1.0) {
    VTerm* vt = vterm_new(static_cast<int>(size.row), static_cast<int>(size.column));
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    double mbs = Throughput(
        bytes,
        [&] {
            for (std::size_t at = 0; at < bytes.size(); at += kBlockSize)
                vterm_input_write(vt, bytes.data() + at,
                                  std::min<std::size_t>(kBlockSize, bytes.size() - at));
        },
        0, least);
    vterm_free(vt);
    return mbs;
}
#endif

// ---- generated streams ------------------------------------------------------

class Random {
public:
    unsigned Next(unsigned bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state_ >> 33) % bound);
    }

private:
    unsigned long long state_ = 0x4b414c54524958ULL;
};

void AppendWords(std::string& out, Random& rng, unsigned count) {
    static const char* const words[] = {"the",   "modem",  "answered", "at",     "2400", "baud",
                                        "and",   "logged", "in",       "to",     "BBS",  "node",
                                        "seven", "files",  "are",      "waiting"};
    for (unsigned i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += words[rng.Next(16)];
    }
}

// Plain text: lines of words, some longer than a row, with CR LF.
void PlainStream(std::string& out, Random& rng) {
    AppendWords(out, rng, 1 + rng.Next(18));
    out += "\r\n";
}

// Colour-heavy ANSI: an attribute change every word or two, and now and
// then a cursor move or an erase.
void SgrStream(std::string& out, Random& rng) {
    static const char* const sgr[] = {"\x1b[0m", "\x1b[1m",    "\x1b[31m",    "\x1b[1;32m",    "\x1b[33;44m",
                                      "\x1b[7m", "\x1b[0;36m", "\x1b[35;40m", "\x1b[1;37;41m", "\x1b[m"};
    for (unsigned i = 0, n = 2 + rng.Next(10); i < n; ++i) {
        out += sgr[rng.Next(10)];
        AppendWords(out, rng, 1 + rng.Next(2));
        out += ' ';
    }
    switch (rng.Next(8)) {
        case 0:
            out += "\x1b[" + std::to_string(1 + rng.Next(24)) + ";" + std::to_string(1 + rng.Next(80)) + "H";
            break;
        case 1:
            out += "\x1b[K";
            break;
        default:
            break;
    }
    out += "\r\n";
}

// BBS art: a cleared screen, boxes of CP437 line drawing in colours, shaded
// blocks and 80-column lines, drawn with cursor addressing and saved positions.
void ArtStream(std::string& out, Random& rng) {
    out += "\x1b[0m\x1b[2J";
    for (unsigned box = 0; box < 6; ++box) {
        unsigned top = 1 + rng.Next(18), left = 1 + rng.Next(60), width = 8 + rng.Next(12),
                 height = 2 + rng.Next(4);
        out += "\x1b[" + std::to_string(31 + rng.Next(7)) + ";" + std::to_string(40 + rng.Next(8)) + "m";
        out += "\x1b[" + std::to_string(top) + ";" + std::to_string(left) + "H\xC9" +
               std::string(width, '\xCD') + "\xBB";
        for (unsigned r = 1; r <= height; ++r)
            out += "\x1b[" + std::to_string(top + r) + ";" + std::to_string(left) + "H\xBA\x1b[s" +
                   std::string(width, '\xB0' + static_cast<char>(rng.Next(3))) + "\x1b[u\x1b[" +
                   std::to_string(width) + "C\xBA";
        out += "\x1b[" + std::to_string(top + height + 1) + ";" + std::to_string(left) + "H\xC8" +
               std::string(width, '\xCD') + "\xBC";
    }
    out += "\x1b[25;1H";
    for (unsigned line = 0; line < 4; ++line) {
        out += "\x1b[1;" + std::to_string(30 + rng.Next(8)) + "m";
        for (unsigned c = 0; c < 80; ++c) out += static_cast<char>("\xDB\xB2\xB1\xB0\xDC\xDF"[rng.Next(6)]);
    }
    out += "\r\n";
}

// The mix every engine handles: runs of text between attribute changes,
// relative and absolute cursor moves, erases of part of a line and, now and
// then, of part of the screen.
void MixedStream(std::string& out, Random& rng) {
    static const char* const sgr[] = {"\x1b[0m",  "\x1b[1m",       "\x1b[4m",        "\x1b[7m",
                                      "\x1b[32m", "\x1b[1;33;44m", "\x1b[22;24;27m", "\x1b[m"};
    static const char* const lineErase[] = {"\x1b[K", "\x1b[0K", "\x1b[1K", "\x1b[2K"};
    static const char* const screenErase[] = {"\x1b[J", "\x1b[1J", "\x1b[2J"};
    for (unsigned i = 0, n = 1 + rng.Next(6); i < n; ++i) {
        AppendWords(out, rng, 1 + rng.Next(6));
        switch (rng.Next(4)) {
            case 0:
                out += sgr[rng.Next(8)];
                break;
            case 1:
                out += "\x1b[" + std::to_string(1 + rng.Next(8)) + "ABCD"[rng.Next(4)];
                break;
            case 2:
                out +=
                    "\x1b[" + std::to_string(1 + rng.Next(24)) + ";" + std::to_string(1 + rng.Next(80)) + "H";
                break;
            default:
                out += ' ';
                break;
        }
    }
    if (rng.Next(3) == 0) out += lineErase[rng.Next(4)];
    if (rng.Next(40) == 0) out += screenErase[rng.Next(3)];
    out += "\r\n";
}

constexpr const char* kStreamKinds[] = {"plain", "sgr", "art", "mixed"};

// A stream of the kind, `want` bytes long; false for an unknown kind.
bool Stream(const char* kind, std::size_t want, std::string& out) {
    void (*piece)(std::string&, Random&) = nullptr;
    if (std::strcmp(kind, "plain") == 0)
        piece = PlainStream;
    else if (std::strcmp(kind, "sgr") == 0)
        piece = SgrStream;
    else if (std::strcmp(kind, "art") == 0)
        piece = ArtStream;
    else if (std::strcmp(kind, "mixed") == 0)
        piece = MixedStream;
    if (!piece) return false;
    Random rng;
    out.clear();
    while (out.size() < want) piece(out, rng);
    out.resize(want);
    return true;
}

int MakeStream(const char* kind, const char* bytesText) {
    char* end = nullptr;
    unsigned long long want = std::strtoull(bytesText, &end, 10);
    std::string out;
    if (!end || *end || !Stream(kind, static_cast<std::size_t>(want), out)) return Usage();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// Every engine over every stream, five rounds taken in turn so that a busy
// moment of the machine falls on all of them alike; the medians, and each
// one's ratio to libvterm's.
int SideBySide(const char* bytesText) {
    char* end = nullptr;
    const unsigned long long want = bytesText ? std::strtoull(bytesText, &end, 10) : 4000000;
    if (bytesText && (!end || *end || want == 0)) return Usage();
    constexpr int Rounds = 5;
    constexpr double Least = 0.3;
    const char* const engines[] = {"parser", "ansi", "vt100", "ansibbs", "libvterm"};
    constexpr std::size_t EngineCount = std::size(engines);
    const ScreenSize size{24, 80}, pcSize{25, 80};
    std::vector<std::string> streams(std::size(kStreamKinds));
    for (std::size_t k = 0; k < streams.size(); ++k) Stream(kStreamKinds[k], want, streams[k]);
    std::vector<std::vector<double>> figures(streams.size() * EngineCount);
    for (int round = 0; round < Rounds; ++round)
        for (std::size_t k = 0; k < streams.size(); ++k)
            for (std::size_t e = 0; e < EngineCount; ++e) {
                const std::string name = engines[e];
                const std::string& bytes = streams[k];
                double mbs = 0;
                if (name == "libvterm") {
#ifdef KALTRIX_HAVE_LIBVTERM
                    mbs = LibvtermThroughput(bytes, size, Least);
#endif
                } else {
                    Bench bench = name == "parser"    ? ParserBench(bytes)
                                  : name == "ansi"    ? MakeBench<ANSUBTerm>(size, bytes, 0)
                                  : name == "vt100"   ? MakeBench<VT100Term>(size, bytes, 0)
                                                      : MakeBench<ASNIbbsTerm>(pcSize, bytes, 0);
                    mbs = Throughput(bytes, bench.pass, 0, Least);
                }
                figures[k * EngineCount + e].push_back(mbs);
            }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("MB/s, median of %d rounds, %llu bytes a stream (ratio to libvterm)\n", Rounds, want);
    std::printf("%-8s", "stream");
    for (const char* engine : engines) std::printf(" %18s", engine);
    std::printf("\n");
    for (std::size_t k = 0; k < streams.size(); ++k) {
        const double theirs = median(figures[k * EngineCount + EngineCount - 1]);
        std::printf("%-8s", kStreamKinds[k]);
        for (std::size_t e = 0; e < EngineCount; ++e) {
            const double ours = median(figures[k * EngineCount + e]);
            if (e + 1 < EngineCount && theirs > 0)
                std::printf(" %9.1f (%5.2fx)", ours, ours / theirs);
            else
                std::printf(" %18.1f", ours);
        }
        std::printf("\n");
    }
#ifndef KALTRIX_HAVE_LIBVTERM
    std::printf("(built without libvterm: its column is 0)\n");
#endif
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--make-stream") == 0) return MakeStream(argv[2], argv[3]);
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--side-by-side") == 0)
        return SideBySide(argc == 3 ? argv[2] : nullptr);
    std::string emulation = "vt100";
    ScreenSize size{0, 0};
    bool dump = false, dumpAttributes = false, libvterm = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--emulation") == 0 && i + 1 < argc) {
            emulation = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            unsigned rows = 0, columns = 0;
            char extra;
            if (std::sscanf(argv[++i], "%ux%u%c", &rows, &columns, &extra) != 2 || rows == 0 ||
                columns == 0 || rows > 1000 || columns > 1000) {
                std::fprintf(stderr, "emubench: bad size %s (ROWSxCOLS, 1 to 1000 each)\n", argv[i]);
                return 1;
            }
            size = {rows, columns};
        } else if (std::strcmp(argv[i], "--dump") == 0) {
            dump = true;
        } else if (std::strcmp(argv[i], "--dump-attributes") == 0) {
            dumpAttributes = true;
        } else if (std::strcmp(argv[i], "--libvterm") == 0) {
            libvterm = true;
        } else if (argv[i][0] == '-' || file) {
            return Usage();
        } else {
            file = argv[i];
        }
    }
    if (!file || (emulation != "vt100" && emulation != "ansibbs" && emulation != "ansi" &&
                  emulation != "ansi100" && emulation != "parser"))
        return Usage();
    if (emulation == "parser" && (dump || dumpAttributes)) {
        std::fprintf(stderr, "emubench: the parser alone has no screen to dump\n");
        return 1;
    }
    // The dialect-100 emulations default to the PC's 25 lines.
    const bool pcScreen = emulation == "ansibbs" || emulation == "ansi100";
    if (size.row == 0) size = pcScreen ? ScreenSize{25, 80} : ScreenSize{24, 80};

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "emubench: cannot read %s\n", file);
        return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    Bench bench = emulation == "parser"    ? ParserBench(bytes)
                  : emulation == "vt100"   ? MakeBench<VT100Term>(size, bytes, 0)
                  : emulation == "ansibbs" ? MakeBench<ASNIbbsTerm>(size, bytes, 0)
                                           : MakeBench<ANSUBTerm>(size, bytes, pcScreen ? 100 : 0);
    // A dump times its one pass; otherwise the stream is repeated for a
    // steady figure.
    double mbs = Throughput(bytes, bench.pass, dump || dumpAttributes ? 1 : 0);
    if (dump) Dump(*bench.terminal);
    if (dumpAttributes) DumpAttributes(*bench.terminal);
    std::fprintf(stderr, "%s %ux%u: %.1f MB/s\n", emulation.c_str(), size.row, size.column, mbs);
    if (libvterm) {
#ifdef KALTRIX_HAVE_LIBVTERM
        double theirs = LibvtermThroughput(bytes, size);
        std::fprintf(stderr, "libvterm %ux%u: %.1f MB/s (%s / libvterm = %.2f)\n", size.row, size.column,
                     theirs, emulation.c_str(), theirs > 0 ? mbs / theirs : 0);
#else
        std::fprintf(stderr, "emubench: built without libvterm\n");
        return 1;
#endif
    }
    return 0;
}
