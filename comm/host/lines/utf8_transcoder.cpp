#include "host/lines/utf8_transcoder.h"

#include <array>

#include "charset/cp437.h"

namespace host {

namespace {

bool TakesNoCell(char32_t u) {
    return (u >= 0x0300 && u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x1DC0 && u <= 0x1DFF) ||
           (u >= 0x200B && u <= 0x200F) || u == 0x2060 || (u >= 0x20D0 && u <= 0x20FF) ||
           (u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xFE20 && u <= 0xFE2F) || u == 0xFEFF;
}

// Characters that text in UTF-8 uses where ASCII would do (manual pages
// write hyphens and quotes this way).
int LookAlike(char32_t u) {
    switch (u) {
        case 0x2010:  // hyphen
        case 0x2011:  // non-breaking hyphen
        case 0x2012:  // figure dash
        case 0x2013:  // en dash
        case 0x2014:  // em dash
        case 0x2015:  // horizontal bar
        case 0x2212:  // minus sign
            return '-';
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:  // prime
        case 0x00B4:  // acute accent
            return '\'';
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:  // double prime
            return '"';
        case 0x2022:  // bullet
            return cp437::FromUnicode(0x2219);
        default:
            return -1;
    }
}

// Every character of the upper half of code page 437 lies below U+2600; this
// table gives each character there its cell (0 for none), so a character
// costs one look-up.
constexpr char32_t TableEnd = 0x2600;
const std::array<unsigned char, TableEnd>& CellTable() {
    static const std::array<unsigned char, TableEnd> table = [] {
        std::array<unsigned char, TableEnd> t{};
        for (int c = 0x80; c < 0x100; ++c)
            if (char32_t u = cp437::ToUnicode(static_cast<unsigned char>(c)); u < TableEnd)
                t[u] = static_cast<unsigned char>(c);
        return t;
    }();
    return table;
}

void PutCell(char32_t u, std::string& out) {
    if (TakesNoCell(u)) return;
    int cell = u < TableEnd && CellTable()[u] ? CellTable()[u] : LookAlike(u);
    out.push_back(cell < 0 ? Utf8Transcoder::StandIn : static_cast<char>(cell));
}

}  // namespace

// The second byte of a sequence is bounded by its lead, so that overlong
// forms, surrogates and code points past U+10FFFF are malformed.
bool Utf8Transcoder::Continues(unsigned char b) const {
    if (have_ == 1) {
        switch (lead_) {
            case 0xE0:
                return b >= 0xA0 && b <= 0xBF;
            case 0xED:
                return b >= 0x80 && b <= 0x9F;
            case 0xF0:
                return b >= 0x90 && b <= 0xBF;
            case 0xF4:
                return b >= 0x80 && b <= 0x8F;
            default:
                break;
        }
    }
    return (b & 0xC0) == 0x80;
}

void Utf8Transcoder::Lead(unsigned char b, std::string& out) {
    if (b < 0x80) {
        out.push_back(static_cast<char>(b));
        return;
    }
    if (b >= 0xC2 && b <= 0xDF)
        need_ = 2, codePoint_ = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        need_ = 3, codePoint_ = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        need_ = 4, codePoint_ = b & 0x07;
    else {
        out.push_back(StandIn);
        return;
    }
    lead_ = b;
    have_ = 1;
}

void Utf8Transcoder::FromLine(const char* in, std::size_t length, std::string& out) {
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        if (have_ == 0) {
            Lead(b, out);
            continue;
        }
        if (!Continues(b)) {
            out.append(have_, StandIn);
            have_ = 0;
            Lead(b, out);
            continue;
        }
        codePoint_ = (codePoint_ << 6) | (b & 0x3F);
        if (++have_ == need_) {
            PutCell(codePoint_, out);
            have_ = 0;
        }
    }
}

void Utf8Transcoder::ToLine(const char* in, std::size_t length, std::string& out) {
    out += cp437::BytesToUtf8(std::string_view(in, length));
}

}  // namespace host
