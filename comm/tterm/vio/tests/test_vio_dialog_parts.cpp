// The pieces of the text-mode terminal's dialogs on their own: typed file
// names split and completed against a real directory, the line editor's
// keys, the protocol menu's selection, and what the transfer status box shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "tterm/vio/choice_menu.h"
#include "tterm/vio/line_editor.h"
#include "tterm/vio/transfer_status_box.h"
#include "tterm/vio/typed_file_names.h"
#include "charset/scan_codes.h"

namespace {

namespace fs = std::filesystem;
using typed_file_names::Complete;
using typed_file_names::Split;

KBDKEYINFO Char(char c) {
    KBDKEYINFO key{};
    key.chChar = static_cast<unsigned char>(c);
    key.fbStatus = KBD_STATUS_FINAL_CHAR;
    return key;
}

KBDKEYINFO Extended(unsigned char scanCode) {
    KBDKEYINFO key{};
    key.chScan = scanCode;
    key.fbStatus = KBD_STATUS_FINAL_CHAR | KBD_STATUS_EXTENDED;
    return key;
}

struct SplitCase {
    const char* name;
    const char* typed;
    std::vector<std::string> names;
};

TEST(TypedFileNames, SplitAtBlanksOutsideQuotes) {
    const SplitCase cases[] = {
        {"blanks", "  a.txt   b.bin\tc ", {"a.txt", "b.bin", "c"}},
        {"quoted blank", "one \"two words.txt\" three", {"one", "two words.txt", "three"}},
        {"quote inside a name", "my\" \"file", {"my file"}},
        {"unclosed quote runs to the end", "a \"b c ", {"a", "b c "}},
        {"empty quotes are no name", "\"\" x", {"x"}},
        {"nothing", "   ", {}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(Split(c.typed), c.names) << c.name;
}

TEST(TypedFileNames, QuoteIsWhatSplitTakesBack) {
    for (std::string name : {"plain", "with blank", "tab\there"})
        EXPECT_EQ(Split(typed_file_names::Quote(name)), std::vector<std::string>{name});
}

TEST(TypedFileNames, ResolveStartsRelativeNamesInTheDirectoryAndHomeAtTilde) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(typed_file_names::Resolve("a/../b.txt", "/up/load"), "/up/load/b.txt");
    EXPECT_EQ(typed_file_names::Resolve("/etc/x", "/up/load"), "/etc/x");
    EXPECT_EQ(typed_file_names::Resolve("~/x", "/up/load"), (fs::path(home) / "x").string());
}

class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Made());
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
    EXPECT_EQ(Of("x rep").text, "x report.txt ");
    EXPECT_EQ(Of("su").text, "sub/") << "a directory waits for its names";
    EXPECT_EQ(Of("sub/i").text, "sub/inner.dat ");
    EXPECT_EQ(Of(dir_.path().string() + "/rea").text, dir_.path().string() + "/readme ");
}

TEST_F(Completion, NamesWithBlanksAreQuoted) {
    EXPECT_EQ(Of("my").text, "\"my file.bin\" ");
    EXPECT_EQ(Of("\"my f").text, "\"my file.bin\" ");
    EXPECT_EQ(Of("spa").text, "\"space dir/") << "the quote stays open inside a directory";
    EXPECT_EQ(Split(Of("a spa").text + "f.txt"), (std::vector<std::string>{"a", "space dir/f.txt"}));
}

TEST_F(Completion, SeveralFittingNamesExtendToWhatTheyShareAndAreListed) {
    typed_file_names::Completion both = Of("r");
    EXPECT_EQ(both.text, "re");
    EXPECT_EQ(both.choices, (std::vector<std::string>{"readme", "report.txt"}));
    typed_file_names::Completion all = Of("");
    EXPECT_EQ(all.choices.size(), 5u) << "hidden files stay out";
    EXPECT_EQ(Of(".h").text, ".hidden ");
}

TEST_F(Completion, NothingFittingLeavesTheTextAlone) {
    for (const char* typed : {"zz", "nosuchdir/a", "report.txt/x"}) {
        typed_file_names::Completion c = Of(typed);
        EXPECT_EQ(c.text, typed);
        EXPECT_TRUE(c.choices.empty());
    }
}

TEST(LineEditor, EditsAtTheCursorAndSaysWhatEnterEscAndTabMean) {
    LineEditor editor;
    for (char c : std::string("abd")) editor.Key(Char(c));
    editor.Key(Extended(scan::Left));
    editor.Key(Char('c'));
    EXPECT_EQ(editor.Text(), "abcd");
    EXPECT_EQ(editor.BeforeCursor(), "abc");
    editor.Key(Extended(scan::Home));
    editor.Key(Extended(scan::Delete));
    editor.Key(Extended(scan::End));
    editor.Key(Char('\x08'));
    EXPECT_EQ(editor.Text(), "bc");
    KBDKEYINFO ctrl = Char('\x01');
    ctrl.fsState = KBD_CTRL;
    editor.Key(ctrl);
    EXPECT_EQ(editor.Text(), "bc") << "control keys type nothing";
    EXPECT_EQ(editor.Key(Char('\t')), LineEditor::Outcome::CompletionAsked);
    EXPECT_EQ(editor.Key(Char('\r')), LineEditor::Outcome::Entered);
    EXPECT_EQ(editor.Key(Char('\x1b')), LineEditor::Outcome::Cancelled);
}

TEST(LineEditor, CodePage437KeysBecomeUtf8AndALongLineScrollsWithTheCursor) {
    LineEditor editor;
    editor.Key(Char(static_cast<char>(0x82)));  // é
    EXPECT_EQ(editor.Text(), "\xc3\xa9");
    editor.ReplaceBeforeCursor("0123456789");
    CellCanvas canvas(1, 20, 0x70);
    EXPECT_EQ(editor.Draw(canvas, 0, 4, 6, 0x70), 9u) << "the cursor on the field's last cell";
    editor.Key(Extended(scan::Home));
    EXPECT_EQ(editor.Draw(canvas, 0, 4, 6, 0x70), 4u);
}

// A paste into a prompt is UTF-8: a character beyond code page 437 is kept,
// a byte that starts none is the page's character.
TEST(LineEditor, PastedUtf8IsKeptWholeAndStrayBytesAreCells) {
    LineEditor editor;
    for (unsigned char b : std::string("a\xe2\x82\xac\xc3\xa9\xe9" "b")) {
        KBDKEYINFO key = Char(static_cast<char>(b));
        key.fbStatus |= KBD_STATUS_PASTED;
        editor.Key(key);
    }
    EXPECT_EQ(editor.Text(), "a\xe2\x82\xac\xc3\xa9\xce\x98" "b");
}

TEST(ChoiceMenu, StartsOnTheDefaultAndMovesWithinTheList) {
    ChoiceMenu menu({"Xmodem", "Ymodem", "Zmodem"}, 2);
    EXPECT_EQ(menu.Selected(), 2u);
    menu.Key(Extended(scan::Down));
    EXPECT_EQ(menu.Selected(), 2u) << "no wrap at the end";
    menu.Key(Extended(scan::Home));
    EXPECT_EQ(menu.SelectedName(), "Xmodem");
    menu.Key(Extended(scan::Up));
    EXPECT_EQ(menu.Selected(), 0u);
    menu.Key(Extended(scan::End));
    menu.Key(Extended(scan::Up));
    EXPECT_EQ(menu.SelectedName(), "Ymodem");
    EXPECT_EQ(menu.Key(Char('x')), ChoiceMenu::Outcome::Choosing);
    EXPECT_EQ(menu.Key(Char('\r')), ChoiceMenu::Outcome::Chosen);
    EXPECT_EQ(menu.Key(Char('\x1b')), ChoiceMenu::Outcome::Cancelled);
    EXPECT_EQ(ChoiceMenu({"a", "b"}, 7).Selected(), 0u) << "a default out of range";
}

// The characters of one row of a canvas.
std::string RowText(const CellCanvas& canvas, unsigned row) {
    VIOOVERLAY overlay = canvas.Overlay(VioPlace::Centre);
    std::string text;
    for (unsigned c = 0; c < overlay.columns; ++c) text += overlay.cells[row * overlay.columns + c].character;
    return text;
}

TEST(ChoiceMenu, ALongListScrollsWithTheSelectionAndPagesByWhatItShows) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("protocol " + std::to_string(i));
    ChoiceMenu menu(names, 0);
    CellCanvas drawn = menu.Draw("Send files with", "Enter starts", 12, 0x1F, 0x70);
    EXPECT_EQ(drawn.Rows(), 12u);
    menu.Key(Extended(scan::PgDn));
    EXPECT_EQ(menu.Selected(), 10u);
    drawn = menu.Draw("Send files with", "Enter starts", 12, 0x1F, 0x70);
    EXPECT_NE(RowText(drawn, 10).find("protocol 10"), std::string::npos) << "the selection in sight";
    menu.Key(Extended(scan::End));
    drawn = menu.Draw("Send files with", "Enter starts", 12, 0x1F, 0x70);
    EXPECT_NE(RowText(drawn, 10).find("protocol 29"), std::string::npos);
}

// A status box that keeps what it was last told to show.
class StatusBox : public ::testing::Test {
protected:
    std::string Shown() const {
        std::string all;
        for (unsigned r = 0; shown_ && r < shown_->Rows(); ++r) all += RowText(*shown_, r) + "\n";
        return all;
    }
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
    EXPECT_TRUE(box_.CloseIfDue(now + TransferStatusBox::kEndShown));
    EXPECT_FALSE(shown_.has_value());
}

TEST(TimeLeftText, MinutesAndHours) {
    EXPECT_EQ(TimeLeftText(-1), "unknown");
    EXPECT_EQ(TimeLeftText(0), "0:00");
    EXPECT_EQ(TimeLeftText(65), "1:05");
    EXPECT_EQ(TimeLeftText(7389), "2:03:09");
}

}  // namespace
