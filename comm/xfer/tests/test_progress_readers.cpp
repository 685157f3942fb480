// lrzsz's and C-Kermit's progress output, as the real programs printed it
// (shortened: the first and last updates of each file), read into the
// status: the file, its size, the bytes so far growing to the end, the rate.
#include <gtest/gtest.h>

#include <memory>

#include "progress_record.h"

namespace {

using namespace xfer_external;

// The 69 blanks after the carriage return wipe the waiting text from a terminal line. Put in front
// of rz's output, they make the reader pass over text that ends in a carriage return and is
// neither a file name nor a count.
const std::string kRzWaiting = "rz waiting to receive.\r" + std::string(69, ' ') + "\r";

// One recorded run and what the reader must report once all of it has been fed.
struct Case {
    const char* what;
    bool kermit;
    std::string output;
    std::vector<std::string> files;
    // These describe the last file of the run, not the batch; size is 0 where the program never
    // tells it, as with Xmodem, Ymodem and kermit's "Size: unknown".
    uint64_t size, bytes, cps;
    // The sum over the files of the run: for the Ymodem batch 40064 + 3000064 = 3040128.
    uint32_t total;
    uint32_t midway;  // a count seen before the end
};

// Where lrzsz prints sectors, a sector counts as 128 bytes: "8/ 1k" must be seen as 1024 and "1/
// 0k" as 128, though the kbyte figure there is still 0. The empty "Sending: " that closes a Ymodem
// batch must not become a third file. rx's block count turns negative on the way, so its case
// checks no midway count and relies on the closing byte line. In the last kermit case the percent
// and rate columns run together ("46%23820171"), and the count falls from 18778 to a final 3000.
const Case kCases[] = {
    {"sz, Zmodem",
     false,
     "Sending: big.bin\n"
     "\rBytes Sent:   1024/3000000   BPS:557136   ETA 00:05  \rBytes Sent:   9216/3000000   BPS:4915400  ETA 00:00  "
     "\rBytes Sent:2999296/3000000   BPS:83657807 ETA 00:00  \rBytes Sent:3000000   BPS:82519556                        \n"
     "\r\nTransfer complete\n",
     {"big.bin"},
     3000000, 3000000, 82519556, 3000000, 9216},
    {"rz, Zmodem",
     false,
     kRzWaiting +
         "Receiving: big.bin\n"
         "\rBytes received:    1024/3000000   BPS:7998076 ETA 00:00  \rBytes received:   10240/3000000   BPS:18552774 ETA 00:00  "
         "\rBytes received: 2996224/3000000   BPS:86286840 ETA 00:00  "
         "\rBytes received: 3000000/3000000   BPS:86254040                \r\n\r\nTransfer complete\n",
     {"big.bin"},
     3000000, 3000000, 86254040, 3000000, 10240},
    {"sb, Ymodem batch of two",
     false,
     "Sending: small.bin\n"
     "\rYmodem sectors/kbytes sent:   0/ 0k\rYmodem sectors/kbytes sent:   8/ 1k\rYmodem sectors/kbytes sent: 312/39k"
     "\rBytes Sent:  40064   BPS:39185                           \n"
     "Sending: big.bin\n"
     "\rYmodem sectors/kbytes sent:   0/ 0k\rYmodem sectors/kbytes sent:  17/ 2k\rYmodem sectors/kbytes sent: 23438/2929k"
     "\rBytes Sent:3000064   BPS:1316117                         \nSending: \n"
     "\rYmodem sectors/kbytes sent:   0/ 0k\r\nTransfer complete\n",
     {"small.bin", "big.bin"},
     0, 3000064, 1316117, 3040128, 1024},
    {"sx, Xmodem",
     false,
     "Sending small.bin, 312 blocks: Give your local XMODEM receive command now.\r\n"
     "\rXmodem sectors/kbytes sent:   0/ 0k\rXmodem sectors/kbytes sent:   1/ 0k\rXmodem sectors/kbytes sent: 312/39k"
     "\rBytes Sent:  40064   BPS:39185                           \n\r\nTransfer complete\n",
     {"small.bin"},
     0, 40064, 39185, 40064, 128},
    {"rx, Xmodem",
     false,
     "\nrx: ready to receive out.bin\r\n"
     "Blocks received: 1\rBlocks received: 2\rBlocks received: 57\rBlocks received: -10\r"
     "\rBytes received:   40064   BPS:39378                 \r\n\r\nTransfer complete\n",
     {"out.bin"},
     0, 40064, 39378, 40064, 0},
    {"kermit -s, two files",
     true,
     "SF\r\r\nX to cancel file,  CR to resend current packet\r\r\nZ to cancel group, A for status report\r\r\n"
     "E to send Error packet, Ctrl-C to quit immediately: A\r\r\n"
     "five.bin => five.bin => /tmp/xo/rx/five.bin\r\r\nSize: 5000, Type: binary\r\r\n"
     "    File   Percent       Packet\r\r\n    Bytes  Done     CPS  Length\r\r\n"
     "\r      212    4%   42400     255 \r     2126   42%  425200     987 \r     5000  100%       0    1363 "
     "\r     5000  100% 1000000       8  [OK]\r\r\nZF A\r\r\n"
     "small.bin => small.bin => /tmp/xo/rx/small.bin\r\r\nSize: 40000, Type: binary\r\r\n"
     "    File   Percent       Packet\r\r\n    Bytes  Done     CPS  Length\r\r\n"
     "\r     3496    8% 1699200    4008 \r    38531   96% 8706200    4008 \r    40000  100% 1000000    1711 "
     "\r    40000  100% 9000000       8  [OK]\r\r\nZB\r\r\n\a\r\r\nClosing 3...OK\r\n",
     {"five.bin", "small.bin"},
     40000, 40000, 9000000, 45000, 2126},
    {"kermit -r, size not told, rate in the percent column",
     true,
     "C-Kermit 10.0 Beta.08, 15 Dec 2022, for Linux+SSL (64-bit)\r\nType ? or HELP for help.\r\nSF\r\r\n"
     "three.bin => three.bin\r\r\nSize: unknown, Type: binary\r\r\n"
     "    File   Percent       Packet\r\r\n    Bytes  Done     CPS  Length\r\r\n"
     "\r        0    0%       0     254 \r      438    0%   87600     254 \r    18778   46%23820171    1031 "
     "\r     3000  100%  600000       7  [OK]\r\r\nZB\r\r\n\a",
     {"three.bin"},
     0, 3000, 600000, 3000, 18778},
};

// Each output is fed once per piece size with the same expectations, so a name or number cut in
// two between pieces must still be read whole. Reader and record are made anew for each round,
// since both gather state.
TEST(ProgramProgress, RealOutputOfLrzszAndKermitFillsTheStatus) {
    for (const Case& c : kCases) {
        for (std::size_t piece : kPieceSizes) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            ProgressRecord record;
            const std::unique_ptr<ProgressReader> reader = ReaderFor(c.kermit, record);
            Feed(*reader, c.output, piece);
            std::vector<std::string> started;
            // A file may be reported more than once in a row, so equal neighbours are folded into
            // one before the names are compared.
            for (const auto& file : record.files)
                if (started.empty() || started.back() != file.name) started.push_back(file.name);
            EXPECT_EQ(started, c.files);
            EXPECT_EQ(reader->Size(), c.size);
            EXPECT_EQ(reader->Bytes(), c.bytes);
            EXPECT_EQ(reader->Cps(), c.cps);
            // Stops the test here when nothing was reported, because back() on an empty vector is
            // undefined.
            ASSERT_FALSE(record.progress.empty());
            EXPECT_EQ(record.progress.back().total_bytes, c.total);
            EXPECT_EQ(record.progress.back().file_size, c.size);
            // A midway of 0 leaves this check out.
            if (c.midway != 0) {
                EXPECT_TRUE(record.SawBytes(c.midway));
            }
        }
    }
}

// The time left is lrzsz's ETA when it prints one, else worked out from the
// rate and what is left.
TEST(ProgramProgress, TimeLeftIsSaidOrWorkedOut) {
    // Both readers report into this one record, so its last entry belongs to whichever was fed
    // last.
    ProgressRecord record;
    LrzszProgress lrzsz(&record);
    Feed(lrzsz, "Sending: big.bin\n\rBytes Sent:   1024/3000000   BPS:557136   ETA 01:05  \r", 0);
    // "ETA 01:05" is minutes and seconds: 60 + 5 = 65.
    EXPECT_EQ(lrzsz.SecondsLeft(), 65);
    KermitProgress kermit(&record);
    Feed(kermit, "a => a\r\r\nSize: 100000, Type: binary\r\r\n\r    10000   10%    1000     254 \r", 0);
    // kermit prints no time left: 100000 - 10000 = 90000 bytes remain, and at 1000 a second that
    // takes 90 seconds.
    EXPECT_EQ(kermit.SecondsLeft(), 90);
    EXPECT_EQ(record.progress.back().seconds_left, 90);
}

// kermit's own error before any file fails the transfer (kermit itself may
// end with status 0, as it does refusing a serial line whose speed it was
// not told); an error once a file is under way is left to kermit's status.
TEST(ProgramProgress, AKermitErrorBeforeAnyFileIsAFailure) {
    // The readers here are given no record, so they must work without one. The failure text is the
    // line without its leading question mark, and the "Closing" line that follows does not replace
    // it.
    KermitProgress refused(nullptr);
    Feed(refused, "\r\r\n?Sorry, you must 'set speed' first\r\r\n\r\r\nClosing 4...OK\r\n", 0);
    EXPECT_EQ(refused.Failure(), "Sorry, you must 'set speed' first");
    KermitProgress underWay(nullptr);
    // The "a => a" line puts a file under way, so the same kind of "?" line no longer counts as a
    // failure.
    Feed(underWay, "a => a\r\r\n?Something odd\r\n\r     3000  100%  600000       7  [OK]\r", 0);
    EXPECT_EQ(underWay.Failure(), "");
    LrzszProgress lrzsz(nullptr);
    // A leading question mark has no such meaning in lrzsz's output, even before a file has
    // started.
    Feed(lrzsz, "?not lrzsz's\n", 0);
    EXPECT_EQ(lrzsz.Failure(), "");
}

}  // namespace
