// PMTerm's side of the data pipe, read on the GUI thread as bytes arrive:
// each block to the emulation, held while a local mode holds the output and,
// under a jump limit, until the window has painted what scrolled.
#include <QMetaObject>
#include <algorithm>

#include "corelib/pipes.h"
#include "corelib/return_codes.h"
#include "tterm/pm/pm_term.h"

namespace {

// How long the jump limit waits for a repaint: a window that is not shown
// (iconified, on another desktop) paints nothing, and its output still goes on.
constexpr int kLongestPaintWaitMs = 250;

// Under a jump limit the emulation takes a block in pieces, each at most a
// line (up to its line feed, vertical tab or form feed) and never longer
// than this, so that the output stops close after the line that reached
// the limit.
constexpr unsigned kPieceUnderLimit = 32;

unsigned PieceEnd(const std::vector<unsigned char>& block, unsigned from, unsigned end) {
    end = std::min(end, from + kPieceUnderLimit);
    for (unsigned i = from; i < end; ++i)
        if (block[i] == '\n' || block[i] == '\v' || block[i] == '\f') return i + 1;
    return end;
}

}  // namespace

void PMTerm::WatchDataPipe() {
    DataPipe()->SetState(NP_NOWAIT);
    block_.resize(BlockSize);
    paintWait_.setSingleShot(true);
    paintWait_.setInterval(kLongestPaintWaitMs);
    QObject::connect(&paintWait_, &QTimer::timeout, view_, [this] { Painted(); });
    display_.SetPaintedNotice([this] {
        // From the paint: the block goes on once the paint is over.
        if (waitingForPaint_)
            QMetaObject::invokeMethod(
                view_, [this] { Painted(); }, Qt::QueuedConnection);
    });
    dataNotifier_ = std::make_unique<QSocketNotifier>(DataPipe()->Descriptor(), QSocketNotifier::Read);
    QObject::connect(dataNotifier_.get(), &QSocketNotifier::activated, view_, [this] { ReadData(); });
    if (OutputHeld()) dataNotifier_->setEnabled(false);
}

void PMTerm::ReadData() {
    if (OutputHeld() || blockShown_ < blockEnd_) return ShowBlock();
    const unsigned long rc = DataPipe()->ReadBuf(reinterpret_cast<char*>(block_.data()), BlockSize);
    if (rc == 0 && DataPipe()->bytesRead > 0) {
        blockShown_ = 0;
        blockEnd_ = static_cast<unsigned>(std::min<unsigned long>(DataPipe()->bytesRead, BlockSize));
        return ShowBlock();
    }
    if (rc == ERROR_NO_DATA) return;
    // The host has gone, and what it sent before has been shown. The
    // notifier is only switched off: it is still delivering this signal.
    dataNotifier_->setEnabled(false);
    Stop();
    CloseWindow();
}

void PMTerm::ShowBlock() {
    while (blockShown_ < blockEnd_ && !OutputHeld()) {
        const unsigned end = jumpLimit == 0 ? blockEnd_ : PieceEnd(block_, blockShown_, blockEnd_);
        Receive(block_.data() + blockShown_, end - blockShown_);
        blockShown_ = end;
        if (display_.JumpLimitReached(jumpLimit)) {
            waitingForPaint_ = true;
            paintWait_.start();
        }
    }
    if (dataNotifier_) dataNotifier_->setEnabled(!OutputHeld() && blockShown_ >= blockEnd_);
}

void PMTerm::Painted() {
    if (!waitingForPaint_) return;
    waitingForPaint_ = false;
    paintWait_.stop();
    ShowBlock();
}

void PMTerm::PauseOutput() {
    ++pauses_;
    if (dataNotifier_) dataNotifier_->setEnabled(false);
}

void PMTerm::ResumeOutput() {
    if (pauses_ > 0) --pauses_;
    ShowBlock();
}
