/*
 * Connects the kit and a peer program through a pseudo-terminal and runs one transfer. The peer
 * starts first with the slave end, which the parent then drops; the kit runs on the master, or
 * behind a second, paced pair.
 */
#include "lrzsz_session.h"

#include "testsupport/child.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/pty_pair.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace testsupport;

namespace giomt_test {

Dirs::Dirs() {
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
}

bool LrzszSession(Dirs& d, Kind kind, bool kitSends, std::vector<std::string> peer,
                  const std::vector<std::string>& files, Recorder& recorder, uint32_t options,
                  int* peerStatus, uint32_t bytesPerSecond) {
    PtyPair pty, paced;
    // Declared after both pairs, so it is destroyed before the pairs whose masters it was given.
    std::unique_ptr<NoisyRelay> relay;
    if (bytesPerSecond)
        relay = std::make_unique<NoisyRelay>(pty.master(), paced.master(), 0.0, 0.0, 1, bytesPerSecond);
    if (!kitSends) peer.insert(peer.end(), files.begin(), files.end());
    Child child(peer, {kitSends ? d.dst : d.src, d.root / "peer.log", pty.slave(), -1, 0});
    pty.CloseSlave();
    XferParams params = recorder.Params(bytesPerSecond ? paced.slave() : pty.master(), options);
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(d.src + "/" + f);
    bool ok;
    {
        // Covers the kit's run only; the peer's exit then has its own 20-second limit.
        Watchdog watchdog(child, 60000);
        ok = RunKit(kind, kitSends, paths, d.dst, params);
    }
    int status = -1;
    EXPECT_TRUE(child.Wait(20000, status));
    if (peerStatus) *peerStatus = status;
    return ok;
}

}  // namespace giomt_test
