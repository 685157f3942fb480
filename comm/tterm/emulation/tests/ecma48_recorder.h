// A handler of the parser that writes its events down as lines of text, so
// that tests compare event streams as strings:
//   text "AB"          a print run (runs that follow each other are joined)
//   ctl 0D             an executed control, in hex
//   ESC (B             intermediates and final
//   CSI ?1;2$p         marker, parameters (sub-parameters after ':', a
//                      missing one empty), intermediates and final
//   DCS 1$r            a DCS header, as a control sequence
//   OSC, SOS, PM, APC  the start of a string
//   data "..."         a string's text (runs joined)
//   END                the end of a string
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tterm/emulation/ecma48_parser.h"

namespace ecma48_recorder {

inline std::string Header(const ecma48::Sequence& s) {
    std::string text;
    if (s.Marker()) text += static_cast<char>(s.Marker());
    for (unsigned f = 0; f < s.FieldCount(); ++f) {
        if (f) text += ';';
        const ecma48::Sequence::Field field = s.FieldAt(f);
        for (unsigned e = 0; e < field.count; ++e) {
            if (e) text += ':';
            if (field.elements[e] != ecma48::Sequence::Missing) text += std::to_string(field.elements[e]);
        }
    }
    text += s.Intermediates();
    text += static_cast<char>(s.Final());
    return text;
}

class Recorder {
public:
    void Print(const unsigned char* text, std::size_t length) { Join("text", text, length); }
    void Execute(unsigned char c) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "ctl %02X", c);
        events.emplace_back(hex);
    }
    void EscDispatch(const ecma48::Sequence& s) {
        events.push_back("ESC " + std::string(s.Intermediates()) + static_cast<char>(s.Final()));
    }
    void CsiDispatch(const ecma48::Sequence& s) { events.push_back("CSI " + Header(s)); }
    void StringBegin(ecma48::StringKind kind, const ecma48::Sequence& s) {
        static const char* const names[] = {"OSC", "DCS", "SOS", "PM", "APC"};
        const char* name = names[static_cast<int>(kind)];
        events.push_back(kind == ecma48::StringKind::Dcs ? std::string(name) + " " + Header(s) : name);
    }
    void StringData(const unsigned char* text, std::size_t length) { Join("data", text, length); }
    void StringEnd() { events.emplace_back("END"); }

    std::vector<std::string> events;

private:
    void Join(const char* kind, const unsigned char* text, std::size_t length) {
        const std::string prefix = std::string(kind) + " \"";
        std::string piece(reinterpret_cast<const char*>(text), length);
        if (!events.empty() && events.back().rfind(prefix, 0) == 0) {
            events.back().insert(events.back().size() - 1, piece);
        } else {
            events.push_back(prefix + piece + "\"");
        }
    }
};

}  // namespace ecma48_recorder
