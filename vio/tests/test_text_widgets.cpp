// The menu and the line editor that the text-mode dialogs are made of: the
// editor's keys and pastes, the menu's selection and scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/scan_codes.h"
#include "vio/choice_menu.h"
#include "vio/line_editor.h"

namespace {

// The cast keeps codes from 0x80 up as they are where char is signed. A status of 0 would mean
// that no key came, so the final-character bit is set.
KBDKEYINFO Char(char c) {
    KBDKEYINFO key{};
    key.chChar = static_cast<unsigned char>(c);
    key.fbStatus = KBD_STATUS_FINAL_CHAR;
    return key;
}

// The character stays 0, so only the scan code and the extended bit say which key it is.
KBDKEYINFO Extended(unsigned char scanCode) {
    KBDKEYINFO key{};
    key.chScan = scanCode;
    key.fbStatus = KBD_STATUS_FINAL_CHAR | KBD_STATUS_EXTENDED;
    return key;
}

TEST(LineEditor, EditsAtTheCursorAndSaysWhatEnterEscAndTabMean) {
    LineEditor editor;
    // Left puts the cursor between 'b' and 'd', so the 'c' goes in there and the cursor ends up
    // after it.
    for (char c : std::string("abd")) editor.Key(Char(c));
    editor.Key(Extended(scan::Left));
    editor.Key(Char('c'));
    EXPECT_EQ(editor.Text(), "abcd");
    EXPECT_EQ(editor.BeforeCursor(), "abc");
    // Home and Delete take the 'a' off the front, then End and Backspace take the 'd' off the end,
    // which leaves "bc".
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
    // The field covers columns 4 to 9 of the canvas. Ten digits do not fit in six cells, so the
    // text scrolls and the cursor is reported at column 4 + 6 - 1 = 9, counted on the canvas and
    // not within the field.
    EXPECT_EQ(editor.Draw(canvas, 0, 4, 6, 0x70), 9u) << "the cursor on the field's last cell";
    editor.Key(Extended(scan::Home));
    EXPECT_EQ(editor.Draw(canvas, 0, 4, 6, 0x70), 4u);
}

// A paste into a prompt is UTF-8: a character beyond code page 437 is kept,
// a byte that starts none is the page's character.
TEST(LineEditor, PastedUtf8IsKeptWholeAndStrayBytesAreCells) {
    LineEditor editor;
    // The literal is split because a hex escape takes in every hex digit that follows, and 'b' is
    // one. Each byte arrives as a key of its own, so the editor has to put a character together
    // over several calls.
    for (unsigned char b : std::string("a\xe2\x82\xac\xc3\xa9\xe9"
                                       "b")) {
        KBDKEYINFO key = Char(static_cast<char>(b));
        // This bit makes the bytes count as UTF-8. Without it a byte is a code page 437 key, like
        // the 0x82 in the test above.
        key.fbStatus |= KBD_STATUS_PASTED;
        editor.Key(key);
    }
    // The byte 0xE9 could begin a three-byte character, but 'b' cannot continue one. It becomes
    // the code page's theta, CE 98 in UTF-8, and the 'b' after it is not lost.
    EXPECT_EQ(editor.Text(),
              "a\xe2\x82\xac\xc3\xa9\xce\x98"
              "b");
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
    // End selects index 2 and Up goes back to index 1, the middle name.
    menu.Key(Extended(scan::End));
    menu.Key(Extended(scan::Up));
    EXPECT_EQ(menu.SelectedName(), "Ymodem");
    EXPECT_EQ(menu.Key(Char('x')), ChoiceMenu::Outcome::Choosing);
    EXPECT_EQ(menu.Key(Char('\r')), ChoiceMenu::Outcome::Chosen);
    EXPECT_EQ(menu.Key(Char('\x1b')), ChoiceMenu::Outcome::Cancelled);
    EXPECT_EQ(ChoiceMenu({"a", "b"}, 7).Selected(), 0u) << "a default out of range";
}

TEST(ChoiceMenu, ALongListScrollsWithTheSelectionAndPagesByWhatItShows) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("protocol " + std::to_string(i));
    ChoiceMenu menu(names, 0);
    // The menu is drawn before PgDn because a page is as long as the list last shown. Of the 12
    // rows, 10 hold names, so the selection moves from 0 to 10.
    CellCanvas drawn = menu.Draw("Send files with", "Enter starts", 12, 0x1F, 0x70);
    EXPECT_EQ(drawn.Rows(), 12u);
    menu.Key(Extended(scan::PgDn));
    EXPECT_EQ(menu.Selected(), 10u);
    // A canvas is a picture of the menu when it was drawn, so it is drawn again after each move.
    // Row 10 is the last one with a name, and the list scrolls just far enough to put the
    // selection there.
    drawn = menu.Draw("Send files with", "Enter starts", 12, 0x1F, 0x70);
    EXPECT_NE(drawn.RowCharacters(10).find("protocol 10"), std::string::npos) << "the selection in sight";
    menu.Key(Extended(scan::End));
    drawn = menu.Draw("Send files with", "Enter starts", 12, 0x1F, 0x70);
    EXPECT_NE(drawn.RowCharacters(10).find("protocol 29"), std::string::npos);
}

// A status box that keeps what it was last told to show.
}  // namespace
