/*
 * Compiles a list of map names into one rule each for CR, LF and erase, then rewrites text by
 * those rules. Apply leaves the map unchanged, so one parsed map serves any number of calls.
 */
#include "host/lines/line_maps.h"

#include <sstream>

namespace host {

bool LineMap::Parse(const std::string& list, LineMap& map, std::string& error) {
    // Starts from no mapping and reaches `map` only if every name is known. For the same character
    // the last name wins: crlf,igncr drops CR.
    LineMap parsed;
    std::stringstream words(list);
    std::string word;
    while (std::getline(words, word, ',')) {
        if (word.empty()) continue;
        if (word == "crlf") parsed.cr_ = Cr::ToLf;
        else if (word == "crcrlf") parsed.cr_ = Cr::ToCrLf;
        else if (word == "igncr") parsed.cr_ = Cr::Drop;
        else if (word == "lfcr") parsed.lf_ = Lf::ToCr;
        else if (word == "lfcrlf") parsed.lf_ = Lf::ToCrLf;
        else if (word == "ignlf") parsed.lf_ = Lf::Drop;
        else if (word == "bsdel") parsed.erase_ = Erase::BsToDel;
        else if (word == "delbs") parsed.erase_ = Erase::DelToBs;
        else {
            error = "unknown map " + word + " (crlf, crcrlf, igncr, lfcr, lfcrlf, ignlf, bsdel, delbs)";
            return false;
        }
    }
    map = parsed;
    return true;
}

void LineMap::Apply(std::string_view in, std::string& out) const {
    out.reserve(out.size() + in.size());
    // Output is not mapped again, so crlf with lfcr swaps the two: CR LF becomes LF CR.
    for (char c : in) {
        if (c == '\r' && cr_ != Cr::Keep) {
            // Drop matches neither branch, so nothing is appended.
            if (cr_ == Cr::ToLf) out += '\n';
            else if (cr_ == Cr::ToCrLf) out += "\r\n";
        } else if (c == '\n' && lf_ != Lf::Keep) {
            if (lf_ == Lf::ToCr) out += '\r';
            else if (lf_ == Lf::ToCrLf) out += "\r\n";
        } else if (c == '\b' && erase_ == Erase::BsToDel) {
            out += '\x7f';
        } else if (c == '\x7f' && erase_ == Erase::DelToBs) {
            out += '\b';
        } else {
            out += c;
        }
    }
}

}  // namespace host
