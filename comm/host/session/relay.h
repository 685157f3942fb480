// Moves the line's bytes to the terminal's data pipe and the terminal's bytes
// to the line, both ways at once, without loss: each way has a queue, a side
// is read only while its queue has room, so a slow reader holds the writer
// back instead of losing bytes. With telnet on, the filter sits between the
// line and the queues, and its answers join the bytes for the line: so the
// line is read only while both queues have room, or a server that asks
// without end and never reads would grow the answers without bound. A queue
// holds at most its limit and one read's worth more (twice that for bytes
// to a telnet line, whose 0xFF bytes are doubled, and three times that for
// a script's text to a UTF-8 line, where a byte of the upper half takes up
// to three). On a line that speaks UTF-8 the transcoder turns what the line
// sends into the code page 437 of the terminal's cells; towards the line the
// terminal sends UTF-8 itself (its keys encoded, pastes as the user copied
// them; kaltrix names the line's character set in KALTRIX_LINE_CHARSET), so
// only a script's text is encoded here.
//
// What the user asked for the line's characters (LineTreatment) sits next to
// the terminal: the maps, a local echo of what is typed, and the pacing of
// what goes out.
//
// The received stream is watched for the automatic-download triggers: the
// bytes before a trigger reach the terminal, the trigger and what follows it
// in that read belong to the transfer, and the line is left alone until the
// session has handed it to the transfer and back. While it is handed over,
// what the terminal sends is dropped, but an Esc is noted.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/session/byte_queue.h"
#include "host/transfers/download_trigger.h"
#include "host/transfers/transfer_tail.h"
#include "host/session/options.h"
#include "host/session/output_pacing.h"
#include "host/lines/line_maps.h"
#include "host/lines/telnet_filter.h"
#include "host/lines/utf8_transcoder.h"

namespace host {

class Line;
class PipeChannel;

// What a capture and the hex view see of the relay, on the session thread,
// in the order it happens. The telnet layer's own bytes are not among them.
class RelayTap {
public:
    virtual ~RelayTap() = default;
    // The line's bytes as they came (no transfer's among them).
    virtual void Received(std::string_view bytes) = 0;
    // What the terminal is shown (the line's bytes as maps changed them, the
    // host's notices, a local echo): in the line's character set, and as the
    // terminal's code page 437 cells.
    virtual void Shown(std::string_view inLineCharset, std::string_view cells) = 0;
    // What goes to the line, as the output map left it.
    virtual void Sent(std::string_view bytes) = 0;
    // False while the tap can take no more: the line is not read meanwhile.
    virtual bool HasRoom() const = 0;
};

struct LineTreatment {
    LineMap input;       // what the terminal is shown
    LineMap output;      // what goes to the line
    bool localEcho = false;  // what is typed is shown too
    OutputPacing pacing;
};

class Relay {
public:
    static constexpr std::size_t QueueLimit = 1 << 20;
    static constexpr std::size_t ReadChunk = 1 << 16;

    Relay(bool telnet, Charset charset, LineTreatment treatment = {});

    bool WantLineRead() const {
        return LineIsOurs() && !toTerminal_.Full() && !(telnet_ && toLine_.Full()) && (!tap_ || tap_->HasRoom());
    }
    // Paced output waits for its time even when the line could take it.
    bool WantLineWrite() const {
        return LineIsOurs() && !toLine_.Empty() && (!treatment_.pacing.Paced() || OutputPacing::Clock::now() >= treatment_.pacing.Next());
    }
    // When paced output waiting for its time may go; nullopt when none waits.
    std::optional<OutputPacing::Clock::time_point> NextPacedWrite() const {
        if (!LineIsOurs() || toLine_.Empty() || !treatment_.pacing.Paced()) return std::nullopt;
        return treatment_.pacing.Next();
    }
    bool WantTerminalRead() const { return !toLine_.Full(); }
    bool WantTerminalWrite() const { return !toTerminal_.Empty(); }

    // Each returns false when that side has closed.
    bool ReadLine(Line& line);
    bool WriteLine(Line& line);
    bool ReadTerminal(PipeChannel& pipe);
    bool WriteTerminal(PipeChannel& pipe);
    // For a line that takes no more: what waits for it is dropped.
    void DropLineOutput() { toLine_.Consume(toLine_.Size()); }
    // Without a terminal the line's bytes go only to onReceived.
    void DropTerminalOutput() { toTerminal_.Consume(toTerminal_.Size()); }
    // Bytes for the line from elsewhere than the terminal (a script), in the
    // terminal's code page, encoded for the line. The terminal itself sends
    // in the line's character set (KALTRIX_LINE_CHARSET), so its bytes pass
    // as they are.
    void QueueForLine(std::string_view data);

    // Sees every byte received from the line, as the terminal will get it.
    std::function<void(const char*, std::size_t)> onReceived;

    // The tap sees the relay from now on; null ends that.
    void SetTap(RelayTap* tap) { tap_ = tap; }

    void WatchForDownloads(std::vector<DownloadTrigger> triggers);
    // The protocol of a trigger found in the stream (empty: the default
    // download protocol), once.
    std::optional<std::string> TakeDownload();
    // The trigger's bytes and what followed them in that read: the start of
    // the transfer, once.
    std::string TakeTransferStart() { return std::exchange(transferStart_, {}); }
    // The telnet layer, or null; a transfer line relays through it while the
    // line is handed over.
    TelnetFilter* Telnet() { return telnet_.get(); }
    // While handed over, neither the line nor the terminal's input is relayed.
    void HandOver(bool handedOver);
    // True once after an Esc from the terminal while the line was handed over.
    bool TakeEscape();
    // After an aborted transfer the sender may still be sending: its tail is
    // dropped, starting with what the transfer read beyond its end
    // (`unread`), and what follows it goes on to the terminal.
    void DropTransferTail(bool zmodem, std::string_view unread);
    // When the tail is over if the line brings nothing more; nullopt when
    // none is being dropped.
    std::optional<std::chrono::steady_clock::time_point> TransferTailEnd() const;
    // Once the line has been quiet after a tail, what was held goes on.
    void EndQuietTransferTail();
    // Bytes of the line that a transfer read beyond its end: they go on as
    // if just read (past the telnet layer already).
    void GiveBack(std::string_view data);
    // A notice of the host's own for the screen.
    void Tell(const std::string& text);
    // The terminal's size changed: a telnet server that agreed to NAWS hears it.
    void TerminalResized(unsigned rows, unsigned columns);

private:
    bool LineIsOurs() const { return !handedOver_ && !download_; }
    // Received bytes past the telnet layer: watched for a trigger, then to the terminal.
    void Received(std::string_view data);
    void ToTerminal(std::string_view data);
    void QueueInLineCharset(std::string_view data);

    LineTreatment treatment_;
    RelayTap* tap_ = nullptr;
    ByteQueue toTerminal_{QueueLimit};
    ByteQueue toLine_{QueueLimit};
    std::unique_ptr<TelnetFilter> telnet_;
    std::unique_ptr<Utf8Transcoder> utf8_;
    std::unique_ptr<TriggerWatch> watch_;
    std::optional<std::string> download_;
    std::string transferStart_;
    bool handedOver_ = false;
    bool escape_ = false;
    std::unique_ptr<TransferTail> transferTail_;
    char chunk_[ReadChunk];
};

}  // namespace host
