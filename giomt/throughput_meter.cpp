#include "giomt/throughput_meter.h"

#include "giomt/line.h"

#include <algorithm>

namespace giomt {

void ThroughputMeter::Restart(uint64_t written) {
    sinceMs_ = NowMs();
    sinceWritten_ = written;
}

void ThroughputMeter::Update(uint64_t written) {
    int64_t now = NowMs();
    int64_t elapsed = now - sinceMs_;
    if (elapsed < SampleMs) return;
    uint64_t sample = (written - sinceWritten_) * 1000 / static_cast<uint64_t>(elapsed);
    sample = std::min<uint64_t>(sample, UINT32_MAX);
    // Half the old figure and half the new: a change of the line shows
    // within a few samples, one odd sample moves little.
    rate_ = rate_ ? static_cast<uint32_t>((static_cast<uint64_t>(rate_) + sample) / 2)
                  : static_cast<uint32_t>(sample);
    Restart(written);
}

}  // namespace giomt
