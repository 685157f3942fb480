#include "vio/input_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "charset/cp437.h"
#include "charset/scan_codes.h"

namespace {

constexpr std::size_t kMaxSequence = 32;  // longer escape sequences are garbage
constexpr unsigned kPasteStart = 200;     // ESC [ 200 ~ opens a bracketed paste
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Key-position scan codes of the printable characters, unshifted and shifted.
struct KeyRow {
    const char* plain;
    const char* shifted;
    unsigned char firstScan;
};
constexpr KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},  {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E}, {"\\", "|", 0x2B},
    {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},      {" ", "", 0x39},
};

unsigned char ScanOfChar(unsigned char c, bool* shifted) {
    *shifted = false;
    if (c == 0) return 0;
    for (const KeyRow& row : kRows) {
        if (const char* p = std::strchr(row.plain, c))
            return static_cast<unsigned char>(row.firstScan + (p - row.plain));
        if (const char* p = std::strchr(row.shifted, c)) {
            *shifted = true;
            return static_cast<unsigned char>(row.firstScan + (p - row.shifted));
        }
    }
    return 0;
}

// Extended keys and their scan codes alone and with Shift, Ctrl, Alt.
enum Extended { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 };
struct ExtendedScans {
    unsigned char plain, shift, ctrl, alt;
};
constexpr ExtendedScans kExtended[] = {
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D},
    {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F}, {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1},
    {0x52, 0x52, 0x92, 0xA2}, {0x53, 0x53, 0x93, 0xA3},
};

KBDKEYINFO Record(unsigned char ch, unsigned char scanCode, unsigned char status, unsigned short shift,
                  std::uint32_t now) {
    KBDKEYINFO k{};
    k.chChar = ch;
    k.chScan = scanCode;
    k.fbStatus = static_cast<unsigned char>(status | KBD_STATUS_FINAL_CHAR);
    k.fsState = shift;
    k.time = now;
    return k;
}

KBDKEYINFO EscKey(std::uint32_t now) { return Record(0x1B, scan::Esc, 0, 0, now); }

void PushKey(const KBDKEYINFO& key, std::vector<VioInput>& out) {
    VioInput in{};
    in.kind = VioInput::Key;
    in.key = key;
    out.push_back(in);
}

// xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta) to shift state.
constexpr unsigned kShiftModifier = 2, kCtrlModifier = 5, kCtrlShiftModifier = 6;
unsigned short ShiftOfModifier(unsigned m) {
    if (m < 2) return 0;
    unsigned bits = m - 1;
    unsigned short s = 0;
    if (bits & 1) s |= KBD_SHIFT_LEFT;
    if (bits & (2 | 8)) s |= KBD_ALT;
    if (bits & 4) s |= KBD_CTRL;
    return s;
}

// key: an Extended value, or F1 + n for function key n + 1 (0-11).
void PushExtended(int key, unsigned modifier, std::uint32_t now, std::vector<VioInput>& out) {
    unsigned short shift = ShiftOfModifier(modifier);
    ExtendedScans s;
    if (key < F1) {
        s = kExtended[key];
    } else {
        int n = key - F1;
        if (n < 10)
            s = {static_cast<unsigned char>(0x3B + n), static_cast<unsigned char>(0x54 + n),
                 static_cast<unsigned char>(0x5E + n), static_cast<unsigned char>(0x68 + n)};
        else
            s = {static_cast<unsigned char>(0x85 + n - 10), static_cast<unsigned char>(0x87 + n - 10),
                 static_cast<unsigned char>(0x89 + n - 10), static_cast<unsigned char>(0x8B + n - 10)};
    }
    unsigned char code = (shift & KBD_ALT)          ? s.alt
                         : (shift & KBD_CTRL)       ? s.ctrl
                         : (shift & KBD_SHIFT_LEFT) ? s.shift
                                                    : s.plain;
    PushKey(Record(0, code, KBD_STATUS_EXTENDED, shift, now), out);
}

// The key a VT220-style "CSI n ~" names, or -1.
int TildeKey(unsigned n) {
    switch (n) {
        case 1:
        case 7:
            return Home;
        case 2:
            return Ins;
        case 3:
            return Del;
        case 4:
        case 8:
            return End;
        case 5:
            return PgUp;
        case 6:
            return PgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return F1 + static_cast<int>(n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return F1 + 5 + static_cast<int>(n - 17);
        case 23:
        case 24:
            return F1 + 10 + static_cast<int>(n - 23);
        default:
            return -1;
    }
}

// The key of a final byte shared by CSI and SS3 (arrows, Home, End, F1-F4), or -1.
int FinalKey(char f) {
    switch (f) {
        case 'A':
            return Up;
        case 'B':
            return Down;
        case 'C':
            return Right;
        case 'D':
            return Left;
        case 'H':
            return Home;
        case 'F':
            return End;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return F1 + (f - 'P');
        default:
            return -1;
    }
}

}  // namespace

KBDKEYINFO DecodeByteKey(unsigned char b) {
    switch (b) {
        case 0x0D:
            return Record(0x0D, scan::Enter, 0, 0, 0);
        case 0x09:
            return Record(0x09, scan::Tab, 0, 0, 0);
        case 0x7F:
            return Record(0x08, scan::Backspace, 0, 0, 0);
        case 0x1B:
            return Record(0x1B, scan::Esc, 0, 0, 0);
        case 0x00:
            return Record(0x00, 0x03, 0, KBD_CTRL, 0);
        case 0x1C:
            return Record(0x1C, scan::Backslash, 0, KBD_CTRL, 0);
        case 0x1D:
            return Record(0x1D, 0x1B, 0, KBD_CTRL, 0);
        case 0x1E:
            return Record(0x1E, 0x07, 0, KBD_CTRL, 0);
        case 0x1F:
            return Record(0x1F, 0x0C, 0, KBD_CTRL, 0);
        default:
            break;
    }
    bool shifted;
    if (b < 0x20)
        return Record(b, ScanOfChar(static_cast<unsigned char>('a' + b - 1), &shifted), 0, KBD_CTRL, 0);
    if (b < 0x7F) {
        unsigned char code = ScanOfChar(b, &shifted);
        return Record(b, code, 0, shifted ? KBD_SHIFT_LEFT : 0, 0);
    }
    return KBDKEYINFO{};
}

void InputDecoder::Feed(const char* bytes, std::size_t count, std::uint32_t now, std::vector<VioInput>& out) {
    pending_.append(bytes, count);
    while (!pending_.empty()) {
        std::size_t used = DecodeOne(now, out);
        if (used == 0) {
            if (pending_.size() > kMaxSequence)
                pending_.erase(0, 1);
            else
                break;
        } else {
            pending_.erase(0, used);
        }
    }
}

void InputDecoder::Flush(std::uint32_t now, std::vector<VioInput>& out) {
    if (pasting_) return;  // the paste goes on when its next bytes come
    if (!pending_.empty() && pending_.size() <= 2 && pending_[0] == 0x1B) {
        PushKey(EscKey(now), out);
        if (pending_.size() == 2) {
            KBDKEYINFO k = DecodeByteKey(static_cast<unsigned char>(pending_[1]));
            k.time = now;
            PushKey(k, out);
        }
    } else if (!pending_.empty() && static_cast<unsigned char>(pending_[0]) >= 0x80) {
        // A UTF-8 character that never ended: its bytes are code page 437 ones.
        for (char c : pending_) PushText(static_cast<unsigned char>(c), now, out);
    }
    pending_.clear();
}

std::size_t InputDecoder::DecodeOne(std::uint32_t now, std::vector<VioInput>& out) {
    if (pasting_) return DecodePasted(now, out);
    unsigned char b = static_cast<unsigned char>(pending_[0]);
    if (b == 0x1B) return DecodeEscape(now, out);
    if (b >= 0x80) return DecodeUtf8(now, out);
    KBDKEYINFO k = DecodeByteKey(b);
    k.time = now;
    PushKey(k, out);
    return 1;
}

std::size_t InputDecoder::DecodeEscape(std::uint32_t now, std::vector<VioInput>& out) {
    if (pending_.size() < 2) return 0;
    unsigned char b1 = static_cast<unsigned char>(pending_[1]);
    if (b1 == '[') return DecodeCsi(now, out);
    if (b1 == 'O') {
        if (pending_.size() < 3) return 0;
        char f = pending_[2];
        if (int key = FinalKey(f); key >= 0) {
            PushExtended(key, 1, now, out);
            return 3;
        }
        // SS3 with a modifier (ESC O 2 P, older xterms), and rxvt's Ctrl+arrows ESC O a to d.
        if (f >= '2' && f <= '9') {
            if (pending_.size() < 4) return 0;
            if (int key = FinalKey(pending_[3]); key >= 0) {
                PushExtended(key, static_cast<unsigned>(f - '0'), now, out);
                return 4;
            }
        }
        if (f >= 'a' && f <= 'd') {
            PushExtended(FinalKey(static_cast<char>(f - 'a' + 'A')), kCtrlModifier, now, out);
            return 3;
        }
        if (f == 'M') {
            PushKey(Record(0x0D, scan::Enter, 0, 0, now), out);
            return 3;
        }
    }
    // No sequence starts here: the Esc key, and what follows is read anew.
    PushKey(EscKey(now), out);
    return 1;
}

std::size_t InputDecoder::DecodeCsi(std::uint32_t now, std::vector<VioInput>& out) {
    // Linux console F1-F5: ESC [ [ A .. E.
    if (pending_.size() >= 3 && pending_[2] == '[') {
        if (pending_.size() < 4) return 0;
        char f = pending_[3];
        if (f >= 'A' && f <= 'E') PushExtended(F1 + (f - 'A'), 1, now, out);
        return 4;
    }
    std::size_t i = 2;
    bool mouse = i < pending_.size() && pending_[i] == '<';
    if (mouse) ++i;
    unsigned params[4] = {0, 0, 0, 0};
    unsigned count = 0;
    bool any = false;
    for (; i < pending_.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(pending_[i]);
        if (c >= '0' && c <= '9') {
            if (count < 4 && params[count] < 100000) params[count] = params[count] * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            ++count;
            any = true;
        } else if (c == '$' && any) {
            break;  // rxvt's Shift with a VT220 key: CSI n $
        } else if (c >= 0x20 && c <= 0x3F) {
            continue;  // other parameter or intermediate bytes
        } else {
            break;
        }
    }
    if (i >= pending_.size()) return 0;
    char f = pending_[i];
    std::size_t used = i + 1;
    if (f == '$' || ((f == '^' || f == '@') && any)) {
        // rxvt's VT220 keys with Shift ($), Ctrl (^) or both (@).
        if (int key = TildeKey(params[0]); key >= 0)
            PushExtended(key,
                         f == '$'   ? kShiftModifier
                         : f == '^' ? kCtrlModifier
                                    : kCtrlShiftModifier,
                         now, out);
        return used;
    }
    if (f < 0x40 || f > 0x7E) {
        if (i > 2) return used;  // a broken sequence: drop what was read
        // ESC [ and a key that continues no sequence: Esc, then the rest anew.
        PushKey(EscKey(now), out);
        return 1;
    }
    unsigned nparams = any ? count + 1 : 0;
    if (mouse) {
        if ((f == 'M' || f == 'm') && nparams >= 3)
            Mouse(params[0], params[1], params[2], f == 'm', now, out);
        return used;
    }
    unsigned modifier = nparams >= 2 ? params[1] : 1;
    if (f == '~' && params[0] == kPasteStart) {
        pasting_ = true;
    } else if (f == '~') {
        if (int key = TildeKey(params[0]); key >= 0) PushExtended(key, modifier, now, out);
    } else if (f >= 'a' && f <= 'd' && nparams == 0) {
        // rxvt's Shift+arrows: CSI a to d.
        PushExtended(FinalKey(static_cast<char>(f - 'a' + 'A')), kShiftModifier, now, out);
    } else if (f == 'Z') {
        PushKey(Record(0, scan::Tab, KBD_STATUS_EXTENDED, KBD_SHIFT_LEFT, now), out);
    } else if (int key = FinalKey(f); key >= 0) {
        PushExtended(key, modifier, now, out);
    }
    return used;
}

std::size_t InputDecoder::DecodeUtf8(std::uint32_t now, std::vector<VioInput>& out) {
    unsigned char b = static_cast<unsigned char>(pending_[0]);
    std::size_t length = b >= 0xF8 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    // A byte that starts no UTF-8 character, or a broken one, is a code page
    // 437 character of its own (a terminal that sends raw bytes); what
    // follows it is read anew.
    if (length == 0) {
        PushText(b, now, out);
        return 1;
    }
    char32_t u = b & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= pending_.size()) return 0;
        unsigned char c = static_cast<unsigned char>(pending_[k]);
        if ((c & 0xC0) != 0x80) {
            PushText(b, now, out);
            return 1;
        }
        u = (u << 6) | (c & 0x3F);
    }
    // Pasted text keeps the UTF-8 the user copied, a whole character at a
    // time, and so does a typed character that code page 437 has no key for
    // (a paste that came unbracketed, a euro sign): both go to the line as
    // text, past the key program, in the line's own character set.
    int c = cp437::FromUnicode(u);
    if (pasting_ || c < 0) {
        for (std::size_t k = 0; k < length; ++k)
            PushKey(Record(static_cast<unsigned char>(pending_[k]), 0, KBD_STATUS_PASTED, 0, now), out);
        return length;
    }
    PushText(static_cast<unsigned char>(c), now, out);
    return length;
}

std::size_t InputDecoder::DecodePasted(std::uint32_t now, std::vector<VioInput>& out) {
    std::size_t compared = std::min(pending_.size(), kPasteEnd.size());
    if (std::string_view(pending_).substr(0, compared) == kPasteEnd.substr(0, compared)) {
        if (compared < kPasteEnd.size()) return 0;  // perhaps the end: wait for the rest
        pasting_ = false;
        return compared;
    }
    unsigned char b = static_cast<unsigned char>(pending_[0]);
    if (b >= 0x80) return DecodeUtf8(now, out);
    PushText(b, now, out);
    return 1;
}

void InputDecoder::PushText(unsigned char c, std::uint32_t now, std::vector<VioInput>& out) const {
    PushKey(pasting_ ? Record(c, 0, KBD_STATUS_PASTED, 0, now) : Record(c, 0, 0, 0, now), out);
}

void InputDecoder::Mouse(unsigned code, unsigned x, unsigned y, bool release, std::uint32_t now,
                         std::vector<VioInput>& out) {
    if (code & 64) return;  // wheel
    unsigned button = code & 3;
    bool motion = (code & 32) != 0;
    if (!motion) {
        if (button == 1 || button == 3) return;  // middle button, or a release without a button
        (button == 0 ? button1_ : button2_) = !release;
    }
    unsigned short fs;
    if (motion)
        fs = static_cast<unsigned short>((button1_ ? MOUSE_MOTION_WITH_BN1_DOWN : 0) |
                                         (button2_ ? MOUSE_MOTION_WITH_BN2_DOWN : 0));
    else
        fs = static_cast<unsigned short>((button1_ ? MOUSE_BN1_DOWN : 0) | (button2_ ? MOUSE_BN2_DOWN : 0));
    if (motion && fs == 0) fs = MOUSE_MOTION;
    VioInput in{};
    in.kind = VioInput::Mouse;
    in.mouse.fs = fs;
    in.mouse.time = now ? now : 1;
    in.mouse.row = static_cast<unsigned short>(y > 0 ? y - 1 : 0);
    in.mouse.col = static_cast<unsigned short>(x > 0 ? x - 1 : 0);
    out.push_back(in);
}
