// Transfers the user asks for through the terminal: the host offers the
// loaded protocols of each direction, runs the one chosen on the line
// (real lrzsz on the far end), reports its state while it runs and its end,
// and refuses what it cannot do with a reason, the session going on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "comm_run.h"
#include "session_steps.h"
#include "shared/transfer_records.h"
#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;
using transfer_records::TransferStartRecord;
using transfer_records::TransferStatusRecord;

namespace {

std::uint32_t FlagsOf(const Offered& offered, const std::string& name) {
    for (const auto& [protocol, flags] : offered.protocols)
        if (protocol == name) return flags;
    return ~0u;
}

}  // namespace

TEST(HostTransferRequests, EachDirectionOffersItsProtocolsWithTheDefault) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "echo", "2"});
    Offered up = Query(run, TRANSFER_UPLOAD);
    Offered down = Query(run, TRANSFER_DOWNLOAD);
    EXPECT_EQ(FlagsOf(up, "ZModem Send"), PROTOCOL_DEFAULT);
    EXPECT_EQ(FlagsOf(up, "ZModem Receive"), ~0u);
    EXPECT_EQ(FlagsOf(down, "ZModem Receive"), PROTOCOL_DEFAULT | PROTOCOL_NAMES_FROM_SENDER);
    EXPECT_EQ(FlagsOf(down, "Xmodem Receive"), 0u);  // the host names the file
    EXPECT_EQ(up.directory, fs::current_path().string());
    ASSERT_TRUE(WriteBytes(run.Data(), "ok"));  // the far end ends when it has echoed two bytes
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

TEST(HostTransferRequests, AnUploadReachesRzAndTheSessionGoesOn) {
    testsupport::TempDir far("far"), near("near");
    std::string payload;
    for (int i = 0; i < 200000; ++i) payload.push_back(static_cast<char>((i * 7919) >> 3));
    std::ofstream(near.path() / "with blank.bin", std::ios::binary) << payload;

    CommRun run;
    Connect(run, {"--exec", "/bin/sh", "-c", "cd " + far.path().string() + " && rz -q && echo rz-ended"});
    RequestTransfer(run, TransferStartRecord{"ZModem Send", {(near.path() / "with blank.bin").string()}});
    std::optional<TransferStatusRecord> lastStatus;
    std::optional<PipeMessage> end = TransferEnd(run, lastStatus);
    ASSERT_TRUE(end) << run.Log();
    EXPECT_EQ(end->p1, 1u) << end->Text();
    // The last figures reach the box before the end does.
    ASSERT_TRUE(lastStatus);
    EXPECT_EQ(lastStatus->bytesDone, payload.size());
    EXPECT_NE(end->Text().find("ZModem Send: completed"), std::string::npos) << end->Text();
    EXPECT_EQ(testsupport::ReadFile(far.path() / "with blank.bin"), payload);
    // The line is the terminal's again: the shell's line after rz arrives.
    std::string screen = ReadUntil(run.Data(), "rz-ended");
    EXPECT_NE(screen.find("rz-ended"), std::string::npos) << screen;
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

TEST(HostTransferRequests, WhatCannotBeDoneIsRefusedWithAReason) {
    testsupport::TempDir near("near");
    fs::create_directory(near.path() / "folder");
    struct Case {
        TransferStartRecord request;
        std::string reason;
    } cases[] = {
        {{"No Such Protocol", {"x"}}, "no loaded module offers No Such Protocol"},
        {{"ZModem Send", {(near.path() / "missing").string()}}, "No such file or directory"},
        {{"ZModem Send", {(near.path() / "folder").string()}}, "not a regular file"},
        {{"ZModem Send", {}}, "no file to send"},
        {{"Xmodem Receive", {}}, "no file named to receive into"},
        {{"ZModem Receive", {}},
         "download directory " + (near.path() / "gone").string() + " is not a directory"},
    };
    // The download directory goes away once the session has started.
    fs::create_directory(near.path() / "gone");
    CommRun run;
    Connect(run, {"--download-dir", (near.path() / "gone").string(), "--exec", Peer(), "echo", "2"});
    fs::remove(near.path() / "gone");
    for (const Case& c : cases) {
        RequestTransfer(run, c.request);
        std::optional<TransferStatusRecord> lastStatus;
        std::optional<PipeMessage> end = TransferEnd(run, lastStatus, 5000);
        ASSERT_TRUE(end) << c.reason;
        EXPECT_EQ(end->p1, 0u);
        EXPECT_NE(end->Text().find(c.reason), std::string::npos) << end->Text();
    }
    // A request without a protocol's name is malformed.
    ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Long(TM_START_TRANSFER, 1, 1, "", 1)));
    std::optional<TransferStatusRecord> lastStatus;
    std::optional<PipeMessage> end = TransferEnd(run, lastStatus, 5000);
    ASSERT_TRUE(end);
    EXPECT_NE(end->Text().find("malformed"), std::string::npos) << end->Text();
    // The line still works both ways.
    ASSERT_TRUE(WriteBytes(run.Data(), "ok"));
    std::string screen = ReadUntil(run.Data(), "ok");
    EXPECT_NE(screen.find("ok"), std::string::npos) << screen;
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

TEST(HostTransferRequests, AFailedDownloadSaysWhy) {
    testsupport::TempDir far("far"), near("near");
    // A name as long as a name may be, and a directory of that name where
    // the file would go: it is kept, and the fresh name beside it is too long.
    const std::string taken(255, 't');
    std::ofstream(far.path() / taken) << std::string(5000, 'x');
    fs::create_directory(near.path() / taken);
    CommRun run;
    Connect(run, {"--download-dir", near.path().string(), "--exec", "/bin/sh", "-c",
                  "cd " + far.path().string() + " && sleep 1 && sz -q " + taken + "; read end"});
    // The receiver waits for the sender, who starts a moment later.
    RequestTransfer(run, TransferStartRecord{"ZModem Receive", {}});
    std::optional<TransferStatusRecord> lastStatus;
    std::optional<PipeMessage> end = TransferEnd(run, lastStatus);
    ASSERT_TRUE(end) << run.Log();
    EXPECT_EQ(end->p1, 0u);
    EXPECT_NE(end->Text().find("ZModem Receive: failed"), std::string::npos) << end->Text();
    EXPECT_NE(end->Text().find("Open"), std::string::npos) << end->Text();
}

TEST(HostTransferRequests, ADownloadDirectoryThatIsNoneIsRefusedAtTheStart) {
    CommRun run;
    run.Start({"--download-dir", "/nonexistent/in", "--exec", Peer(), "echo", "2"});
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_NE(run.Stderr().find("the download directory /nonexistent/in is not a directory"),
              std::string::npos)
        << run.Stderr();
}

// With neither --download-dir nor "DownloadLoc" a download goes to the
// user's download directory, made private when it is missing, and the end
// says where; nothing lands in the directory comm was started in, where
// settings and programs are looked for.
TEST(HostTransferRequests, WithoutAChoiceADownloadGoesToTheUsersDownloadDirectory) {
    testsupport::TempDir far("far"), here("here");
    const std::vector<std::string> names = {".bash_aliases", "comm.ini", "vt100.key", "kermit"};
    for (const std::string& name : names) std::ofstream(far.path() / name) << "from the far end: " << name;
    fs::permissions(far.path() / "kermit",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    testsupport::InDirectory in(here.path());
    CommRun run;
    Connect(run,
            {"--exec", "/bin/sh", "-c",
             "cd " + far.path().string() + " && sleep 1 && sz -q .bash_aliases comm.ini vt100.key kermit"},
            24, 80, {"XDG_CONFIG_HOME=", "XDG_DOWNLOAD_DIR="});
    RequestTransfer(run, TransferStartRecord{"ZModem Receive", {}});
    std::optional<TransferStatusRecord> lastStatus;
    std::optional<PipeMessage> end = TransferEnd(run, lastStatus);
    ASSERT_TRUE(end) << run.Log();
    const fs::path downloads = fs::path(run.Directory()) / "home/Downloads";
    EXPECT_EQ(end->p1, 1u) << end->Text();
    EXPECT_NE(end->Text().find("ZModem Receive: completed into " + downloads.string()), std::string::npos)
        << end->Text();
    struct stat info {};
    ASSERT_EQ(stat(downloads.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 4);
    EXPECT_TRUE(fs::is_empty(here.path()));
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}
