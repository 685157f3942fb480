// What the user asks to change in the characters between the line and the
// terminal, as picocom's --imap and --omap do for equipment that ends its
// lines differently or wants another erase: crlf (CR becomes LF), crcrlf (CR
// becomes CR LF), igncr (CR is dropped), lfcr, lfcrlf, ignlf (the same for
// LF), bsdel (BS becomes DEL) and delbs (DEL becomes BS). The input map
// changes what the terminal is shown, the output map what goes to the line
// of what is typed, pasted and sent by scripts; transfers are never mapped.
#pragma once

#include <string>
#include <string_view>

namespace host {

class LineMap {
public:
    // A comma-separated list of the names above ("" = no change); false with
    // the unknown name in `error`.
    static bool Parse(const std::string& list, LineMap& map, std::string& error);

    bool Empty() const { return cr_ == Cr::Keep && lf_ == Lf::Keep && erase_ == Erase::Keep; }
    // Appends `in`, mapped, to `out`.
    void Apply(std::string_view in, std::string& out) const;

private:
    enum class Cr { Keep, ToLf, ToCrLf, Drop } cr_ = Cr::Keep;
    enum class Lf { Keep, ToCr, ToCrLf, Drop } lf_ = Lf::Keep;
    enum class Erase { Keep, BsToDel, DelToBs } erase_ = Erase::Keep;
};

}  // namespace host
