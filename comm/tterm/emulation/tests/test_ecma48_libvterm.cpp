// The parser against libvterm's: random streams of what both parse the same
// way (text, C0 controls, escape and control sequences with markers,
// sub-parameters, intermediates and every final byte, OSC and DCS strings
// ended by BEL or ST, CAN and SUB) give the same events, libvterm's fed
// whole and ours cut at random places.
//
// What the two are known to differ in stays out of the streams or is
// written the same way: libvterm 0.1 takes ESC followed by 0x40-0x5F as the
// C1 control (ESC D is control 0x84; ours is an escape sequence, written
// down as that control here), takes [, P and ] after escape intermediates
// as CSI, DCS and OSC, reports CAN and SUB as no event (ours executes
// them), hands a DCS string over with its header as text, ignores NUL and
// DEL, runs C0 controls inside strings, has no SOS, PM or APC, and stops a
// control sequence at a marker after its parameters where the VT500 ignores
// it to its final byte; bytes 0x80-0x9F are its C1 controls.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tterm/emulation/ecma48_parser.h"
#include "tterm/emulation/tests/ecma48_recorder.h"

namespace {

using Events = std::vector<std::string>;

void AddText(Events& events, const char* text, std::size_t length) {
    if (!events.empty() && events.back().rfind("text ", 0) == 0)
        events.back().append(text, length);
    else
        events.push_back("text " + std::string(text, length));
}

std::string Hex(unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "ctl %02X", c);
    return hex;
}

// ---- ours ---------------------------------------------------------------------

// The ST that ends a string is part of the string's end, as libvterm has it.
class Ours {
public:
    void Print(const unsigned char* text, std::size_t length) {
        stringEnded_ = false;
        AddText(events, reinterpret_cast<const char*>(text), length);
    }
    void Execute(unsigned char c) {
        stringEnded_ = false;
        if (c != 0x18 && c != 0x1A) events.push_back(Hex(c));
    }
    void EscDispatch(const ecma48::Sequence& s) {
        const bool terminator = stringEnded_ && s.Intermediates().empty() && s.Final() == '\\';
        stringEnded_ = false;
        if (terminator) return;
        if (s.Intermediates().empty() && s.Final() >= 0x40 && s.Final() <= 0x5F)
            events.push_back(Hex(static_cast<unsigned char>(s.Final() + 0x40)));
        else
            events.push_back("ESC " + std::string(s.Intermediates()) + static_cast<char>(s.Final()));
    }
    void CsiDispatch(const ecma48::Sequence& s) {
        stringEnded_ = false;
        events.push_back("CSI " + ecma48_recorder::Header(s));
    }
    void StringBegin(ecma48::StringKind kind, const ecma48::Sequence& s) {
        string_ = kind == ecma48::StringKind::Dcs ? "DCS " + std::string(reinterpret_cast<const char*>(s.Text())) +
                                                        std::string(s.Intermediates()) + static_cast<char>(s.Final())
                                                  : "OSC ";
    }
    void StringData(const unsigned char* text, std::size_t length) {
        string_.append(reinterpret_cast<const char*>(text), length);
    }
    void StringEnd() {
        events.push_back(string_);
        stringEnded_ = true;
    }

    Events events;

private:
    std::string string_;
    bool stringEnded_ = false;
};

Events OurEvents(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    ecma48::Parser parser;
    Ours ours;
    std::size_t start = 0;
    for (std::size_t end : cuts) {
        parser.Feed(reinterpret_cast<const unsigned char*>(bytes.data()) + start, end - start, ours);
        start = end;
    }
    parser.Feed(reinterpret_cast<const unsigned char*>(bytes.data()) + start, bytes.size() - start, ours);
    return ours.events;
}

// ---- libvterm's ---------------------------------------------------------------

Events TheirEvents(const std::string& bytes) {
    Events events;
    VTermParserCallbacks callbacks = {};
    callbacks.text = [](const char* text, std::size_t length, void* user) -> int {
        // Up to the next byte the parser itself takes: C0, DEL or C1.
        std::size_t n = 0;
        while (n < length) {
            const unsigned char c = static_cast<unsigned char>(text[n]);
            if (c < 0x20 || (c >= 0x7F && c < 0xA0)) break;
            ++n;
        }
        AddText(*static_cast<Events*>(user), text, n);
        return static_cast<int>(n);
    };
    callbacks.control = [](unsigned char c, void* user) {
        static_cast<Events*>(user)->push_back(Hex(c));
        return 1;
    };
    callbacks.escape = [](const char* text, std::size_t length, void* user) {
        static_cast<Events*>(user)->push_back("ESC " + std::string(text, length));
        return 1;
    };
    callbacks.csi = [](const char* leader, const long args[], int count, const char* intermediates, char final,
                       void* user) {
        std::string text = "CSI ";
        if (leader) text += leader;
        // One missing argument is what no parameters at all give.
        if (!(count == 1 && CSI_ARG_IS_MISSING(args[0])))
            for (int i = 0; i < count; ++i) {
                if (i) text += CSI_ARG_HAS_MORE(args[i - 1]) ? ':' : ';';
                if (!CSI_ARG_IS_MISSING(args[i])) text += std::to_string(CSI_ARG(args[i]));
            }
        if (intermediates) text += intermediates;
        static_cast<Events*>(user)->push_back(text + final);
        return 1;
    };
    callbacks.osc = [](const char* text, std::size_t length, void* user) {
        static_cast<Events*>(user)->push_back("OSC " + std::string(text, length));
        return 1;
    };
    callbacks.dcs = [](const char* text, std::size_t length, void* user) {
        static_cast<Events*>(user)->push_back("DCS " + std::string(text, length));
        return 1;
    };
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    vterm_parser_set_callbacks(vt, &callbacks, &events);
    vterm_input_write(vt, bytes.data(), bytes.size());
    vterm_free(vt);
    return events;
}

// ---- the streams --------------------------------------------------------------

class Streams {
public:
    explicit Streams(unsigned seed) : random_(seed) {}

    std::string Next() {
        std::string out;
        for (unsigned i = 0, n = 1 + Below(12); i < n; ++i) {
            switch (Below(10)) {
                case 0:
                case 1:
                    Text(out);
                    break;
                case 2:
                    Control(out);
                    break;
                case 3:
                    Escape(out);
                    break;
                case 4:
                    String(out);
                    break;
                default:
                    ControlSequence(out);
                    break;
            }
        }
        return out;
    }

private:
    unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }
    char Printable() {
        // 0x20-0x7E and 0xA0-0xFF: text in both.
        const unsigned c = Below(95 + 96);
        return static_cast<char>(c < 95 ? 0x20 + c : 0xA0 + (c - 95));
    }
    void Text(std::string& out) {
        for (unsigned i = 0, n = 1 + Below(20); i < n; ++i) out += Printable();
    }
    // A C0 control both execute (not NUL, ESC, CAN or SUB), or CAN/SUB.
    char ExecutedControl() {
        static constexpr char controls[] = "\x01\x05\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x11\x13\x1c\x1f";
        return controls[Below(sizeof controls - 1)];
    }
    void Control(std::string& out) { out += Below(6) == 0 ? (Below(2) ? '\x18' : '\x1a') : ExecutedControl(); }
    void Intermediates(std::string& out) {
        for (unsigned i = 0, n = Below(4) == 0 ? 1 + Below(2) : 0; i < n; ++i)
            out += static_cast<char>(0x20 + Below(16));
    }
    void Escape(std::string& out) {
        out += '\x1b';
        const std::size_t before = out.size();
        Intermediates(out);
        const bool intermediates = out.size() > before;
        // Finals 0x30-0x7E but those that open a control sequence or string
        // (libvterm 0.1 opens CSI, DCS and OSC after intermediates too).
        for (;;) {
            const char final = static_cast<char>(0x30 + Below(0x4F));
            if (std::string(intermediates ? "[P]" : "[P]X^_").find(final) != std::string::npos) continue;
            if (Below(8) == 0) out += ExecutedControl();
            out += final;
            return;
        }
    }
    void ControlSequence(std::string& out) {
        out += "\x1b[";
        std::string body;
        if (Below(4) == 0) body += "<=>?"[Below(4)];
        for (unsigned i = 0, n = Below(6); i < n; ++i) {
            if (i) body += Below(4) == 0 ? ':' : ';';
            if (Below(5) != 0) body += std::to_string(Below(Below(2) ? 10 : 100000));
        }
        out += body;
        if (Below(8) == 0) out += ExecutedControl();
        Intermediates(out);
        out += static_cast<char>(0x40 + Below(0x3F));
    }
    void String(std::string& out) {
        const bool dcs = Below(3) == 0;
        out += dcs ? "\x1bP" : "\x1b]";
        if (dcs) out += std::to_string(Below(10)) + (Below(2) ? "$" : "") + static_cast<char>('p' + Below(10));
        for (unsigned i = 0, n = Below(30); i < n; ++i) out += Printable();
        out += Below(2) ? "\a" : "\x1b\\";
    }

    std::mt19937 random_;
};

std::string Visible(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        }
    }
    return text;
}

TEST(ParserAgainstLibvterm, SameEventsForWhatBothParseAlike) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Streams streams(seed);
        std::mt19937 cuts(seed * 7919u);
        for (int round = 0; round < 1500; ++round) {
            const std::string bytes = streams.Next();
            std::vector<std::size_t> at;
            for (std::size_t cut = 1 + cuts() % 7; cut < bytes.size(); cut += 1 + cuts() % 9) at.push_back(cut);
            const Events theirs = TheirEvents(bytes);
            ASSERT_EQ(OurEvents(bytes, {}), theirs) << Visible(bytes);
            ASSERT_EQ(OurEvents(bytes, at), theirs) << Visible(bytes) << " (cut)";
        }
    }
}

}  // namespace
