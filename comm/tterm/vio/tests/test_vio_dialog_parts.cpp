// The pieces of the text-mode terminal's dialogs on their own: typed file
// names split and completed against a real directory, what the transfer
// status box shows, and the hex view's rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "tterm/vio/hex_view.h"
#include "tterm/vio/transfer_status_box.h"
#include "tterm/vio/typed_file_names.h"
#include "charset/scan_codes.h"

namespace {

namespace fs = std::filesystem;
using typed_file_names::Complete;
using typed_file_names::Split;

struct SplitCase {
    const char* name;
    const char* typed;
    std::vector<std::string> names;
};

TEST(TypedFileNames, SplitAtBlanksOutsideQuotes) {
    // A quote may open in the middle of a name: in my" "file the blank falls between the quotes,
    // so both halves stay one name. A pair of quotes with nothing between them adds no entry,
    // which is why only x is left in that case.
    const SplitCase cases[] = {
        {"blanks", "  a.txt   b.bin\tc ", {"a.txt", "b.bin", "c"}},
        {"quoted blank", "one \"two words.txt\" three", {"one", "two words.txt", "three"}},
        {"quote inside a name", "my\" \"file", {"my file"}},
        {"unclosed quote runs to the end", "a \"b c ", {"a", "b c "}},
        {"empty quotes are no name", "\"\" x", {"x"}},
        {"nothing", "   ", {}},
    };
    // The case name is printed on a mismatch, since every row fails at this same line.
    for (const SplitCase& c : cases) EXPECT_EQ(Split(c.typed), c.names) << c.name;
}

TEST(TypedFileNames, QuoteIsWhatSplitTakesBack) {
    // Quoting has to survive Split: a name holding a blank or a tab must come back as one element
    // and not as two.
    for (std::string name : {"plain", "with blank", "tab\there"})
        EXPECT_EQ(Split(typed_file_names::Quote(name)), std::vector<std::string>{name});
}

TEST(TypedFileNames, ResolveStartsRelativeNamesInTheDirectoryAndHomeAtTilde) {
    // Building a path from a null pointer is undefined, so the test stops here when HOME is unset.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    // The a/.. pair cancels out although the test creates neither a nor /up/load.
    EXPECT_EQ(typed_file_names::Resolve("a/../b.txt", "/up/load"), "/up/load/b.txt");
    EXPECT_EQ(typed_file_names::Resolve("/etc/x", "/up/load"), "/etc/x");
    EXPECT_EQ(typed_file_names::Resolve("~/x", "/up/load"), (fs::path(home) / "x").string());
}

// Gives each test a fresh directory with a fixed set of names, so the expected completions don't
// depend on what the machine holds.
class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Made());
        // Two names share the start "re", one has a blank, one is hidden and one lies in a
        // subdirectory. The parent has to be created before the file can be written into it.
        for (const char* file : {"report.txt", "readme", "my file.bin", ".hidden", "sub/inner.dat"}) {
            fs::create_directories((dir_ / file).parent_path());
            testsupport::WriteFile(dir_ / file, "x");
        }
        fs::create_directories(dir_ / "space dir");
    }
    typed_file_names::Completion Of(const std::string& typed) { return Complete(typed, dir_.path()); }

    testsupport::TempDir dir_{"vio-completion"};
};

TEST_F(Completion, OneFittingNameCompletesAndOpensTheNext) {
    // Only the last name is completed; the "x " before it is kept as typed. The blank added at the
    // end lets the next name be typed at once.
    EXPECT_EQ(Of("x rep").text, "x report.txt ");
    EXPECT_EQ(Of("su").text, "sub/") << "a directory waits for its names";
    EXPECT_EQ(Of("sub/i").text, "sub/inner.dat ");
    // An absolute start is looked up where it points and stays in the text as the user wrote it.
    EXPECT_EQ(Of(dir_.path().string() + "/rea").text, dir_.path().string() + "/readme ");
}

TEST_F(Completion, NamesWithBlanksAreQuoted) {
    EXPECT_EQ(Of("my").text, "\"my file.bin\" ");
    // A quote the user has already opened is taken over, so the result equals the one for the
    // unquoted start.
    EXPECT_EQ(Of("\"my f").text, "\"my file.bin\" ");
    EXPECT_EQ(Of("spa").text, "\"space dir/") << "the quote stays open inside a directory";
    // Completing "a spa" leaves the quote open after space dir/, so a file name can be typed
    // straight on; Split then lets the unclosed quote run to the end and returns two names.
    EXPECT_EQ(Split(Of("a spa").text + "f.txt"), (std::vector<std::string>{"a", "space dir/f.txt"}));
}

TEST_F(Completion, SeveralFittingNamesExtendToWhatTheyShareAndAreListed) {
    typed_file_names::Completion both = Of("r");
    // "readme" and "report.txt" agree only in their first two letters, so "r" grows to "re" with
    // no closing blank, because the name isn't decided yet.
    EXPECT_EQ(both.text, "re");
    EXPECT_EQ(both.choices, (std::vector<std::string>{"readme", "report.txt"}));
    typed_file_names::Completion all = Of("");
    // The five are readme, report.txt, my file.bin, sub and space dir; inner.dat lies one level
    // down and isn't listed.
    EXPECT_EQ(all.choices.size(), 5u) << "hidden files stay out";
    // Typing the dot is what brings hidden names in.
    EXPECT_EQ(Of(".h").text, ".hidden ");
}

TEST_F(Completion, NothingFittingLeavesTheTextAlone) {
    // Three ways to fail: no such name, a directory that doesn't exist, and a plain file used as a
    // directory.
    for (const char* typed : {"zz", "nosuchdir/a", "report.txt/x"}) {
        typed_file_names::Completion c = Of(typed);
        EXPECT_EQ(c.text, typed);
        EXPECT_TRUE(c.choices.empty());
    }
}

class StatusBox : public ::testing::Test {
protected:
    // Joins the rows with line feeds so that a test can search the whole box at once; with no box
    // shown the result is empty.
    std::string Shown() const {
        std::string all;
        for (unsigned r = 0; shown_ && r < shown_->Rows(); ++r) all += shown_->RowCharacters(r) + "\n";
        return all;
    }
    // A copy, because the canvas handed to the callback lives only for the length of the call.
    // Declared ahead of box_, it also outlives the box whose callback writes to it.
    std::optional<CellCanvas> shown_;
    TransferStatusBox box_{[this](const CellCanvas* canvas) {
        if (canvas)
            shown_ = *canvas;
        else
            shown_.reset();
    }};
};

TEST_F(StatusBox, ShowsTheFieldsWhileItRunsAndTheOutcomeUntilAKey) {
    transfer_records::TransferStatusRecord status;
    status.protocol = "ZModem Receive";
    status.file = "big.bin";
    status.fileSize = 2000;
    // 500 of 2000 bytes gives the 25% looked for below, and 3725 seconds are 1 hour, 2 minutes and
    // 5 seconds.
    status.bytesDone = 500;
    status.cps = 12345;
    status.secondsLeft = 3725;
    status.errors = 2;
    status.message = "Starting big.bin";
    box_.Update(status);
    std::string shown = Shown();
    for (const char* text : {"ZModem Receive", "big.bin", "2000 bytes", "500 bytes", " 25%", "12345 CPS",
                             "1:02:05", "Errors     2", "Starting big.bin", "Esc aborts"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    EXPECT_TRUE(box_.Running());
    EXPECT_FALSE(box_.CloseAtKey()) << "a running box stays";

    // The time is passed in by the caller, so the test can move the clock forward without
    // sleeping.
    auto now = TransferStatusBox::Clock::now();
    box_.End(true, "[ZModem Receive: completed; big.bin : 2000 bytes in 1 sec.]", now);
    shown = Shown();
    EXPECT_NE(shown.find("completed; big.bin"), std::string::npos) << shown;
    EXPECT_NE(shown.find("a key closes"), std::string::npos) << shown;
    EXPECT_FALSE(box_.CloseIfDue(now + std::chrono::seconds(1)));
    EXPECT_TRUE(box_.CloseAtKey());
    EXPECT_FALSE(shown_.has_value());
    EXPECT_FALSE(box_.CloseAtKey()) << "closed already";
}

// The far end names the file: its control characters are shown, never
// passed to the user's terminal as sequences.
TEST_F(StatusBox, ControlCharactersOfAFileNameShowAsCharacters) {
    transfer_records::TransferStatusRecord status;
    // Three control characters are in this name, two escapes and a bell, and each must turn into
    // one question mark while the printable rest stays.
    status.file = "\x1b]0;owned\x07\x1b[2Jname";
    box_.Update(status);
    EXPECT_NE(Shown().find("?]0;owned??[2Jname"), std::string::npos) << Shown();
    EXPECT_EQ(Shown().find('\x1b'), std::string::npos);
}

TEST_F(StatusBox, ARefusalWithoutStatusShowsItsLineAndGoesAfterAWhile) {
    auto now = TransferStatusBox::Clock::now();
    box_.End(false, "No such protocol: Kermit", now);
    EXPECT_NE(Shown().find("No such protocol: Kermit"), std::string::npos) << Shown();
    EXPECT_FALSE(box_.Running());
    // The closing time itself already counts as due, since CloseIfDue refuses only times before
    // it.
    EXPECT_TRUE(box_.CloseIfDue(now + TransferStatusBox::kEndShown));
    EXPECT_FALSE(shown_.has_value());
}

TEST(TimeLeftText, MinutesAndHours) {
    EXPECT_EQ(TimeLeftText(-1), "unknown");
    EXPECT_EQ(TimeLeftText(0), "0:00");
    EXPECT_EQ(TimeLeftText(65), "1:05");
    // 7389 seconds are 2 hours (7200), 3 minutes (180) and 9 seconds.
    EXPECT_EQ(TimeLeftText(7389), "2:03:09");
}

// Rows of 16 a direction, each with its own offset; a change of direction
// starts a row; a time stamp before bytes after a pause over 100 ms (across
// midnight too); what the host left out as a row that says so.
TEST(HexViewRows, SixteenADirectionWithOffsetsStampsAtPauses) {
    HexView view;
    const std::uint32_t late = 24u * 3600 * 1000 - 50;  // 23:59:59.950
    // These are 22 bytes: 16 fill the first row and 6 go to a second at offset 0x10. The next
    // received bytes therefore start at 22, or 0x16, although sent bytes come in between.
    view.Add(HexView::Direction::Received, "Hello, world!\r\n\x1b[1mAB\xff", late);
    view.Add(HexView::Direction::Sent, "q", late + 20);
    view.Add(HexView::Direction::Sent, "w", 30);  // 80 ms later, past midnight
    // 170 ms after the byte before it, which is over the limit, so a stamp row precedes these
    // bytes.
    view.Add(HexView::Direction::Received, "ok", 200);
    view.Skipped(1000, 2);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < view.Rows(); ++i) rows.push_back(view.RowText(i));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "-- 23:59:59.950 --",
                        "00000000  48 65 6c 6c 6f 2c 20 77  6f 72 6c 64 21 0d 0a 1b  |Hello, world!...|",
                        "00000010  5b 31 6d 41 42 ff                                 |[1mAB.|",
                        "00000000  71 77                                             |qw|",
                        "-- 00:00:00.200 --",
                        "00000016  6f 6b                                             |ok|",
                        "-- not shown, too many at once: 1000 bytes received, 2 bytes sent --",
                    }));
    CellCanvas drawn = view.Draw(4, 80, "C-] x");
    EXPECT_NE(drawn.RowCharacters(0).find("C-] x: back to the screen"), std::string::npos);
    // Seven rows don't fit into a canvas of four, so the view must drop the oldest and keep the
    // last one on the bottom line.
    EXPECT_EQ(drawn.RowCharacters(3).substr(0, 20), "-- not shown, too ma") << "the newest rows at the bottom";
}

}  // namespace
