// lrzsz's progress on its standard error, as sz, rz, sb, rb, sx and rx print
// it at their usual verbosity (none with -q):
//   Sending: NAME                      Receiving: NAME
//   Sending NAME, 312 blocks: Give your local XMODEM receive command now.
//   rx: ready to receive NAME
//   Bytes Sent:  9216/3000000   BPS:4915400  ETA 00:00
//   Bytes received:   10240/3000000   BPS:18552774 ETA 00:00
//   Bytes Sent:3000000   BPS:82519556        (the file's last line)
//   Ymodem sectors/kbytes sent:  18/ 2k       (128-byte sectors)
// BPS is lrzsz's figure in bytes a second. A name line runs to its LF: rz
// prints the sender's name as it came, CRs and all.
#pragma once

#include "xfer/external/progress_reader.h"

namespace xfer_external {

class LrzszProgress : public ProgressReader {
public:
    using ProgressReader::ProgressReader;

protected:
    void Line(std::string_view line) override;
    bool RunsToLineFeed(std::string_view start) const override;
};

}  // namespace xfer_external
