// Output of an outside program that a far end shaped, or that is garbage:
// a sender's file name is shown without its directory or control
// characters and cannot pass itself off as progress; numbers out of range,
// overlong lines and bytes that are no known line change nothing.
#include <gtest/gtest.h>

#include <random>

#include "progress_record.h"

namespace {

using namespace xfer_external;

TEST(ProgramProgressHostile, ASendersNameShowsCleanAndPassesForNothingElse) {
    // What real rz printed for a file whose name holds CR, LF and ESC [2J.
    const std::string rz =
        "Receiving: ev\rBytes received:  9 BPS:1 ETA 00:01\nil\x1b[2J.bin\n"
        "\rBytes received:       3/      3   BPS:27235                 \r\n\r\nTransfer complete\n";
    for (std::size_t piece : kPieceSizes) {
        ProgressRecord record;
        LrzszProgress reader(&record);
        Feed(reader, rz, piece);
        ASSERT_EQ(record.files.size(), 2u);  // named, then sized
        EXPECT_EQ(record.files[0].name, "evBytes received:  9 BPS:1 ETA 00:01");
        EXPECT_FALSE(record.SawBytes(9));
        EXPECT_EQ(reader.Bytes(), 3u);
        EXPECT_EQ(reader.Size(), 3u);
    }
    struct {
        const char* output;
        const char* shown;
    } names[] = {
        {"Receiving: ../../etc/passwd\n", "passwd"},
        {"Receiving: /abs/dir/\x07x\x7f y \n", "x y"},
        {"Receiving: dir/\n", ""},
        {"x => ../../.bashrc\r\r\n", ".bashrc"},
        {"?odd => ?odd\r\r\n", "?odd"},  // a name, not kermit's error
    };
    for (const auto& n : names) {
        ProgressRecord record;
        LrzszProgress lrzsz(&record);
        KermitProgress kermit(&record);
        Feed(lrzsz, n.output, 0);
        Feed(kermit, n.output, 0);
        EXPECT_EQ(record.files.empty() ? "" : record.files.back().name, n.shown) << n.output;
        EXPECT_EQ(kermit.Failure(), "") << n.output;
    }
}

TEST(ProgramProgressHostile, MalformedLinesChangeNothing) {
    struct {
        bool kermit;
        std::string output;
    } cases[] = {
        {false, "\rBytes Sent:   1024/3000000   BPS:557136\r"},  // before any file
        {false, "Sending: a\n\rBytes Sent:1234567890123456789012/5 BPS:1\r"},
        {false, "Sending: a\n\rBytes Sent:12/ BPS:1\r\rBytes Sent:12/5 BPS:\r\rBytes Sent:x\r"},
        {false, "Sending: a\n\rYmodem sectors/kbytes sent: 99999999999999/ 0k\r"},
        {false, "Sending: a\n\r" + std::string(5000, '7') + "\r"},
        {true, "a => a\r\nSize: -5, Type: binary\r\n\r 10 999% 1 1 \r\r 10 10% 1 1 junk\r"},
        {true, "a => a\r\nSize: 123456789012345678901234, Type: binary\r\n"},
        {true, " => \r\n=> b\r\n"},
    };
    for (const auto& c : cases) {
        ProgressRecord record;
        const std::unique_ptr<ProgressReader> reader = ReaderFor(c.kermit, record);
        Feed(*reader, c.output, 0);
        EXPECT_TRUE(record.progress.empty()) << c.output;
        EXPECT_EQ(reader->Size(), 0u) << c.output;
    }
}

TEST(ProgramProgressHostile, OverlongLinesAreDroppedAndWhatFollowsIsRead) {
    ProgressRecord record;
    LrzszProgress reader(&record);
    Feed(reader, "Sending: " + std::string(3 * ProgressReader::kLongestLine, 'n') + "\nSending: b\n", 1);
    ASSERT_EQ(record.files.size(), 1u);
    EXPECT_EQ(record.files[0].name, "b");
}

TEST(ProgramProgressHostile, HugeFiguresAreClampedForTheBoxAndBytesNeverPassTheSize) {
    ProgressRecord record;
    LrzszProgress reader(&record);
    Feed(reader, "Receiving: big\n\rBytes received: 5000000000/6000000000 BPS:1 ETA 00:01\r", 0);
    EXPECT_EQ(reader.Bytes(), 5000000000u);
    EXPECT_EQ(record.progress.back().file_bytes, 0xFFFFFFFFu);
    EXPECT_EQ(record.progress.back().file_size, 0xFFFFFFFFu);
    Feed(reader, "\rBytes received: 7000000000/6000000000 BPS:1\r", 0);
    EXPECT_EQ(reader.Bytes(), 6000000000u);
}

TEST(ProgramProgressHostile, RandomBytesDoNotBreakTheReaders) {
    std::mt19937 random(7);
    std::string noise(1 << 16, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    ProgressRecord record;
    LrzszProgress lrzsz(&record);
    KermitProgress kermit(&record);
    Feed(lrzsz, noise, 13);
    Feed(kermit, noise, 13);
    // Still reading: a real line after the noise is taken.
    Feed(lrzsz, "\nSending: after\n", 0);
    EXPECT_EQ(lrzsz.File(), "after");
}

}  // namespace
