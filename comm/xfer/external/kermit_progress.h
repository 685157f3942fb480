// C-Kermit's progress in its CRT transfer display (SET TRANSFER DISPLAY
// CRT), which it shows when its console is a terminal:
//   five.bin => five.bin => /far/dir/five.bin     (a send: local => as-name => the far end's)
//   three.bin => three.bin                         (a receive: sender's name => our file)
//   Size: 5000, Type: binary                       ("Size: unknown" when not told)
//       File   Percent       Packet
//       Bytes  Done     CPS  Length
//         2126   42%  425200     987               (redrawn after a CR)
//         5000  100% 1000000       8  [OK]
// The file shown is the second name, the one the file has on the receiving
// side. A line that starts with "?" is kermit's error ("?Sorry, you must 'set
// speed' first"): before any file it fails the transfer, since kermit may
// still end with status 0. Every other line (packet types, key help,
// messages) changes nothing.
#pragma once

#include "xfer/external/progress_reader.h"

namespace xfer_external {

class KermitProgress : public ProgressReader {
public:
    using ProgressReader::ProgressReader;

protected:
    void Line(std::string_view line) override;
};

}  // namespace xfer_external
