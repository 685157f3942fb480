// The windowed terminal's dialing directory offscreen: the list shows each
// entry's name, address and last call; an entry's form hands the host the
// name it had and what was typed, stays open with the host's reason while a
// save is refused and closes once it is done.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "offscreen_app.h"
#include "tterm/pm/phonebook_dialog.h"
#include "window/window.h"

namespace {

using phonebook_records::EntryRecord;

// Two entries in the form the host sends: a name, the address text for the list and the stored
// values. Console has no LastCall, so it covers an entry that was never called. The list is built
// anew for each caller.
PhonebookList List() {
    return {{{"Board",
              "bbs.example.org:23 (telnet)",
              {{"Line", "telnet"},
               {"Address", "bbs.example.org:23"},
               {"LastCall", "2026-12-01 10:00"},
               {"Calls", "3"},
               {"LastResult", "connected"}}},
             {"Console",
              "/dev/ttyUSB0 9600",
              {{"Line", "serial"}, {"Address", "/dev/ttyUSB0"}, {"Speed", "9600"}}}},
            "/home/u/.config/kaltrix/phonebook.ini",
            {}};
}

// Runs `step` on the loop once `ready` says so.
void Once(std::function<bool()> ready, std::function<void()> step) {
    // Made on the heap because Once returns before the timer fires; it deletes itself after the
    // step.
    auto* timer = new QTimer;
    // The two functions are copied into the timer's slot. What they capture by reference must live
    // until the step has run.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (!ready()) return;
        // Stopped before the step, because a step that runs an event loop of its own would
        // otherwise let the timer start it a second time.
        timer->stop();
        timer->deleteLater();
        step();
    });
    timer->start(20);
}

// Finds a window by its exact title among the visible ones, so a form that has closed counts as
// absent; nullptr tells a waiting Once to keep polling.
QWidget* Shown(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title) return window;
    return nullptr;
}

// The text must match in full, including any mnemonic mark; nullptr if the dialog has no such
// button.
QPushButton* Button(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The form's message label is known only by how its text starts. Without such a label the result
// is an empty string.
QString Message(QWidget* form) {
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->text().startsWith("Not saved") || label->text().startsWith("Saving")) return label->text();
    return {};
}

TEST(PMPhonebook, TheListShowsNameAddressAndLastCall) {
    // Qt needs its application object before the first widget is made.
    winlib::testing::TestApplication();
    // The host's functions stay empty, since this test only fills the dialog and reads it back.
    PhonebookDialog dialog(0, nullptr, {});
    ASSERT_TRUE(dialog.Made());
    dialog.Fill(List());
    // The third column is put together from LastCall, Calls and LastResult: 2026-12-01 10:00, 3
    // and connected become one text. An entry without a last call shows "never".
    EXPECT_EQ(dialog.Rows(),
              (std::vector<std::vector<std::string>>{
                  {"Board", "bbs.example.org:23 (telnet)", "2026-12-01 10:00 (3 calls): connected"},
                  {"Console", "/dev/ttyUSB0 9600", "never"}}));
}

TEST(PMPhonebook, AFormStaysOpenWithTheHostsReasonUntilTheSaveIsDone) {
    winlib::testing::TestApplication();
    std::vector<std::pair<std::string, EntryRecord>> saves;
    PhonebookDialog* shown = nullptr;
    // Of the host's three functions only the save is given. It notes the old name and the entry
    // and returns true, which means the save has begun; the outcome comes later through Answer.
    PhonebookDialog dialog(0, nullptr,
                           {{}, {}, [&](const std::string& oldName, const EntryRecord& entry, std::string&) {
                                saves.emplace_back(oldName, entry);
                                return true;
                            }});
    shown = &dialog;
    dialog.Fill(List());
    QString refused;
    bool openWhenRefused = false, closedWhenDone = false;
    // F4 edits the selected entry, the first; the address is changed and OK
    // pressed twice, but one save waits for its answer.
    Once([] { return Shown("Dialing Directory") != nullptr; },
         [] { QTest::keyClick(Shown("Dialing Directory"), Qt::Key_F4); });
    // Every step is set up before Run, which does not return until the dialog closes; the steps
    // then fire inside its loop as their windows appear.
    Once([] { return Shown("Directory Entry Board") != nullptr; },
         [&] {
             QWidget* form = Shown("Directory Entry Board");
             QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
             ASSERT_GE(fields.size(), 3);
             // The fields are found by position, so this index depends on the order of the line
             // edits in the form.
             fields[2]->setText("bbs.example.org:2323");  // after the name and the line
             Button(form, "OK")->click();
             Button(form, "OK")->click();
             // The form pointer is captured by value because it is local to this step, which ends
             // before the next one runs; the rest belongs to the test and outlives Run.
             Once([&] { return !saves.empty(); },
                  [&, form] {
                      // A false answer is the host's refusal: its text must show in the form, and
                      // the form must accept OK again.
                      shown->Answer(TM_SAVE_PHONEBOOK_ENTRY, false,
                                    "Not saved: option --tcp wants HOST:PORT");
                      refused = Message(form);
                      openWhenRefused = form->isVisible();
                      // Typed again, and saved.
                      Button(form, "OK")->click();
                      // The count reaches 2 through this third press of OK, as the doubled press
                      // before added one save only.
                      Once([&] { return saves.size() == 2; },
                           [&, form] {
                               // The answer that the save is done must close the form; visibility
                               // is read right after it, with no event loop in between.
                               shown->Answer(TM_SAVE_PHONEBOOK_ENTRY, true, "Board saved");
                               closedWhenDone = !form->isVisible();
                               // Closing the list ends Run, so the checks below are reached.
                               Button(Shown("Dialing Directory"), "Close")->click();
                           });
                  });
         });
    dialog.Run();
    // Stops here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(saves.size(), 2u) << "one save at a time: the second OK waited for the first answer";
    // The old name is passed apart from the record, so the host can find the entry even when the
    // form renames it.
    EXPECT_EQ(saves[0].first, "Board");
    EXPECT_EQ(saves[0].second.name, "Board");
    EXPECT_EQ(saves[0].second.Value("Line"), "telnet");
    EXPECT_EQ(saves[0].second.Value("Address"), "bbs.example.org:2323");
    // The entry had a LastCall when the form opened; a value the record lacks reads as an empty
    // string.
    EXPECT_EQ(saves[0].second.Value("LastCall"), "") << "what the suite keeps is not the form's";
    EXPECT_EQ(refused, "Not saved: option --tcp wants HOST:PORT");
    EXPECT_TRUE(openWhenRefused) << "what was typed stays to be mended";
    EXPECT_TRUE(closedWhenDone);
}

}  // namespace
