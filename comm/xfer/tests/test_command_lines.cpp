// The command lines the m2zmodem and C-Kermit modules build for a request, and
// the directory the program starts in, as one table; then that every name,
// however odd, splits back out of the line exactly as it went in.
#include "testsupport/param_name.h"
#include "xfer/external/argument_splitter.h"
#include "xfer/external/kermit_command_line.h"
#include "xfer/external/m2z_command_line.h"
#include "xfer/external/request_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xfer_external;

namespace {

constexpr uint32_t kPort = 7;

struct LineCase {
    const char* name;
    const char* protocol;
    uint8_t flags;  // the module's "Flag" setting
    std::vector<std::string> files;
    const char* download_dir;
    const char* line;
    const char* start_directory;
};

const LineCase kCases[] = {
    {"ZmodemSendTwoFilesDefaultFlags",
     "m2z-Zmodem Send",
     kM2zCheckCarrier,
     {"/up/a.zip", "/up/b.zip"},
     nullptr,
     "-u 7 -prty 0 -d -s \"a.zip b.zip\"",
     "/up"},
    {"ZmodemReceiveResume",
     "m2z-Zmodem Receive",
     kM2zCheckCarrier | kM2zResume,
     {},
     "/down",
     "-u 7 -prty 0 -d -res -r ",
     "/down"},
    {"YmodemBatchReceiveNoResume",
     "m2z-YmodemB Receive",
     kM2zCheckCarrier | kM2zResume,
     {},
     "/down",
     "-u 7 -prty 0 -d -prot YMODEMB -r ",
     "/down"},
    {"FileInRootDirectory",
     "m2z-Xmodem Send",
     0,
     {"/a.zip"},
     nullptr,
     "-u 7 -prty 0 -prot XMODEM -s \"a.zip\"",
     "/"},
    {"AllOptionWordsInBitOrder",
     "m2z-XmodemG Send",
     0x7f,
     {"/u/f"},
     nullptr,
     "-u 7 -prty 0 -d -h -n -pm -q -skip -t -prot YMODEMG -s \"f\"",
     "/u"},
    {"XmodemReceiveHostNamesFile",
     "m2z-Xmodem 1K Receive",
     0,
     {"/d/in.bin"},
     "/ignored",
     "-u 7 -prty 0 -prot XMODEM1K -r \"in.bin\"",
     "/d"},
    {"NameWithoutDirectory", "m2z-Zmodem Send", 0, {"plain"}, nullptr, "-u 7 -prty 0 -s \"plain\"", ""},
    {"FileOutsideFirstDirectoryKeepsPath",
     "m2z-Zmodem Send",
     0,
     {"/up/a", "/other/b", "/up/sub/c"},
     nullptr,
     "-u 7 -prty 0 -s \"a /other/b /up/sub/c\"",
     "/up"},
    {"NameWithBlankAndShellCharacters",
     "m2z-Zmodem Send",
     0,
     {"/up/a b;touch x$(id).txt", "/up/q\"\\"},
     nullptr,
     "-u 7 -prty 0 -s \"a\\\\ b;touch\\\\ x$(id).txt q\\\\\\\"\\\\\\\\\"",
     "/up"},
    {"KermitUpload",
     "CKERMIT upload",
     kKermitBinary,
     {"/up/a.zip", "/up/b.zip"},
     nullptr,
     "-l 7 -i -v 4 -s \"a.zip\" \"b.zip\"",
     "/up"},
    {"KermitDownloadAddsPacketLength",
     "CKERMIT download",
     kKermitBinary,
     {},
     "/down",
     "-l 7 -i -e 1024 -v 4 -r",
     "/down"},
    {"KermitBinaryThenQuiet",
     "CKERMIT download",
     kKermitBinary | kKermitQuiet,
     {},
     nullptr,
     "-l 7 -i -q -e 1024 -v 4 -r",
     ""},
    {"KermitDownloadNeverOverwrites",
     "CKERMIT download",
     0x0f,
     {},
     "/down",
     "-l 7 -i -p e -q -e 1024 -v 4 -r",
     "/down"},
    {"KermitAllOptions",
     "CKERMIT upload",
     0x0f,
     {"/u/a b\"c"},
     nullptr,
     "-l 7 -i -p e -w -q -v 4 -s \"a b\\\"c\"",
     "/u"},
};

std::string CommandLineOf(const LineCase& c, const RequestFiles& files) {
    const int m2z = FindM2zProtocol(c.protocol);
    if (m2z >= 0) return M2zCommandLine(m2z, kPort, M2zSettings{0, c.flags}, files.names);
    KermitSettings settings;
    settings.flags = c.flags;
    return KermitCommandLine(FindKermitProtocol(c.protocol), kPort, settings, files.names, {});
}

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, IsExactAndStartsInTheFilesDirectory) {
    const LineCase& c = GetParam();
    const RequestFiles files = ShortenRequestFiles(c.files, c.download_dir);
    EXPECT_EQ(CommandLineOf(c, files), c.line);
    EXPECT_EQ(files.start_directory, c.start_directory);
}

INSTANTIATE_TEST_SUITE_P(Requests, CommandLine, ::testing::ValuesIn(kCases), testsupport::ParamName());

// The m2zmodem list is one word of the line, split again by the adapter;
// C-Kermit takes one word per name.
TEST(CommandLineWords, EveryNameComesBackExactly) {
    const std::vector<std::string> names = {
        "plain", "a b;touch x$(id).txt", "q\"uote", "back\\slash\\", "  two  ", "tab\there", "'single'",
        "*.zip"};
    const std::vector<std::string> m2z_words = SplitArguments(M2zCommandLine(6, kPort, {}, names));
    ASSERT_EQ(m2z_words.size(), 7u);  // -u 7 -prty 0 -d -s LIST
    EXPECT_EQ(SplitArguments(m2z_words.back()), names);

    const std::vector<std::string> kermit_words =
        SplitArguments(KermitCommandLine(KermitDirection::Send, kPort, {}, names, {}));
    ASSERT_EQ(kermit_words.size(), 6u + names.size());
    EXPECT_EQ(std::vector<std::string>(kermit_words.end() - names.size(), kermit_words.end()), names);
}

// kermit streams, with C-Kermit's own packet length and window at least,
// only where the host says the line loses nothing; a serial line, or one the
// host does not name, keeps the settings as they are, and a serial line's
// speed is given.
TEST(KermitCommandLine, StreamsOnlyOnALineThatLosesNothing) {
    struct {
        uint16_t lineKind;
        KermitDirection direction;
        KermitSettings settings;
        const char* start;  // the line up to -r or -s
    } cases[] = {
        {LINE_KIND_SERIAL, KermitDirection::Receive, {}, "-l 7 -b 9600 -i -e 1024 -v 4 -r"},
        {LINE_KIND_NOT_SAID, KermitDirection::Send, {}, "-l 7 -i -v 4 -s"},
        {LINE_KIND_TCP, KermitDirection::Receive, {}, "-l 7 -i -I -e 4000 -v 30 -r"},
        {LINE_KIND_PROGRAM, KermitDirection::Send, {}, "-l 7 -i -I -v 30 -s"},
        {LINE_KIND_TCP, KermitDirection::Receive, {9024, 32, kKermitBinary}, "-l 7 -i -I -e 9024 -v 32 -r"},
        {LINE_KIND_SERIAL, KermitDirection::Receive, {9024, 32, kKermitBinary}, "-l 7 -b 9600 -i -e 9024 -v 32 -r"},
    };
    for (const auto& c : cases) {
        TransferRequest request{};
        request.port_handle = kPort;
        request.bits_per_second = 9600;
        request.line_kind = c.lineKind;
        const std::string line = KermitCommandLine(c.direction, kPort, c.settings, {"a"}, KermitLineOf(request));
        EXPECT_EQ(line.substr(0, std::string(c.start).size()), c.start) << "line kind " << c.lineKind;
    }
}

// kermit reads its display and, for a download, the settings that keep the
// sender's choices out of the user's files before its command line.
TEST(KermitCommandLine, TheCommandFileHoldsTheDisplayAndADownloadsSettings) {
    const std::string upload = KermitCommandFile(KermitDirection::Send);
    const std::string download = KermitCommandFile(KermitDirection::Receive);
    for (const std::string* commands : {&upload, &download}) {
        EXPECT_NE(commands->find("set transfer display crt\n"), std::string::npos);
        EXPECT_NE(commands->find("set exit warning off\n"), std::string::npos);
    }
    for (const char* setting : {"set receive pathnames off\n", "set file collision rename\n",
                                "set attributes disposition off\n", "set attributes protection off\n"}) {
        EXPECT_NE(download.find(setting), std::string::npos) << setting;
        EXPECT_EQ(upload.find(setting), std::string::npos) << setting;
    }
}

TEST(CommandLineWords, UnknownProtocolsAreNotFound) {
    EXPECT_EQ(FindM2zProtocol("m2z-zmodem send"), -1);
    EXPECT_EQ(FindM2zProtocol(nullptr), -1);
    EXPECT_EQ(FindKermitProtocol("CKERMIT Upload"), KermitDirection::Unknown);
}

}  // namespace
