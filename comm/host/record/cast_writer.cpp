/*
 * Writes an asciicast v2 file: a JSON header line on construction, then one JSON array a line for
 * each event, with its time, code and text. UTF-8 goes through Utf8Text, which replaces bad bytes
 * and holds back a character cut off between two pieces; code page 437 is converted piece by
 * piece. Shown and sent text have a decoder each, so that a cut character in one is not joined to
 * bytes of the other. Finish must come after the last Take.
 */
#include "host/record/cast_writer.h"

#include <cstdio>

#include "charset/cp437.h"

namespace host {

namespace {

// Bytes in a UTF-8 character that starts with `lead`, or 0 for a byte no character starts with.
unsigned SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, F5 and above lie past U+10FFFF, and 80 to BF only
    // continue a character; all of these give 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether `second` may follow `lead` (no overlong forms, surrogates or
// characters past U+10FFFF).
bool SecondFits(unsigned char lead, unsigned char second) {
    if ((second & 0xC0) != 0x80) return false;
    // E0 9F BF would spell U+07FF, which fits in two bytes; ED A0 80 would be the surrogate
    // U+D800, and F4 90 80 80 would be U+110000.
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xED) return second < 0xA0;
    if (lead == 0xF0) return second >= 0x90;
    if (lead == 0xF4) return second < 0x90;
    return true;
}

// U+FFFD in UTF-8.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // char may be signed; unsigned, bytes from 0x80 up do not pass for control characters
        // below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

std::string Utf8Text::Take(std::string_view bytes) {
    // Bytes held from the last call go in front: E2 82 returns nothing and is held, then AC 41
    // completes E2 82 AC and returns it followed by "A".
    std::string input = std::move(held_);
    held_.clear();
    input.append(bytes);
    std::string out;
    out.reserve(input.size());
    std::size_t at = 0;
    while (at < input.size()) {
        const auto lead = static_cast<unsigned char>(input[at]);
        const unsigned length = SequenceLength(lead);
        if (length == 1) {
            out += input[at++];
            continue;
        }
        std::size_t have = 1;
        bool fits = length > 0;
        while (fits && have < length && at + have < input.size()) {
            const auto next = static_cast<unsigned char>(input[at + have]);
            // Only the second byte's range depends on the lead; later ones need just be
            // continuation bytes.
            fits = have == 1 ? SecondFits(lead, next) : (next & 0xC0) == 0x80;
            if (fits) ++have;
        }
        if (fits && have == length) {
            out.append(input, at, length);
            at += length;
        } else if (fits) {
            held_.assign(input, at, std::string::npos);  // cut off: its rest comes with the next read
            break;
        } else {
            // Only one byte is passed over, so those after it are tried again as leads: E2 41
            // gives U+FFFD and then "A".
            out += Replacement;
            ++at;
        }
    }
    return out;
}

std::string Utf8Text::Rest() {
    std::string rest;
    // One mark for each held byte, as Take gives when the next byte does not fit.
    for (std::size_t i = 0; i < held_.size(); ++i) rest += Replacement;
    held_.clear();
    return rest;
}

CastWriter::CastWriter(const CaptureSetup& setup, CaptureFile& file) : setup_(setup), file_(file) {
    // The header has the wall-clock time; events are measured on the steady clock, so setting the
    // system clock does not shift them.
    const long long started = std::chrono::duration_cast<std::chrono::seconds>(setup.wallStart.time_since_epoch()).count();
    std::string header = "{\"version\": 2, \"width\": " + std::to_string(setup.columns) +
                         ", \"height\": " + std::to_string(setup.rows) + ", \"timestamp\": " + std::to_string(started) +
                         ", \"env\": {\"TERM\": ";
    AppendJsonString(header, setup.terminalType);
    header += "}}\n";
    file_.Put(header);
}

void CastWriter::Take(const CaptureItem& item) {
    switch (item.kind) {
        case CaptureItem::Kind::Shown: {
            std::string text = setup_.lineIsUtf8 ? utf8_.Take(item.bytes) : cp437::BytesToUtf8(item.bytes);
            // Empty when the piece brought only the start of a character.
            if (!text.empty()) Event(item, "o", text);
            break;
        }
        case CaptureItem::Kind::Sent:
            // Keys go out in the line's character set too.
            Event(item, "i", setup_.lineIsUtf8 ? inputUtf8_.Take(item.bytes) : cp437::BytesToUtf8(item.bytes));
            break;
        case CaptureItem::Kind::Resize:
            // Columns come first: 24 rows of 80 give "80x24".
            Event(item, "r", std::to_string(item.columns) + "x" + std::to_string(item.rows));
            break;
        case CaptureItem::Kind::Transfer:
            Event(item, "m", "file transfer with " + item.bytes + ": not recorded");
            break;
        case CaptureItem::Kind::Received:
            break;
    }
}

void CastWriter::Finish() {
    // Holds something only when UTF-8 output ended inside a character.
    std::string rest = utf8_.Rest();
    if (!rest.empty()) Event({CaptureItem::Kind::Shown, std::chrono::steady_clock::now(), {}, 0, 0}, "o", rest);
}

void CastWriter::Event(const CaptureItem& item, const char* code, std::string_view text) {
    const double seconds = std::chrono::duration<double>(item.at - setup_.start).count();
    char time[32];
    // An item stamped before the start is put at 0. Output "hi" after one and a half seconds
    // becomes [1.500000, "o", "hi"].
    std::snprintf(time, sizeof time, "[%.6f, \"", seconds < 0 ? 0.0 : seconds);
    line_ = time;
    line_ += code;
    line_ += "\", ";
    AppendJsonString(line_, text);
    line_ += "]\n";
    file_.Put(line_);
}

}  // namespace host
