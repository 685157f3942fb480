// emubench: pushes a byte stream through the VT100 or ANSI-BBS emulation on
// a model-only terminal (no host, no display), prints the throughput on
// standard error and, with --dump, the final screen on standard output as
// UTF-8 text. --libvterm runs the same stream through libvterm beside it
// (when built with it); --make-stream writes the benchmark's test streams.
//
//   emubench [--emulation vt100|ansibbs] [--size ROWSxCOLS] [--dump] [--libvterm] FILE
//   emubench --make-stream plain|sgr|art BYTES
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tterm/ansibbsterm.h"
#include "tterm/vt100term.h"
#include "vio/cp437.h"

#ifdef KALTRIX_HAVE_LIBVTERM
#include <vterm.h>
#endif

namespace {

// An emulation over Terminal's own operations, which only update the model.
template <class Emulation>
class ModelOnly : public Emulation {
public:
    explicit ModelOnly(ScreenSize size) : Terminal(size, size, 0), Emulation(0, size, size) {}
};

int Usage() {
    std::fprintf(stderr,
                 "usage: emubench [--emulation vt100|ansibbs] [--size ROWSxCOLS] [--dump] [--libvterm] FILE\n"
                 "       emubench --make-stream plain|sgr|art BYTES\n");
    return 1;
}

// Feeds the stream in blocks of the write loop's size.
void Push(VT100Core& term, const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += VT100Core::BlockSize) {
        std::size_t n = std::min<std::size_t>(VT100Core::BlockSize, bytes.size() - at);
        term.WriteBlock(data + at, static_cast<unsigned>(n));
    }
}

// Repeats a run over the stream until at least a second has passed, or
// `passes` times; MB/s.
template <class Run>
double Throughput(const std::string& bytes, Run&& run, unsigned passes = 0) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    std::size_t total = 0;
    double seconds = 0;
    for (unsigned pass = 1;; ++pass) {
        run();
        total += bytes.size();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (bytes.empty() || (passes ? pass >= passes : seconds >= 1.0)) break;
    }
    return seconds > 0 ? static_cast<double>(total) / seconds / 1e6 : 0;
}

void Dump(const Terminal& term) {
    for (unsigned line = 1; line <= term.total.row; ++line) {
        const Character* row = term.Row(term.total.row - line);
        unsigned end = term.total.column;
        while (end > 0 && (row[end - 1].character == ' ' || row[end - 1].character == '\0')) --end;
        std::string text;
        for (unsigned c = 0; c < end; ++c) {
            char utf8[4];
            std::size_t n = cp437::EncodeUtf8(cp437::ToUnicode(static_cast<unsigned char>(row[c].character)), utf8);
            text.append(utf8, n);
        }
        std::printf("%s\n", text.c_str());
    }
}

#ifdef KALTRIX_HAVE_LIBVTERM
double LibvtermThroughput(const std::string& bytes, ScreenSize size) {
    VTerm* vt = vterm_new(static_cast<int>(size.row), static_cast<int>(size.column));
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    double mbs = Throughput(bytes, [&] {
        for (std::size_t at = 0; at < bytes.size(); at += VT100Core::BlockSize)
            vterm_input_write(vt, bytes.data() + at, std::min<std::size_t>(VT100Core::BlockSize, bytes.size() - at));
    });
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
    static const char* const words[] = {"the", "modem", "answered", "at", "2400", "baud", "and", "logged",
                                        "in", "to", "BBS", "node", "seven", "files", "are", "waiting"};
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
    static const char* const sgr[] = {"\x1b[0m", "\x1b[1m", "\x1b[31m", "\x1b[1;32m", "\x1b[33;44m", "\x1b[7m",
                                      "\x1b[0;36m", "\x1b[35;40m", "\x1b[1;37;41m", "\x1b[m"};
    for (unsigned i = 0, n = 2 + rng.Next(10); i < n; ++i) {
        out += sgr[rng.Next(10)];
        AppendWords(out, rng, 1 + rng.Next(2));
        out += ' ';
    }
    switch (rng.Next(8)) {
    case 0: out += "\x1b[" + std::to_string(1 + rng.Next(24)) + ";" + std::to_string(1 + rng.Next(80)) + "H"; break;
    case 1: out += "\x1b[K"; break;
    default: break;
    }
    out += "\r\n";
}

// BBS art: a cleared screen, boxes of CP437 line drawing in colours, shaded
// blocks and 80-column lines, drawn with cursor addressing and saved positions.
void ArtStream(std::string& out, Random& rng) {
    out += "\x1b[0m\x1b[2J";
    for (unsigned box = 0; box < 6; ++box) {
        unsigned top = 1 + rng.Next(18), left = 1 + rng.Next(60), width = 8 + rng.Next(12), height = 2 + rng.Next(4);
        out += "\x1b[" + std::to_string(31 + rng.Next(7)) + ";" + std::to_string(40 + rng.Next(8)) + "m";
        out += "\x1b[" + std::to_string(top) + ";" + std::to_string(left) + "H\xC9" + std::string(width, '\xCD') +
               "\xBB";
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

int MakeStream(const char* kind, const char* bytesText) {
    char* end = nullptr;
    unsigned long long want = std::strtoull(bytesText, &end, 10);
    void (*piece)(std::string&, Random&) = nullptr;
    if (std::strcmp(kind, "plain") == 0) piece = PlainStream;
    else if (std::strcmp(kind, "sgr") == 0) piece = SgrStream;
    else if (std::strcmp(kind, "art") == 0) piece = ArtStream;
    if (!piece || !end || *end) return Usage();
    Random rng;
    std::string out;
    while (out.size() < want) piece(out, rng);
    out.resize(static_cast<std::size_t>(want));
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--make-stream") == 0) return MakeStream(argv[2], argv[3]);
    std::string emulation = "vt100";
    ScreenSize size{0, 0};
    bool dump = false, libvterm = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--emulation") == 0 && i + 1 < argc) {
            emulation = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            unsigned rows = 0, columns = 0;
            char extra;
            if (std::sscanf(argv[++i], "%ux%u%c", &rows, &columns, &extra) != 2 || rows == 0 || columns == 0 ||
                rows > 1000 || columns > 1000) {
                std::fprintf(stderr, "emubench: bad size %s (ROWSxCOLS, 1 to 1000 each)\n", argv[i]);
                return 1;
            }
            size = {rows, columns};
        } else if (std::strcmp(argv[i], "--dump") == 0) {
            dump = true;
        } else if (std::strcmp(argv[i], "--libvterm") == 0) {
            libvterm = true;
        } else if (argv[i][0] == '-' || file) {
            return Usage();
        } else {
            file = argv[i];
        }
    }
    if (!file || (emulation != "vt100" && emulation != "ansibbs")) return Usage();
    if (size.row == 0) size = emulation == "vt100" ? ScreenSize{24, 80} : ScreenSize{25, 80};

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "emubench: cannot read %s\n", file);
        return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    auto make = [&]() -> std::unique_ptr<VT100Core> {
        if (emulation == "vt100") return std::make_unique<ModelOnly<VT100Term>>(size);
        return std::make_unique<ModelOnly<ASNIbbsTerm>>(size);
    };
    auto term = make();
    // A dump times its one pass; otherwise the stream is repeated for a
    // steady figure.
    double mbs = dump ? Throughput(bytes, [&] { Push(*term, bytes); }, 1)
                      : Throughput(bytes, [&] { Push(*term, bytes); });
    if (dump) Dump(*term);
    std::fprintf(stderr, "%s %ux%u: %.1f MB/s\n", emulation.c_str(), size.row, size.column, mbs);
    if (libvterm) {
#ifdef KALTRIX_HAVE_LIBVTERM
        double theirs = LibvtermThroughput(bytes, size);
        std::fprintf(stderr, "libvterm %ux%u: %.1f MB/s (%s / libvterm = %.2f)\n", size.row, size.column, theirs,
                     emulation.c_str(), theirs > 0 ? mbs / theirs : 0);
#else
        std::fprintf(stderr, "emubench: built without libvterm\n");
        return 1;
#endif
    }
    return 0;
}
