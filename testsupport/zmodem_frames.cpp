/*
 * Builds the byte stream of a Zmodem sender by running the program's own link code over a pipe and
 * reading back what it wrote. The builder methods hand Encoded() a lambda that sends headers and
 * subpackets, append the result to `bytes` and return the object, so calls chain in wire order.
 * Encoded() makes a new pipe, line, session and link for each call; only `bytes` and the two
 * constructor flags carry over. File() goes through FileHeader(), and Data() lets Subpackets()
 * write what follows its header.
 */
#include "testsupport/zmodem_frames.h"

#include "giomt/checksum.h"
#include "giomt/line.h"
#include "giomt/session.h"
#include "giomt/zmodem_link.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace testsupport {

namespace {

// Runs `say` on a link whose line is a pipe and returns what it wrote.
std::vector<uint8_t> Encoded(bool crc32, bool escapeControls,
                             const std::function<void(giomt::ZLink&, giomt::Line&)>& say) {
    giomt::PrepareCrcTables();
    int fds[2];
    // A failed pipe, like a failed Prepare() below, yields an empty vector, so the caller appends
    // no frame.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    // Writing and reading back happen one after the other on this thread, so all that one lambda
    // sends must fit in the pipe; this asks for 1 MiB.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    std::vector<uint8_t> out;
    {
        // Line, session and link live in an inner scope so that they are gone before the
        // descriptors are closed.
        giomt::Line line(fds[0], fds[1], 0);
        XferParams params{};
        giomt::Session session(&params, line);
        giomt::ZLink link(session);
        link.crc32 = crc32;
        link.SetEscapeAll(escapeControls);
        if (line.Prepare()) {  // non-blocking, so reading back stops when the pipe is empty
            say(link, line);
            line.Flush();
            uint8_t chunk[65536];
            // The write end is still open, so an empty pipe gives -1 here, not the 0 of an end of
            // file; either ends the loop.
            for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
                out.insert(out.end(), chunk, chunk + n);
        }
    }
    close(fds[0]);
    close(fds[1]);
    return out;
}

}  // namespace

ZmodemFrames& ZmodemFrames::Start() {
    // These bytes go in raw, ahead of the protocol, and so bypass the link's framing and escaping.
    const std::string rz = "rz\r";
    bytes.insert(bytes.end(), rz.begin(), rz.end());
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [](giomt::ZLink& link, giomt::Line&) {
        link.SendHex(giomt::ZHeader::At(giomt::z::RQINIT, 0));
    });
    bytes.insert(bytes.end(), out.begin(), out.end());
    return *this;
}

ZmodemFrames& ZmodemFrames::Init(const std::string& attention) {
    std::vector<uint8_t> subpacket(attention.begin(), attention.end());
    // The receiver finds the end of the string by this NUL; an empty attention string still makes
    // a subpacket of one byte.
    subpacket.push_back(0);
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [&](giomt::ZLink& link, giomt::Line&) {
        link.SendBinary(giomt::ZHeader::Flags(giomt::z::SINIT, 0));
        link.SendData(subpacket.data(), subpacket.size(), giomt::z::CRCW);
    });
    bytes.insert(bytes.end(), out.begin(), out.end());
    return *this;
}

ZmodemFrames& ZmodemFrames::File(const std::string& name, uint64_t size) {
    // After the name and its NUL come length, date, octal mode, serial number, files left and
    // bytes left: File("a", 5) gives "a", NUL, "5 0 100644 0 1 5", NUL.
    std::string header = name + '\0' + std::to_string(size) + " 0 100644 0 1 " + std::to_string(size) + '\0';
    return FileHeader(std::vector<uint8_t>(header.begin(), header.end()));
}

ZmodemFrames& ZmodemFrames::FileHeader(const std::vector<uint8_t>& header) {
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [&](giomt::ZLink& link, giomt::Line&) {
        link.SendBinary(giomt::ZHeader::Flags(giomt::z::FILE, giomt::z::CBIN));
        link.SendData(header.data(), header.size(), giomt::z::CRCW);
    });
    bytes.insert(bytes.end(), out.begin(), out.end());
    return *this;
}

ZmodemFrames& ZmodemFrames::Data(uint32_t at, const std::vector<uint8_t>& data, size_t packet, bool more) {
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [&](giomt::ZLink& link, giomt::Line&) {
        link.SendBinary(giomt::ZHeader::At(giomt::z::DATA, at));
    });
    bytes.insert(bytes.end(), out.begin(), out.end());
    // A subpacket's check must be of the same kind as its header's; both links are set from
    // crc32_, so they match.
    return Subpackets(data, packet, more);
}

ZmodemFrames& ZmodemFrames::Subpackets(const std::vector<uint8_t>& data, size_t packet, bool more) {
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [&](giomt::ZLink& link, giomt::Line&) {
        // 2500 bytes with a `packet` of 1024 go out as 1024, 1024 and 452. CRCG says that more
        // follows, CRCE ends the frame. Empty data sends no subpacket, and `packet` must be above
        // 0 for `at` to advance.
        for (size_t at = 0; at < data.size(); at += packet) {
            size_t n = std::min(packet, data.size() - at);
            bool last = at + n == data.size();
            link.SendData(data.data() + at, n, last && !more ? giomt::z::CRCE : giomt::z::CRCG);
        }
    });
    bytes.insert(bytes.end(), out.begin(), out.end());
    return *this;
}

ZmodemFrames& ZmodemFrames::Damaged(uint32_t at, size_t length) {
    std::vector<uint8_t> plain(length, 'x');  // never escaped, so each byte stands for itself
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [&](giomt::ZLink& link, giomt::Line&) {
        link.SendBinary(giomt::ZHeader::At(giomt::z::DATA, at));
        link.SendData(plain.data(), plain.size(), giomt::z::CRCW);
    });
    // The subpacket's data ends where its check begins: change one byte in it.
    auto data = std::search(out.begin(), out.end(), plain.begin(), plain.end());
    // The check was computed over the unchanged bytes, so it no longer matches, while length and
    // framing stay intact. With a length of 8, byte 4 is changed.
    if (data != out.end()) data[static_cast<long>(length / 2)] = 'y';
    bytes.insert(bytes.end(), out.begin(), out.end());
    return *this;
}

ZmodemFrames& ZmodemFrames::Command(const std::string& command) {
    std::vector<uint8_t> subpacket(command.begin(), command.end());
    subpacket.push_back(0);
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [&](giomt::ZLink& link, giomt::Line&) {
        link.SendBinary(giomt::ZHeader::Flags(giomt::z::COMMAND, 0));
        link.SendData(subpacket.data(), subpacket.size(), giomt::z::CRCW);
    });
    bytes.insert(bytes.end(), out.begin(), out.end());
    return *this;
}

ZmodemFrames& ZmodemFrames::End(uint32_t size) {
    std::vector<uint8_t> out = Encoded(crc32_, escapeControls_, [&](giomt::ZLink& link, giomt::Line& line) {
        // `size` is independent of what Data() sent, so a test can announce an end that doesn't
        // match it.
        link.SendBinary(giomt::ZHeader::At(giomt::z::EOF_, size));
        link.SendHex(giomt::ZHeader::At(giomt::z::FIN, 0));
        // The two letters are bare bytes without header or check, hence Put() on the line. They
        // follow at once, with no wait for the receiver's own FIN.
        line.Put('O');
        line.Put('O');
    });
    bytes.insert(bytes.end(), out.begin(), out.end());
    return *this;
}

}  // namespace testsupport
