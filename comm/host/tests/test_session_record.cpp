// The session record's parts without a session: the choice of format, the
// writers of each format (cast, text, stamped), the capture's file on a full
// device, and the replay's file and line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "host/record/capture.h"
#include "host/record/capture_format.h"
#include "host/record/hex_feed.h"
#include "host/record/cast_writer.h"
#include "host/record/replay_file.h"
#include "host/record/replay_line.h"
#include "host/record/text_writer.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait_for.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ReadFile;

// Splits at each "\n" only: a "\r" stays in its line, and a newline at the very end adds no empty
// line after it. The line counts checked below rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A named format wins over the path, the path's extension comes next, and the fallback applies
// when neither decides. The fallback passed here is Stamped, so a result of Raw or Cast can only
// have come from the name or the extension.
TEST(CaptureFormatChoice, NamedFormatThenExtensionThenDefault) {
    const struct {
        std::optional<CaptureFormat> named;
        const char* path;
        CaptureFormat expected;
    } cases[] = {
        {CaptureFormat::Raw, "board.cast", CaptureFormat::Raw},
        {std::nullopt, "board.cast", CaptureFormat::Cast},
        {std::nullopt, "/logs/board.raw", CaptureFormat::Raw},
        {std::nullopt, "board.log", CaptureFormat::Stamped},
        {std::nullopt, ".cast", CaptureFormat::Stamped},  // a dot file, not an extension
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCaptureFormat(c.named, c.path, CaptureFormat::Stamped), c.expected) << c.path;
    EXPECT_EQ(ParseCaptureFormat("stamped"), CaptureFormat::Stamped);
    EXPECT_FALSE(ParseCaptureFormat("json"));
}

// A UTF-8 line's reads come cut anywhere: whole characters pass, a cut one
// waits for its rest, a malformed byte is U+FFFD.
TEST(CastText, CharactersCutBetweenReadsAndMalformedBytes) {
    // In the first case \xC3 is held after "caf" until \xA9 completes it, then \xE2\x94 is held
    // until \x80 comes. Some literals are written in two halves because a hex escape takes every
    // hex digit after it: "\xFFb" would be one escape, not a byte and a letter.
    const struct {
        std::vector<std::string> reads;
        std::string expected;
    } cases[] = {
        {{"caf\xC3", "\xA9 \xE2\x94", "\x80"}, "caf\xC3\xA9 \xE2\x94\x80"},
        {{"a\xFF" "b"}, "a\xEF\xBF\xBD" "b"},
        {{"\xC3" "x"}, "\xEF\xBF\xBD" "x"},          // a lead byte without its continuation
        {{"\xED\xA0\x80"}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is no character
        {{"end\xE2\x94"}, "end\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut off for good: Rest()
    };
    for (const auto& c : cases) {
        // Each case needs its own decoder, since the bytes of an unfinished character are kept in
        // it from one Take() to the next.
        Utf8Text text;
        std::string out;
        for (const std::string& read : c.reads) out += text.Take(read);
        // Rest() comes after the last read, when no continuation can follow any more. In the last
        // case it turns the held \xE2\x94 into two U+FFFD, one for each byte; without it both
        // would be missing from the output.
        out += text.Rest();
        EXPECT_EQ(out, c.expected);
    }
}

// Runs items through a real writer and file: Setup() picks the format and the screen's size,
// Shown() makes timed output, and Write() returns what the file holds at the end.
class WriterTest : public ::testing::Test {
protected:
    // The file the writer wrote, once it has finished.
    std::string Write(const CaptureSetup& setup, const std::vector<CaptureItem>& items) {
        const std::string path = (dir_ / "capture").string();
        {
            // The writer is made with this file, so it is declared after it and destroyed before
            // it. The block ends both before the path is read back.
            CaptureFile file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), path);
            std::unique_ptr<CaptureWriter> writer = MakeCaptureWriter(setup, file);
            for (const CaptureItem& item : items) writer->Take(item);
            // Some output can only be written now: the text format's last screen may still be
            // changed by any later item, so its lines have to wait for the end.
            writer->Finish();
        }
        return ReadFile(path);
    }
    // The seconds count from start_, the same moment Setup() gives the writer as the capture's
    // start. They are cut to whole milliseconds, so 0.25 becomes 250 ms.
    CaptureItem Shown(std::string bytes, double seconds = 0) {
        return {CaptureItem::Kind::Shown, start_ + std::chrono::milliseconds(static_cast<long>(seconds * 1000)),
                std::move(bytes)};
    }
    CaptureSetup Setup(CaptureFormat format, unsigned rows = 24, unsigned columns = 80) {
        CaptureSetup setup;
        setup.format = format;
        setup.rows = rows;
        setup.columns = columns;
        setup.start = start_;
        return setup;
    }

    testsupport::TempDir dir_{"kaltrix-record"};
    const Clock::time_point start_ = Clock::now();
};

// Covers the header line and the three event codes: "o" for output, "r" for a new size and "m" for
// a marker where a transfer took place.
TEST_F(WriterTest, CastHoldsTheHeaderAndTimedEventsAsJson) {
    CaptureSetup setup = Setup(CaptureFormat::Cast, 25, 80);
    setup.terminalType = "kaltrix-ansibbs";
    const std::string cast =
        Write(setup, {Shown("\x1b[1;31mHi\r\n\"q\"\\", 0.25), Shown("\xB0\xDB\x01", 1.5),
                      {CaptureItem::Kind::Resize, start_ + std::chrono::seconds(2), {}, 30, 100},
                      {CaptureItem::Kind::Transfer, start_ + std::chrono::seconds(3), "ZModem Receive"}});
    std::vector<std::string> lines = Lines(cast);
    // One header and four events. The first event's text itself holds "\r\n", so a newline written
    // as it is, rather than escaped in the JSON, would show up here as a sixth line.
    ASSERT_EQ(lines.size(), 5u) << cast;
    nlohmann::json header = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(header["version"], 2);
    EXPECT_EQ(header["width"], 80);
    EXPECT_EQ(header["height"], 25);
    EXPECT_EQ(header["env"]["TERM"], "kaltrix-ansibbs");
    // The resize item carries 30 rows and then 100 columns, while the event's text puts the width
    // first: "100x30". In the second event \xB0 and \xDB become three UTF-8 bytes each, and the
    // control byte \x01 stays as it is.
    const struct {
        double seconds;
        const char* code;
        const char* text;
    } events[] = {{0.25, "o", "\x1b[1;31mHi\r\n\"q\"\\"},
                  {1.5, "o", "\xE2\x96\x91\xE2\x96\x88\x01"},  // a code page 437 line's upper half as Unicode
                  {2, "r", "100x30"},
                  {3, "m", "file transfer with ZModem Receive: not recorded"}};
    // Event i is on line i + 1, below the header.
    for (std::size_t i = 0; i < std::size(events); ++i) {
        nlohmann::json event = nlohmann::json::parse(lines[i + 1]);
        EXPECT_NEAR(event[0].get<double>(), events[i].seconds, 1e-6);
        EXPECT_EQ(event[1], events[i].code);
        EXPECT_EQ(event[2], events[i].text);
    }
}

// Lines leave the top of a screen of 4 rows as the text scrolls, each as
// text without escape sequences or trailing blanks; the screen's lines down
// to the last written one follow at the end.
TEST_F(WriterTest, TextIsTheLinesAsTheyScrollOffAndTheScreenAtTheEnd) {
    // The newlines after "four", "five" and "six" scroll off "one", "two" and the box characters
    // in turn. The screen then holds "four", "five", "six" and an empty row with the cursor. Two
    // rows up is "five", which "eight" overwrites, so the end adds "four", "eight" and "six", and
    // nothing for the empty last row.
    const std::string text = Write(Setup(CaptureFormat::Text, 4, 20),
                                   {Shown("one\r\n\x1b[32mtwo\x1b[0m   \r\n"), Shown("\xB0\xB1\xB2 \xC9\xCD\xBB\r\nfour\r\nfive\r\n"),
                                    Shown("six\r\n\x1b[2Aeight")});
    EXPECT_EQ(Lines(text), (std::vector<std::string>{"one", "two", "\u2591\u2592\u2593 \u2554\u2550\u2557", "four",
                                                     "eight", "six"}))
        << text;
}

// Each line after the local time it started, never before the line above
// it; a file transfer is a line that says so, after the cursor's line.
TEST_F(WriterTest, StampedLinesCarryTheirStartInOrder) {
    CaptureSetup setup = Setup(CaptureFormat::Stamped, 3, 20);
    // The items carry steady clock times, which have no date or hour. The stamps need this wall
    // clock time for the same moment as setup.start.
    setup.wallStart = std::chrono::system_clock::now();
    const std::string text =
        Write(setup, {Shown("first\r\n", 0.5), Shown("sec", 1.25), Shown("ond\r\nthird\r\nfourth", 2),
                      {CaptureItem::Kind::Transfer, start_ + std::chrono::seconds(3), "Kermit"}, Shown("\r\nfifth", 4)});
    std::vector<std::string> lines = Lines(text);
    // Five lines of output and one for the transfer. The transfer's line ends the unfinished
    // "fourth", and the "\r\n" that comes before "fifth" adds no empty line.
    ASSERT_EQ(lines.size(), 6u) << text;
    const std::regex stamp(R"(\[(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3})\] (.*))");
    std::vector<long> millis;
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, stamp)) << line;
        // The time of day in milliseconds, without the date. A run across midnight still works
        // because the differences are taken modulo a day: from 86399900 to 650 is 750.
        millis.push_back(((std::stol(m[4]) * 60 + std::stol(m[5])) * 60 + std::stol(m[6])) * 1000 + std::stol(m[7]));
        texts.push_back(m[8]);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third", "fourth",
                                               "[file transfer with Kermit: its bytes are not in this capture]",
                                               "fifth"}));
    // "second" started at 1.25 s with its first half, "third" and "fourth" at 2 s.
    auto after = [&](std::size_t i, std::size_t j) { return (millis[j] - millis[i] + 86400000) % 86400000; };
    const long expected[] = {750, 750, 0, 1000, 1000};
    // A stamp earlier than the one above it would come out as a gap of almost a day and fail. The
    // 5 ms leave room for stamps cut to whole milliseconds.
    for (std::size_t i = 0; i + 1 < millis.size(); ++i) EXPECT_NEAR(after(i, i + 1), expected[i], 5) << texts[i + 1];
}

// One question mark stands for a whole character, not for each of its bytes: the three bytes of
// U+2591 become a single "?" in ISO-8859-1, while \xC3\xA9 has a place there as \xE9.
TEST(LocaleText, CharactersTheCharacterSetLacksAreQuestionMarks) {
    LocaleText latin1("ISO-8859-1");
    EXPECT_EQ(latin1.FromUtf8("caf\xC3\xA9 \xE2\x96\x91"), "caf\xE9 ?");
    LocaleText utf8("UTF-8");
    EXPECT_EQ(utf8.FromUtf8("\xE2\x96\x91"), "\xE2\x96\x91");
}

TEST(CaptureFile, AFullDeviceEndsTheFileWithItsReason) {
    // Linux opens /dev/full without complaint and fails each write to it with ENOSPC, so the error
    // appears in writing, not in opening.
    CaptureFile file(open("/dev/full", O_WRONLY | O_CLOEXEC), "/dev/full");
    // Twice what the buffer holds, so the data cannot simply wait there. The later Put() and
    // Flush() meet a file that has failed, and the first reason must still be the one reported.
    file.Put(std::string(CaptureFile::BufferSize * 2, 'x'));
    file.Put("more");
    file.Flush();
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(file.Failure(), "No space left on device");
    EXPECT_EQ(file.Written(), 0u);
}

// A raw capture adds to the file that is there; a cast wants a new one.
TEST(CaptureStart, RawAddsToAFileACastRefusesOne) {
    testsupport::TempDir dir("kaltrix-record");
    const std::string path = (dir / "session").string();
    testsupport::WriteFile(path, "before\n");
    CaptureSetup setup;
    setup.format = CaptureFormat::Raw;
    std::string error;
    std::unique_ptr<Capture> raw = Capture::Start(path, setup, false, error);
    ASSERT_TRUE(raw) << error;
    raw->Received("after\n");
    // A raw capture is fed by Received(), the line's own bytes. What is shown on the screen goes
    // through Shown() and must leave no trace in the file.
    raw->Shown("not in a raw capture", "");
    // The count is of this capture's bytes, the six of "after\n", not of the 13 now in the file.
    EXPECT_EQ(raw->Finish(), 6u);
    EXPECT_EQ(ReadFile(path), "before\nafter\n");
    setup.format = CaptureFormat::Cast;
    // A cast starts with its header line, which would land in the middle if it were added to an
    // existing file.
    EXPECT_FALSE(Capture::Start(path, setup, false, error));
    EXPECT_NE(error.find("it exists"), std::string::npos) << error;
    EXPECT_FALSE(Capture::Start((dir / "missing/x.log").string(), setup, false, error));
}

// The view's records wait while the pipe has no room (the terminal not yet
// there), in order; past the limit bytes are counted, and the count follows
// the records that waited.
TEST(HexFeedTest, RecordsWaitForRoomInOrderThenTheRestIsCounted) {
    bool room = false;
    std::vector<PipeMessage> sent;
    // The return value tells the feed whether the record was taken. On false the feed must keep it
    // and offer it again at a later Flush().
    HexFeed feed([&](const PipeMessage& record) {
        if (room) sent.push_back(record);
        return room;
    });
    // Dropped, since the view is not enabled yet: the first record sent later is "abc".
    feed.Received("before the view");
    feed.Enable(true);
    feed.Received("abc");
    feed.Sent("k");
    // With the four bytes of "abc" and "k" already waiting, this goes past the limit and some of
    // it has to be skipped.
    feed.Received(std::string(HexFeed::PendingLimit, 'x'));
    feed.Flush();
    EXPECT_TRUE(sent.empty());
    room = true;
    feed.Flush();
    // At least "abc", "k" and the count of skipped bytes. How many records the x bytes fill is
    // left open, so the loop below adds up their p1, the number of bytes used in data, and stops
    // before the last record.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].code, TM_HEX_RECEIVED);
    EXPECT_EQ(std::string(sent[0].data.data(), sent[0].p1), "abc");
    EXPECT_EQ(sent[1].code, TM_HEX_SENT);
    EXPECT_EQ(std::string(sent[1].data.data(), sent[1].p1), "k");
    std::size_t shown = 0;
    for (std::size_t i = 2; i + 1 < sent.size(); ++i) shown += sent[i].p1;
    EXPECT_EQ(sent.back().code, TM_HEX_SKIPPED);
    // Each x byte was either delivered or counted as skipped, none lost and none counted twice.
    EXPECT_EQ(shown + sent.back().p1, HexFeed::PendingLimit);
    EXPECT_EQ(sent.back().p2, 0u);
    EXPECT_LT(sent[0].p2, 24u * 3600 * 1000);
}

TEST(ReplayFileTest, ACastsOutputEventsAtTheirTimesWithPausesCapped) {
    testsupport::TempDir dir("kaltrix-replay");
    const std::string path = (dir / "board.cast").string();
    testsupport::WriteFile(path,
                           "{\"version\": 2, \"width\": 80, \"height\": 25, \"idle_time_limit\": 2}\n"
                           "[0.5, \"o\", \"one\"]\n"
                           "[0.7, \"i\", \"typed\"]\n"
                           "not an event\n"
                           "[10.5, \"o\", \"\\u001b[1mtwo\"]\n"
                           "[11, \"o\", 3]\n");
    std::string error;
    std::unique_ptr<ReplayFile> file = ReplayFile::Read(path, error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->IsCast());
    EXPECT_EQ(file->Width(), 80u);
    EXPECT_EQ(file->Height(), 25u);
    // Only "o" events with a string become pieces. The "i" event is left out, yet it still moves
    // the clock: the pause before "two" runs from 0.7 to 10.5, and its 9.8 seconds are capped at
    // 2, which gives 2.7. Counted from "one" it would be 2.5.
    ASSERT_EQ(file->Pieces(), 2u);
    EXPECT_EQ(file->Piece(0).text, "one");
    EXPECT_DOUBLE_EQ(file->Piece(0).seconds, 0.5);
    EXPECT_EQ(file->Piece(1).text, "\x1b[1mtwo");
    EXPECT_DOUBLE_EQ(file->Piece(1).seconds, 0.7 + 2);  // ten seconds of nothing played as two
    // The line that is no JSON and the output event whose text is a number. The typed input is
    // readable and does not count.
    EXPECT_EQ(file->Unreadable(), 2u);
}

TEST(ReplayFileTest, ARawFilePlaysAtAModemsPaceInItsCharacterSet) {
    testsupport::TempDir dir("kaltrix-replay");
    const std::string cp437 = (dir / "art.raw").string(), utf8 = (dir / "text.raw").string();
    testsupport::WriteFile(cp437, std::string(100, '\xDB'));
    testsupport::WriteFile(utf8, "caf\xC3\xA9");
    std::string error;
    std::unique_ptr<ReplayFile> file = ReplayFile::Read(cp437, error);
    ASSERT_TRUE(file) << error;
    EXPECT_FALSE(file->IsCast());
    ASSERT_EQ(file->Pieces(), 2u);
    // The pieces keep the file's own bytes; as UTF-8 each \xDB would have become three.
    EXPECT_EQ(file->Piece(0).text.size() + file->Piece(1).text.size(), 100u);
    // A piece is due once the bytes before it have gone out at RawPace bytes a second.
    EXPECT_NEAR(file->Piece(1).seconds, static_cast<double>(file->Piece(0).text.size()) / ReplayFile::RawPace, 1e-9);
    // \xDB would begin a two-byte UTF-8 character, but another \xDB follows it instead of a
    // continuation byte.
    EXPECT_FALSE(ReplayFile::StartsAsUtf8(cp437));
    EXPECT_TRUE(ReplayFile::StartsAsUtf8(utf8));
    EXPECT_FALSE(ReplayFile::Read((dir / "none").string(), error));
}

// Everything the line would have carried, read from the session's end.
std::string ReadToClose(ReplayLine& line) {
    std::string got;
    char buffer[4096];
    EXPECT_TRUE(testsupport::WaitFor([&] {
        for (;;) {
            ssize_t n = line.Read(buffer, sizeof buffer);
            // Looked for before the test below, which takes every other result without bytes as
            // nothing yet and lets WaitFor() try again. What was read so far stays in got between
            // tries.
            if (n == Line::Closed) return true;
            if (n <= 0) return false;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }));
    return got;
}

std::unique_ptr<ReplayLine> PlayRaw(const testsupport::TempDir& dir, const std::string& bytes, double speed) {
    const std::string path = (dir / "play.raw").string();
    testsupport::WriteFile(path, bytes);
    std::string error;
    std::unique_ptr<ReplayLine> line = ReplayLine::Open(ReplayFile::Read(path, error), speed, error);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(line) << error;
    return line;
}

TEST(ReplayLineTest, AtSpeedZeroTheWholeFileComesOnceBegunThenTheLineCloses) {
    testsupport::TempDir dir("kaltrix-replay");
    const std::string bytes = testsupport::RandomText(100000, 7);
    std::unique_ptr<ReplayLine> line = PlayRaw(dir, bytes, 0);
    char buffer[16];
    EXPECT_EQ(line->Read(buffer, sizeof buffer), Line::WouldBlock);  // not before the terminal is there
    line->Begin();
    EXPECT_EQ(ReadToClose(*line), bytes);
    // Reaching the end of the file closes the line but does not count as being stopped.
    EXPECT_FALSE(line->Stopped());
}

// Space pauses and goes on; q stops; a key's escape sequence is no command.
TEST(ReplayLineTest, TheKeysPauseAndStopThePlayer) {
    testsupport::TempDir dir("kaltrix-replay");
    std::unique_ptr<ReplayLine> line = PlayRaw(dir, std::string(20000, 'x'), 1);  // some 20 seconds
    line->Begin();
    line->Write(" ", 1);
    EXPECT_EQ(line->TakeNotice(), "Replay paused: Space goes on, q stops");
    line->Write(" ", 1);
    EXPECT_EQ(line->TakeNotice(), "Replay goes on: Space pauses, q stops");
    // Ends in the same q that stops the replay when typed alone. The three bytes are one key, as a
    // keypad in application mode sends it, so the player has to skip the whole sequence.
    line->Write("\x1bOq", 3);
    EXPECT_FALSE(line->Stopped());
    line->Write("q", 1);
    EXPECT_TRUE(line->Stopped());
    // Stopping closes the line too, well before the whole file was played; otherwise ReadToClose()
    // would wait in vain.
    EXPECT_LT(ReadToClose(*line).size(), 20000u);
}

}  // namespace
}  // namespace host
