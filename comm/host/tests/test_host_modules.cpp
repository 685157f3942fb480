// kaltrix loads the protocol modules of its module directory: the good ones are
// listed in its log, the broken ones are reported and left out, and the
// session goes on either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comm_run.h"
#include "session_steps.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

TEST(HostModules, BrokenModulesAreLeftOutAndTheOthersListed) {
    testsupport::TempDir modules("modules");
    fs::copy_file(testsupport::Bin("../lib/kaltrix/modules/xferint.so"), modules.path() / "xferint.so");
    fs::copy_file(testsupport::Bin("../lib/host_refusing_module.so"), modules.path() / "refusing.so");
    std::ofstream(modules.path() / "damaged.so") << "no library";
    fs::create_symlink(modules.path() / "gone.so", modules.path() / "missing.so");

    CommRun run;
    run.Start({"--exec", Peer(), "echo", "1"}, {"KALTRIX_MODULE_DIR=" + modules.path().string()});
    ASSERT_TRUE(run.WaitForTerminal()) << run.Stderr();
    ASSERT_TRUE(run.ConnectData());
    ASSERT_TRUE(run.ConnectMessages());
    ASSERT_TRUE(run.AnswerQueries());
    // Beside a text-mode terminal the modules are loaded when first needed;
    // the program stays until the answer has come.
    EXPECT_FALSE(Query(run, TRANSFER_DOWNLOAD).protocols.empty());
    EXPECT_EQ(ReadBytes(run.Data(), 1), "R");
    EXPECT_TRUE(WriteBytes(run.Data(), "x"));
    EXPECT_EQ(ReadBytes(run.Data(), 1), "x");
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    std::string log = run.Log();
    EXPECT_NE(log.find("refusing.so left out: InitModule refused with 7"), std::string::npos) << log;
    EXPECT_NE(log.find("damaged.so left out"), std::string::npos) << log;
    EXPECT_NE(log.find("missing.so left out"), std::string::npos) << log;
    EXPECT_NE(log.find("protocol module Internal Protocols"), std::string::npos) << log;
    EXPECT_NE(log.find("ZModem Receive, ZedZap Receive"), std::string::npos) << log;
}
