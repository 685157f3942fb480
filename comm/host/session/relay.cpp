/*
 * Carries bytes between the line and the terminal through two queues, changing them on the way.
 * From the line they pass the telnet filter, the tail of an aborted transfer, the trigger watch,
 * the input map and the UTF-8 decoder; towards it they pass the output map and the telnet
 * escaping. The read calls fill the queues and the write calls empty them, so the caller asks the
 * Want functions first. A trigger that is found, or a hand-over, stops the line's relaying until
 * the session has dealt with it.
 */
#include "host/session/relay.h"

#include <string>
#include <string_view>

#include "charset/cp437.h"
#include "host/lines/line.h"
#include "host/session/pipe_channel.h"

namespace host {

namespace {

// Hands the queue's bytes to `to` until it takes no more or the pacing
// holds the rest; false once it is closed.
template <class Endpoint>
bool Drain(ByteQueue& queue, Endpoint& to, OutputPacing* pacing = nullptr) {
    while (!queue.Empty()) {
        const auto now = OutputPacing::Clock::now();
        // Paced output gets at most one byte a turn. With 10 ms after each character the next turn
        // finds the time not yet come, gets 0 and leaves the rest queued.
        std::size_t allowed = pacing ? pacing->Allowed({queue.Front(), queue.Size()}, now) : queue.Size();
        if (allowed == 0) break;
        ssize_t n = to.Write(queue.Front(), allowed);
        if (n == Endpoint::Closed) return false;
        if (n <= 0) break;
        // This comes before Consume, because the view points into the queue and its last byte
        // decides whether the line delay is added.
        if (pacing) pacing->Sent({queue.Front(), static_cast<std::size_t>(n)}, now);
        queue.Consume(static_cast<std::size_t>(n));
    }
    return true;
}

// What a local echo shows of typed text: a CR as a new line, an erase as one.
void Echo(std::string_view typed, std::string& shown) {
    for (char c : typed) {
        // The erase steps back, writes a blank and steps back again: a, b and DEL leave only a on
        // the screen.
        if (c == '\r') shown += "\r\n";
        else if (c == '\b' || c == '\x7f') shown += "\b \b";
        else shown += c;
    }
}

}  // namespace

Relay::Relay(bool telnet, Charset charset, LineTreatment treatment)
    : treatment_(std::move(treatment)),
      telnet_(telnet ? std::make_unique<TelnetFilter>() : nullptr),
      utf8_(charset == Charset::Utf8 ? std::make_unique<Utf8Transcoder>() : nullptr) {}

bool Relay::ReadLine(Line& line) {
    // A telnet server's Synch (its output flushed, as by an interrupt) is
    // urgent data: the data before it is dropped, its commands still
    // answered, as RFC 854 has a client do.
    const bool flushed = telnet_ && line.BeforeUrgentMark();
    ssize_t n = line.Read(chunk_, sizeof chunk_);
    if (n == Line::Closed) return false;
    if (n <= 0) return true;
    std::string_view data(chunk_, static_cast<std::size_t>(n));
    std::string filtered, reply, afterTail;
    if (telnet_) {
        // The filter runs before anything is dropped, so it follows the stream without a gap and
        // its replies go out even when the text is cleared below.
        telnet_->FromLine(data.data(), data.size(), filtered, reply);
        toLine_.Append(reply.data(), reply.size());
        if (flushed) filtered.clear();
        data = filtered;
    }
    if (transferTail_) {
        afterTail = transferTail_->Take(data, std::chrono::steady_clock::now());
        if (transferTail_->Over()) transferTail_.reset();
        data = afterTail;
    }
    Received(data);
    return true;
}

void Relay::GiveBack(std::string_view data) { Received(data); }

// The transfer's start is the whole trigger from the table plus what follows it here. A trigger of
// 6 bytes that ends at offset 10 leaves bytes 0 to 3 for the screen. If it began in an earlier
// read and ends at offset 2, nothing of this read is shown.
void Relay::Received(std::string_view data) {
    if (watch_) {
        if (std::optional<TriggerWatch::Hit> hit = watch_->Scan(data)) {
            std::size_t length = hit->trigger->bytes.size();
            download_ = hit->trigger->protocol;
            transferStart_ = hit->trigger->bytes;
            transferStart_.append(data.substr(hit->end));
            data = data.substr(0, hit->end >= length ? hit->end - length : 0);
        }
    }
    if (tap_ && !data.empty()) tap_->Received(data);
    ToTerminal(data);
}

// The input map works on the line's own bytes, before they are decoded. The tap gets both forms,
// so the mapped bytes are remembered before data is pointed at the decoded ones.
void Relay::ToTerminal(std::string_view data) {
    std::string mapped, decoded;
    if (!treatment_.input.Empty()) {
        treatment_.input.Apply(data, mapped);
        data = mapped;
    }
    std::string_view inLineCharset = data;
    if (utf8_) {
        utf8_->FromLine(data.data(), data.size(), decoded);
        data = decoded;
    }
    if (tap_ && !inLineCharset.empty()) tap_->Shown(inLineCharset, data);
    if (onReceived && !data.empty()) onReceived(data.data(), data.size());
    toTerminal_.Append(data.data(), data.size());
}

void Relay::WatchForDownloads(std::vector<DownloadTrigger> triggers) {
    watch_ = std::make_unique<TriggerWatch>(std::move(triggers));
}

std::optional<std::string> Relay::TakeDownload() {
    std::optional<std::string> protocol = std::move(download_);
    // A moved-from optional still counts as set; without the reset LineIsOurs would stay false and
    // the line would not be read again.
    download_.reset();
    return protocol;
}

void Relay::HandOver(bool handedOver) {
    handedOver_ = handedOver;
    escape_ = false;
    if (watch_) watch_->Reset();
}

bool Relay::TakeEscape() {
    bool escape = escape_;
    escape_ = false;
    return escape;
}

void Relay::DropTransferTail(bool zmodem, std::string_view unread) {
    const auto now = std::chrono::steady_clock::now();
    transferTail_ = std::make_unique<TransferTail>(zmodem, now);
    // The tail may already end within unread, so what follows it is relayed at once and the filter
    // is dropped.
    std::string afterTail = transferTail_->Take(unread, now);
    if (transferTail_->Over()) transferTail_.reset();
    Received(afterTail);
}

std::optional<std::chrono::steady_clock::time_point> Relay::TransferTailEnd() const {
    if (!transferTail_) return std::nullopt;
    return transferTail_->QuietEnd();
}

void Relay::EndQuietTransferTail() {
    if (!transferTail_ || std::chrono::steady_clock::now() < transferTail_->QuietEnd()) return;
    std::string afterTail = transferTail_->End();
    transferTail_.reset();
    Received(afterTail);
}

void Relay::Tell(const std::string& text) {
    if (tap_) tap_->Shown(text, text);
    // A notice goes straight into the queue, past the input map and the trigger watch.
    toTerminal_.Append(text.data(), text.size());
}

void Relay::TerminalResized(unsigned rows, unsigned columns) {
    if (!telnet_) return;
    std::string reply;
    telnet_->SetWindowSize(rows, columns, reply);
    toLine_.Append(reply.data(), reply.size());
}

bool Relay::WriteLine(Line& line) { return Drain(toLine_, line, &treatment_.pacing); }

bool Relay::ReadTerminal(PipeChannel& pipe) {
    ssize_t n = pipe.Read(chunk_, sizeof chunk_);
    if (n == PipeChannel::Closed) return false;
    if (n <= 0) return true;
    std::string_view data(chunk_, static_cast<std::size_t>(n));
    if (handedOver_) {
        escape_ = escape_ || data.find('\x1b') != std::string_view::npos;
        return true;
    }
    // The echo is made from what was typed, before the output map changes it.
    if (treatment_.localEcho) {
        std::string shown;
        Echo(data, shown);
        // The terminal sends in the line's character set; its cells are code page 437.
        std::string cells = utf8_ ? cp437::BytesFromUtf8(shown) : shown;
        if (tap_) tap_->Shown(shown, cells);
        toTerminal_.Append(cells.data(), cells.size());
    }
    QueueInLineCharset(data);
    return true;
}

void Relay::QueueForLine(std::string_view data) {
    std::string encoded;
    if (utf8_) {
        Utf8Transcoder::ToLine(data.data(), data.size(), encoded);
        data = encoded;
    }
    QueueInLineCharset(data);
}

void Relay::QueueInLineCharset(std::string_view data) {
    std::string mapped, escaped;
    if (!treatment_.output.Empty()) {
        treatment_.output.Apply(data, mapped);
        data = mapped;
    }
    if (tap_ && !data.empty()) tap_->Sent(data);
    // Escaping comes last: a 0xFF that the output map produced is doubled too, while the tap has
    // seen it once.
    if (telnet_) {
        telnet_->ToLine(data.data(), data.size(), escaped);
        data = escaped;
    }
    toLine_.Append(data.data(), data.size());
}

bool Relay::WriteTerminal(PipeChannel& pipe) { return Drain(toTerminal_, pipe); }

}  // namespace host
