// How a Zmodem program's session ends, read from what it writes, for the
// relay it runs behind (program_relay.h).
//
// rz answers the sender's ZFIN with its own and waits for the sender's "OO";
// on a board the bytes that come next are often the shell's ("SZ-RC=0" and a
// prompt), and rz, not finding "OO" in them, sends its ZFIN twice more - into
// the shell, which reports "**...0800000000022d: command not found". So
// rz's words reach the line up to its first ZFIN's line end and no further,
// and rz is handed "OO" in the sender's place.
//
// sz ends with "OO" after its ZFIN; once that has gone, what the line brings
// is the far end's next words, which the relay leaves for the session.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace m2zmodem {

// What the relay watches for in a program's output. This one never sees an
// end and passes everything: the programs that need no watch.
class SessionEnd {
public:
    virtual ~SessionEnd() = default;
    // How many of these bytes of the program's go to the line.
    virtual std::size_t Pass(const char* /*data*/, std::size_t length) { return length; }
    // The session is over: the line's bytes are no longer the program's.
    virtual bool Reached() const { return false; }
    // What the program is handed, in the far end's place, once it is over.
    virtual std::string_view Answer() const { return {}; }
};

// rz's first ZFIN (a hex header of type 08, up to its line end), across reads.
class ZfinWatch final : public SessionEnd {
public:
    std::size_t Pass(const char* data, std::size_t length) override;
    bool Reached() const override { return sent_; }
    std::string_view Answer() const override { return "OO"; }

private:
    std::string recent_;  // the last bytes, for a header cut between reads
    bool inZfin_ = false;
    bool sent_ = false;
};

// sz's "OO" after its ZFIN, across reads.
class OverAndOutWatch final : public SessionEnd {
public:
    std::size_t Pass(const char* data, std::size_t length) override;
    bool Reached() const override { return over_; }

private:
    std::string recent_;
    bool finSent_ = false;
    bool over_ = false;
};

}  // namespace m2zmodem
