// The REXX control with real scripts (Regina): one record per running
// script, "~Stop Prog" halting one, the control's end halting all, scripts
// started by dropping their files, the session windows and the input
// dialog.
#include "script_control.h"

#include "offscreen_app.h"
#include "testsupport/wait_for.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace winlib;
using rexx::ContRexxSession;
using rexx::RexxSessionBase;
using rexx::testing::ScriptControl;
using testsupport::NowMs;
using testsupport::WriteFile;
using winlib::testing::RunUntil;
using winlib::testing::TestApplication;

// Says it runs, then naps until halted, and says so.
std::string Napper(const std::string& name) {
    // SIGNAL ON HALT turns a halt into a jump to the halt label, so the script leaves its endless
    // loop and ends with exit 0 instead of an error.
    return "signal on halt\nsay 'started " + name + "'\ndo forever\n  call nap 20\nend\nhalt:\nsay 'halted " +
           name + "'\nexit 0\n";
}

// Asks the list control itself by message, so the result is what the window holds at this moment.
// A null window gives no lines. Items are read through a 256-byte buffer, so lines a test looks
// for should be shorter than that.
std::vector<std::string> Lines(ListWin* window) {
    std::vector<std::string> lines;
    if (window == nullptr) return lines;
    HWND list = window->client->control;
    for (MRESULT i = 0, n = SendMsg(list, LM_QUERYITEMCOUNT); i < n; ++i) {
        char text[256] = {};
        SendMsg(list, LM_QUERYITEMTEXT, MakeParam(static_cast<int>(i), sizeof text), ParamFromPointer(text));
        lines.emplace_back(text);
    }
    return lines;
}

// Compares whole lines, trailing blanks included: "then " does not match "then".
bool Holds(ListWin* window, const std::string& line) {
    std::vector<std::string> lines = Lines(window);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Answers what opens modally while the test waits: `answer` is asked every
// 20 ms with the modal widget, or null.
class ModalAnswerer {
public:
    // The timer also fires inside the event loop a modal dialog runs, so a dialog gets its answer
    // even while the test's own call is blocked in it. Whatever the function captures by reference
    // must be declared before the answerer.
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer_(QApplication::activeModalWidget()); });
        timer_.start(20);
    }

private:
    std::function<void(QWidget*)> answer_;
    // Declared after answer_ and so destroyed before it: no tick can reach a function that is
    // already gone.
    QTimer timer_;
};

// Gives each test its own macro directory and a control that reads scripts from it. The helpers
// look at the container's records and the session windows from the test's thread; waiting is left
// to RunUntil in the tests, which repeats them.
class RexxControl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(macros.Made()); }

    void Script(const std::string& name, const std::string& text) { WriteFile(macros / name, text); }

    // Walks the container from its first record to the next until it answers null, in item order.
    // The pointers are the container's own records and must not be used after a script has ended
    // and its record has gone.
    std::vector<ContRexxSession*> Records() {
        std::vector<ContRexxSession*> records;
        HWND container = control->Container();
        auto* record = PointerFromParam<ContRexxSession>(
            SendMsg(container, CM_QUERYRECORD, 0, MakeParam(CMA_FIRST_FLAG, CMA_ITEMORDER)));
        for (; record != nullptr; record = PointerFromParam<ContRexxSession>(
                                      SendMsg(container, CM_QUERYRECORD, ParamFromPointer(&record->core),
                                              MakeParam(CMA_NEXT, CMA_ITEMORDER))))
            records.push_back(record);
        return records;
    }
    std::vector<std::string> Files() {
        std::vector<std::string> files;
        for (ContRexxSession* record : Records()) files.emplace_back(record->file);
        return files;
    }
    // Null when no record has that name, so a caller that uses the result at once relies on the
    // script still having its record.
    ContRexxSession* RecordOf(const std::string& file) {
        for (ContRexxSession* record : Records())
            if (file == record->file) return record;
        return nullptr;
    }
    // True once each script's output window holds its line, such as "started a.rex" for the word
    // "started" and the name "a.rex". A script whose record has gone counts as false, so this
    // suits only scripts that keep running.
    bool AllSay(const std::vector<std::string>& names, const std::string& word) {
        for (const std::string& name : names) {
            ContRexxSession* record = RecordOf(name);
            if (record == nullptr || !Holds(record->session->output_window, word + " " + name)) return false;
        }
        return true;
    }

    // The comma expression has the application made before any other member. Members are destroyed
    // in reverse order, so the control halts its scripts first, while the macro directory and the
    // application are still there.
    bool application_ = (TestApplication(), true);
    testsupport::TempDir macros{"kaltrix-rexx"};
    std::unique_ptr<ScriptControl> control = std::make_unique<ScriptControl>(macros.path().string());
};

// Follows one halt from the menu command to the record's removal, and checks that the two
// neighbouring scripts are left alone.
TEST_F(RexxControl, ThreeScriptsRunAtOnceAndStopProgHaltsOneWhoseRecordGoesWhenItHasEnded) {
    std::vector<std::string> names{"a.rex", "b.rex", "c.rex"};
    for (const std::string& name : names) Script(name, Napper(name));
    for (const std::string& name : names) control->StartProgramFile(name.c_str(), 0, nullptr);
    // Checked without waiting: a record exists as soon as StartProgramFile returns, whereas the
    // script's first output has to be waited for.
    EXPECT_EQ(Files(), names);
    ASSERT_TRUE(RunUntil([&] { return AllSay(names, "started"); }));
    EXPECT_STREQ(RecordOf("b.rex")->state, "Active");
    EXPECT_EQ(control->sessions.size(), 3u);

    // The pop-up menu over b's record, then its "~Stop Prog".
    ContRexxSession* b = RecordOf("b.rex");
    // Taken from the record now, so that the halt can be checked on the session itself after the
    // command.
    RexxSessionBase* session = b->session;
    control->DoPopup(b, 1);
    EXPECT_EQ(control->popup_record, b);
    EXPECT_TRUE(b->core.flRecordAttr & CRA_SOURCE);
    // The query answers with the MIA_DISABLED bit, so false means the item can be chosen. Over a
    // record, stopping is offered and the view choice is not.
    EXPECT_FALSE(SendMsg(control->popup_menu, MM_QUERYITEMATTR, MakeParam(RXC_STOP_PROG, 1), MIA_DISABLED));
    EXPECT_TRUE(SendMsg(control->popup_menu, MM_QUERYITEMATTR, MakeParam(RXC_VIEW, 1), MIA_DISABLED));
    // Sent rather than posted, so the command has been handled when the call returns and the
    // session's halted flag can be read at once.
    SendMsg(control->ControlWindow(), WM_COMMAND, MakeParam(RXC_STOP_PROG, 0), MakeParam(CMDSRC_MENU, 0));
    EXPECT_TRUE(session->halted);
    EXPECT_EQ(RecordOf("b.rex"), b) << "the record stays until the script has ended";
    EXPECT_FALSE(b->core.flRecordAttr & CRA_SOURCE);

    // The record goes only after the script has run its halt label and ended, which happens on
    // another thread, hence the wait.
    ASSERT_TRUE(RunUntil([&] { return Files().size() == 2; }));
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.rex", "c.rex"}));
    EXPECT_EQ(control->ended->load(), 1);
    EXPECT_TRUE(AllSay({"a.rex", "c.rex"}, "started"));
    // The halt was b's alone: a.rex still has its record, and its window has no "halted a.rex"
    // line.
    EXPECT_FALSE(AllSay({"a.rex"}, "halted"));
}

// Each script is in a different state when the halt arrives, because each state needs its own way
// out; one that is missed would keep the destructor waiting.
TEST_F(RexxControl, DestroyingTheControlHaltsEveryRunningScriptWithinTwoSeconds) {
    // One naps, one computes, one waits for a halt it never catches.
    Script("nap.rex", Napper("nap.rex"));
    // Never calls nap, so the event that nap waits on cannot end it: the halt has to reach the
    // script while it computes.
    Script("busy.rex", "say 'started busy.rex'\ni = 0\ndo forever\n  i = i + 1\nend\n");
    // Has no SIGNAL ON HALT, so the halt ends it as an error, and its nap of a full second has to
    // be cut short.
    Script("plain.rex", "say 'started plain.rex'\ndo forever\n  call nap 1000\nend\n");
    std::vector<std::string> names{"nap.rex", "busy.rex", "plain.rex"};
    for (const std::string& name : names) control->StartProgramFile(name.c_str(), 0, nullptr);
    ASSERT_TRUE(RunUntil([&] { return AllSay(names, "started"); }));
    // And one that waits in the input dialog.
    Script("ask.rex", "parse pull line\n");
    control->StartProgramFile("ask.rex", 0, nullptr);
    // Waits until the dialog is really on show, so that the shutdown meets a script blocked in its
    // input and not one still starting.
    ASSERT_TRUE(RunUntil([&] {
        HWND dialog = RecordOf("ask.rex")->session->input_dialog.load();
        return dialog != 0 && IsWindowVisible(dialog);
    }));

    // A notice box would hold the shutdown: the halts' trace lines are no news.
    std::shared_ptr<std::atomic<int>> ended = control->ended;
    std::int64_t start = NowMs();
    // No ModalAnswerer is set up in this test, so a box opened during the shutdown would have
    // nobody to close it.
    control.reset();
    std::int64_t took = NowMs() - start;
    RecordProperty("shutdown_ms", std::to_string(took));
    EXPECT_LT(took, testsupport::kHangBound.count());
    // Read through the copied pointer, since the control is gone. Four stands for nap, busy, plain
    // and ask: each reached RxThreadEnd before the destructor returned.
    EXPECT_EQ(ended->load(), 4);
}

TEST_F(RexxControl, ADroppedScriptFileStartsByItsBareNameFromTheMacroDirectoryElseByItsPath) {
    testsupport::TempDir elsewhere{"kaltrix-rexx-other"};
    std::string there = (elsewhere / "there.rex").string();
    Script("here.rex", Napper("here.rex"));
    // The script's text carries the full path because its record is named by the path, and AllSay
    // looks for "started " followed by the record's name.
    WriteFile(there, Napper(there));
    auto* details = WindowWidget(control->Container())->findChild<QTreeView*>();
    ASSERT_NE(details, nullptr);
    // Shown before the drop point is worked out, since that point depends on the viewport's
    // height.
    control->window->Show();
    QWidget* viewport = details->viewport();
    QPoint background(5, viewport->height() - 5);

    // Data without file URLs has to be refused on entering, before any drop can happen.
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(background, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    // One file from the macro directory and one from elsewhere in a single drop, so both naming
    // rules are tested and the order of the records shows the order of the starts.
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString((macros / "here.rex").string())),
                   QUrl::fromLocalFile(QString::fromStdString((elsewhere / "there.rex").string()))});
    QDragEnterEvent enter(background, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(background), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // No wait is needed: both records are made while the drop event is handled. The first is named
    // "here.rex", the second by its whole path.
    EXPECT_EQ(Files(), (std::vector<std::string>{"here.rex", there}));
    EXPECT_TRUE(RunUntil([&] { return AllSay({"here.rex", there}, "started"); }));
}

// Covers the output window's life while its script runs: hidden at first, shown on request, hidden
// again by closing, but not destroyed.
TEST_F(RexxControl, EnterOnARecordOpensItsOutputWindowAndMarksItInUseUntilClosed) {
    Script("long.rex", Napper("long.rex"));
    control->StartProgramFile("long.rex", 0, nullptr);
    ASSERT_TRUE(RunUntil([&] { return AllSay({"long.rex"}, "started"); }));
    ContRexxSession* record = RecordOf("long.rex");
    ListWin* output = record->session->output_window;
    // The window already holds the "started" line, so output is collected while it is hidden.
    EXPECT_FALSE(IsWindowVisible(output->Window()));
    EXPECT_EQ(QueryWindowText(output->Window()), "Output long.rex");
    EXPECT_EQ(QueryWindowText(record->session->error_window->Window()), "Error/Trace Output long.rex");

    auto* details = WindowWidget(control->Container())->findChild<QTreeView*>();
    // Emits the signal the view gives for Enter on an item, so the test needs neither keyboard
    // focus nor a real key press. Row 0 is the only record.
    emit details->activated(details->model()->index(0, 0));
    ASSERT_TRUE(RunUntil([&] { return IsWindowVisible(output->Window()); }));
    EXPECT_TRUE(record->core.flRecordAttr & CRA_INUSE);
    // Shown again, it is still one window.
    SendMsg(control->ControlWindow(), WM_COMMAND, MakeParam(RXC_SHOW_STDOUT, 0), MakeParam(CMDSRC_MENU, 0));

    SendMsg(output->Window(), WM_CLOSE);
    EXPECT_FALSE(IsWindowVisible(output->Window()));
    // The window is hidden at once, but the record's mark may follow later, so only the mark is
    // waited for.
    ASSERT_TRUE(RunUntil([&] { return !(record->core.flRecordAttr & CRA_INUSE); }));
    EXPECT_TRUE(IsWindow(output->Window()));
}

// Clicks the menu entry that holds the submenu, not an item inside it, and expects the submenu's
// default item to be carried out.
TEST_F(RexxControl, ClickingDisplayWindowItselfShowsTheOutputWindow) {
    Script("shown.rex", Napper("shown.rex"));
    control->StartProgramFile("shown.rex", 0, nullptr);
    ContRexxSession* record = RecordOf("shown.rex");
    control->window->Show();
    control->DoPopup(record, 1);
    QMenu* menu = nullptr;
    // The assignment inside the condition is intended: it keeps the menu for the steps below, and
    // stays null until the active pop-up is a QMenu.
    ASSERT_TRUE(RunUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    QAction* display = nullptr;
    // Looks for a part of the text because a menu text may contain a mnemonic mark, and asks for a
    // submenu so that a plain item with a similar text is not taken.
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr && action->text().contains("Display")) display = action;
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->menu()->defaultAction(), nullptr);
    EXPECT_TRUE(display->menu()->defaultAction()->text().contains("Out"));

    // actionGeometry is in the menu's own coordinates, which are the ones mouseClick expects for
    // that widget.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(display).center());
    ListWin* output = record->session->output_window;
    EXPECT_TRUE(RunUntil([&] { return IsWindowVisible(output->Window()); }));
    EXPECT_TRUE(record->core.flRecordAttr & CRA_INUSE);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
}

TEST_F(RexxControl, PullAsksInTheInputDialogWithTheOutputWindowShownMeanwhile) {
    // It stays, so its windows can be looked at.
    Script("ask.rex", "say 'Your name?'\nparse pull line\nsay 'got' line\nparse pull line\nsay 'then' line\n"
                      "call nap 60000\n");
    // This and the next three variables are declared before the answerer, which refers to them on
    // every tick until it is destroyed.
    HWND output = 0;
    std::vector<bool> shownDuringDialog;
    std::vector<std::string> prompts;
    int answered = 0;
    ModalAnswerer answer([&](QWidget*) {
        // Ticks also come before the session exists and between the two dialogs; those must leave
        // the lists below untouched.
        if (control->sessions.empty()) return;
        RexxSessionBase* session = control->sessions.front();
        HWND dialog = session->input_dialog.load();
        if (dialog == 0 || !IsWindowVisible(dialog)) return;
        output = session->output_window->Window();
        // The test expects two entries, one for each PULL, so a dialog must be answered on the
        // same tick that finds it visible.
        shownDuringDialog.push_back(IsWindowVisible(output));
        EXPECT_EQ(QueryWindowText(dialog), "Rexx Input");
        prompts.push_back(QueryWindowText(WindowFromId(dialog, RXC_INPUT_TEXT)));
        // The first dialog gets text and OK, a later one is closed. Each way must release the
        // waiting script, the second with an empty line.
        if (answered++ == 0) {
            SetWindowText(WindowFromId(dialog, RXC_INPUT_FIELD), "hello there");
            SendMsg(WindowFromId(dialog, RXC_INPUT_OK), BM_CLICK);
        } else {
            SendMsg(dialog, WM_CLOSE);  // cancelled: an empty line
        }
    });
    control->StartProgramFile("ask.rex", 0, nullptr);
    RexxSessionBase* session = control->sessions.front();
    // With an empty answer, SAY joins 'then' and nothing with one blank, so the line to wait for
    // is "then " with the blank. It comes after both dialogs, so everything recorded is complete
    // here.
    ASSERT_TRUE(RunUntil([&] { return Holds(session->output_window, "then "); }));
    EXPECT_TRUE(Holds(session->output_window, "got hello there"));
    EXPECT_EQ(shownDuringDialog, (std::vector<bool>{true, true}));
    // Each prompt is the last line said before the PULL, so the second one already contains the
    // first answer. PARSE PULL keeps its lower case.
    EXPECT_EQ(prompts, (std::vector<std::string>{"Your name?", "got hello there"})) << "the script's question";
    EXPECT_FALSE(IsWindowVisible(output)) << "hidden again, as it was";
}

TEST_F(RexxControl, TraceOutputStaysOpenAfterANormalEndAndAnUnknownFunctionRunsNoProgram) {
    // An executable of the function's name would leave a mark if run.
    testsupport::TempDir bin{"kaltrix-rexx-bin"};
    std::filesystem::path mark = bin / "ran";
    WriteFile(bin / "kxmark", "#!/bin/sh\ntouch " + mark.string() + "\n");
    // Without the execute permission the program could not run in any case, and the missing mark
    // would prove nothing.
    std::filesystem::permissions(bin / "kxmark", std::filesystem::perms::owner_all);
    // The directory goes in front of the existing search path, so a search for kxmark would find
    // this executable first.
    std::string path = bin.path().string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    // kxmark is not registered as a function, so the second line raises the error and 'after' is
    // not reached.
    Script("bad.rex", "say 'before'\nx = kxmark()\nsay 'after'\n");

    std::vector<std::string> notices;
    // Accepts a box as well as recording it, so an unexpected notice shows up as a failed check
    // instead of a test that hangs.
    ModalAnswerer answer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            notices.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            box->accept();
        }
    });
    control->StartProgramFile("bad.rex", 0, nullptr);
    // Kept while the session exists, to prove later that the kept trace is this same window and
    // not a new one with the same text.
    ListWin* errors = control->sessions.front()->error_window;
    ASSERT_TRUE(RunUntil([&] { return control->sessions.empty(); }));
    EXPECT_TRUE(notices.empty()) << "no notice box over the trace";
    ASSERT_EQ(control->kept_traces.size(), 1u) << "the trace window stays after the session";
    EXPECT_EQ(control->kept_traces.front().get(), errors);
    EXPECT_TRUE(IsWindowVisible(errors->Window()));
    const std::vector<std::string> trace = Lines(errors);
    // Looks only for the error number, so the wording around it may differ.
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                            [](const std::string& line) { return line.find("43") != std::string::npos; }))
        << "Regina's error 43, routine not found, is there to read";
    EXPECT_FALSE(testsupport::Exists(mark));
}

TEST_F(RexxControl, RunScriptStartsTheFileChosenInTheFileDialog) {
    // The long nap keeps the session alive after its line, so the final check can still read its
    // output window.
    Script("chosen.rex", "say 'chosen ran'\ncall nap 60000\n");
    std::string startedIn, complaint;
    ModalAnswerer answer([&](QWidget* modal) {
        // A message box is noted and accepted, so that a refused file name ends in a readable
        // complaint and not in a wait.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            complaint = box->text().toStdString();
            box->accept();
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return;
        // Read before the dialog is accepted, while it still shows the directory it opened in.
        startedIn = dialog->directory().absolutePath().toStdString();
        // Typed into the dialog's name field, as a user does, and OK.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(QStringLiteral("chosen.rex"));
            // Called by name because QFileDialog declares accept as protected.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    // The file dialog runs inside this call, which returns only after the answerer has closed it;
    // the checks below therefore need no wait for the dialog.
    SendMsg(control->ControlWindow(), WM_COMMAND, MakeParam(RXC_RUN_SCRIPT, 0), MakeParam(CMDSRC_MENU, 0));
    EXPECT_EQ(complaint, "");
    // The canonical path is used because the temporary directory may be reached through a symbolic
    // link.
    EXPECT_EQ(startedIn, std::filesystem::canonical(macros.path()).string()) << "the dialog opens in the macro directory";
    ASSERT_EQ(control->sessions.size(), 1u);
    EXPECT_TRUE(RunUntil([&] { return Holds(control->sessions.front()->output_window, "chosen ran"); }));
}

// Goes through the menu twice, first with no cursored record and then with two selected ones, and
// checks which items and which source marks each case gives.
TEST_F(RexxControl, TheKeyboardMenuSpeaksForTheCursoredRecordOrTheWholeContainer) {
    for (std::string name : {"p.rex", "q.rex"}) {
        Script(name, Napper(name));
        control->StartProgramFile(name.c_str(), 0, nullptr);
    }
    auto disabled = [&](unsigned short id) {
        return SendMsg(control->popup_menu, MM_QUERYITEMATTR, MakeParam(id, 1), MIA_DISABLED) != 0;
    };
    HWND client = control->ControlWindow();
    auto* details = WindowWidget(control->Container())->findChild<QTreeView*>();

    // No cursored record: the menu is the container's.
    SendMsg(client, WM_CONTEXTMENU, 0, MakeParam(0, 1));
    EXPECT_EQ(control->popup_record, nullptr);
    // The reverse of the menu over a record: the view can be changed, but there is no script to
    // stop and no window to display.
    EXPECT_FALSE(disabled(RXC_VIEW));
    EXPECT_TRUE(disabled(RXC_STOP_PROG));
    EXPECT_TRUE(disabled(RXC_DISPLAY_WINDOW));
    SendMsg(client, WM_COMMAND, MakeParam(RXC_VIEW_ICON, 0), MakeParam(CMDSRC_MENU, 0));
    // The first member gives the structure's size. The same structure serves both queries, and the
    // attributes are compared whole, so a flag left over from the other view would be noticed.
    ContainerInfo info{sizeof info, 0};
    SendMsg(control->Container(), CM_QUERYCNRINFO, ParamFromPointer(&info), sizeof info);
    EXPECT_EQ(info.flWindowAttr, CV_NAME | CV_FLOW);
    // Back to the details view, whose rows are used below to place the cursor.
    SendMsg(client, WM_COMMAND, MakeParam(RXC_VIEW_DETAILS, 0), MakeParam(CMDSRC_MENU, 0));
    SendMsg(control->Container(), CM_QUERYCNRINFO, ParamFromPointer(&info), sizeof info);
    EXPECT_EQ(info.flWindowAttr, CV_DETAIL | CA_DETAILSVIEWTITLES);

    // Select all: the menu over a selected record marks every selected one;
    // its end clears the marks.
    SendMsg(client, WM_COMMAND, MakeParam(RXC_SELECT_ALL, 0), MakeParam(CMDSRC_MENU, 0));
    std::vector<ContRexxSession*> records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (ContRexxSession* record : records) EXPECT_TRUE(record->core.flRecordAttr & CRA_SELECTED);
    // NoUpdate moves the cursor and leaves the selection alone; otherwise the menu might not find
    // both records selected. Row 1 is records[1], q.rex.
    details->selectionModel()->setCurrentIndex(details->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    SendMsg(client, WM_CONTEXTMENU, 0, MakeParam(0, 1));
    EXPECT_EQ(control->popup_record, records[1]) << "the cursored record";
    EXPECT_TRUE(disabled(RXC_VIEW));
    EXPECT_FALSE(disabled(RXC_STOP_PROG));
    // The menu was asked for over one record, but a command from it concerns the whole selection,
    // so both are marked.
    for (ContRexxSession* record : records) EXPECT_TRUE(record->core.flRecordAttr & CRA_SOURCE);
    // The menu's end is sent by hand, so the marks are checked without a real pop-up having to
    // close.
    SendMsg(client, WM_MENUEND, MakeParam(RXC_POPUP_MENU, 0), control->popup_menu);
    for (ContRexxSession* record : records) EXPECT_FALSE(record->core.flRecordAttr & CRA_SOURCE);
    SendMsg(client, WM_COMMAND, MakeParam(RXC_DESELECT_ALL, 0), MakeParam(CMDSRC_MENU, 0));
    for (ContRexxSession* record : records) EXPECT_FALSE(record->core.flRecordAttr & CRA_SELECTED);

    // Closing the control window hides it; it stays for the next time.
    control->window->Show();
    SendMsg(control->window->Window(), WM_CLOSE);
    // Hidden but still a valid window: closing must not destroy it, since the control goes on
    // using it.
    EXPECT_FALSE(IsWindowVisible(control->window->Window()));
    EXPECT_TRUE(IsWindow(control->window->Window()));
}

// A macro from the program's macro space, with the start waiting for its
// end: the window thread keeps serving the script meanwhile.
class MacroControl : public ScriptControl {
public:
    using ScriptControl::ScriptControl;
    // No value means that the macro does not exist, which is different from a macro with an empty
    // source.
    std::optional<std::string> MacroSource(const char* name) override {
        if (std::string(name) != "greet") return std::nullopt;
        return std::string("do i = 1 to 3\n  say 'hello' i\nend\n");
    }
};

// Runs one macro that exists and one that does not through the same waiting start, with the counts
// showing that both calls come back only after the thread's end has been reported.
TEST_F(RexxControl, AWaitingStartOfAMacroReturnsOnceItHasEndedAndAMissingOneIsReported) {
    // Replaces the fixture's control before it has started any script; the new one is made first,
    // then the old one is destroyed.
    control = std::make_unique<MacroControl>(macros.path().string());
    control->StartMacro("greet", 1, nullptr);
    // Read without RunUntil on purpose: the 1 passed above asks the start to wait, so the count
    // must be right immediately.
    EXPECT_EQ(*control->ended, 1) << "ended before the start returned";
    EXPECT_EQ(control->Said(), (std::vector<std::string>{"hello 1", "hello 2", "hello 3"}));
    control->StartMacro("absent", 1, nullptr);
    // The count goes from 1 to 2 although no script text ran: a missing macro also passes through
    // RxThreadEnd.
    EXPECT_EQ(*control->ended, 2);
    // The missing macro's session goes as the start returns; its trace
    // window stays open, to be read.
    ASSERT_EQ(control->kept_traces.size(), 1u);
    EXPECT_TRUE(IsWindowVisible(control->kept_traces.front()->Window()));
    // The whole list is compared, so the message must be the only line in the trace window.
    EXPECT_EQ(Lines(control->kept_traces.front().get()),
              (std::vector<std::string>{"there is no macro absent in the macro space"}));
}

}  // namespace
