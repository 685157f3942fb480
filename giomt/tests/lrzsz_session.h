// One transfer between the kit and an lrzsz program over a pseudo-terminal,
// in a test directory of its own with the sending side's files in src/ and
// the receiving side's in dst/.
#pragma once

#include "kit_run.h"
#include "recorder.h"
#include "testsupport/temp_dir.h"

#include <string>
#include <vector>

namespace giomt_test {

struct Dirs {
    testsupport::TempDir root;
    std::string src = root / "src";
    std::string dst = root / "dst";
    Dirs();
};

// The kit sends `files` from src (kitSends) or receives into dst what the
// peer, started in src with the names appended, sends. True when the kit's
// result says success; the peer's exit status in *peerStatus. A line paced
// to bytesPerSecond (0: as fast as it goes) leaves time to stop a transfer.
bool LrzszSession(Dirs& d, Kind kind, bool kitSends, std::vector<std::string> peer,
                  const std::vector<std::string>& files, Recorder& recorder, uint32_t options,
                  int* peerStatus = nullptr, uint32_t bytesPerSecond = 0);

}  // namespace giomt_test
