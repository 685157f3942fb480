// VIOTerm against the model-only ANSI engine: what is drawn on the text-mode
// screen (read back from vio) equals the model, rejected positions go to
// "VIOError.log", the window follows the cursor, and the selection's text is
// what the host's clipboard receives over a real message pipe.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <atomic>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "corelib/pipes.h"
#include "testsupport/temp_dir.h"
#include "shared/term_messages.h"
#include "tterm/vio/tests/vio_fixture.h"

namespace {

using vio_fixture::TestTerm;

// The initializer runs before main, so the environment is in place before the first test opens a
// terminal or a log. GoogleTest takes ownership of the object and deletes it.
const auto* terminalFiles = ::testing::AddGlobalTestEnvironment(new vio_fixture::TerminalFiles);

// Every cell of the window as drawn equals the model cell it shows, once the
// front end has drawn the damage as it does after every read of the pipe.
::testing::AssertionResult ScreenShowsModel(TestTerm& t) {
    // Without this, vio would still hold the cells from before the last operation.
    t.DrawDamage();
    for (unsigned s = 0; s < t.Visible().row; ++s) {
        // Model rows count upward from the bottom and screen rows downward from the top. With 24
        // visible rows and offset 0, screen row 0 shows model row 23; a row offset of 16 in a
        // window of 10 makes it model row 25.
        unsigned r = t.Visible().row - 1 - s + t.RowOffset();
        // Room for one screen row; a test window must not be wider than 256 columns.
        VIOCELL cells[256];
        VioReadCellStr(cells, t.Visible().column, s, 0);
        for (unsigned c = 0; c < t.Visible().column; ++c) {
            Character m = t.CellAt(r, c + t.ColumnOffset());
            if (cells[c].character != m.character || cells[c].attribute != m.attribute)
                return ::testing::AssertionFailure()
                       << "screen row " << s << " column " << c << " shows '" << cells[c].character << "'/"
                       << int(cells[c].attribute) << ", model has '" << m.character << "'/"
                       << int(m.attribute);
        }
    }
    // The drawn cursor has a defined place only while the model's cursor lies inside the window,
    // so its position is compared only then.
    bool cursorInWindow =
        t.Cursor().row >= t.RowOffset() && t.Cursor().row < t.RowOffset() + t.Visible().row &&
        t.Cursor().column >= t.ColumnOffset() && t.Cursor().column < t.ColumnOffset() + t.Visible().column;
    unsigned row, column;
    VioGetCurPos(&row, &column);
    if (cursorInWindow && (row != t.Visible().row - 1 - (t.Cursor().row - t.RowOffset()) ||
                           column != t.Cursor().column - t.ColumnOffset()))
        return ::testing::AssertionFailure() << "cursor drawn at " << row << "," << column;
    return ::testing::AssertionSuccess();
}

// The path is relative: TerminalFiles makes the working directory the state directory as well. A
// log that doesn't exist reads as an empty string.
std::string LastLogLine() {
    std::ifstream log("kaltrix/VIOError.log");
    std::string line, last;
    while (std::getline(log, line)) last = line;
    return last;
}

TEST(VIOTermScreen, StreamAndEveryOperationDrawWhatTheModelHolds) {
    TestTerm t({24, 80}, {24, 80});
    t.ClearScreen();
    // Row 23 is the top line, so the 30 lines fed next run down the screen and off its end, which
    // forces scrolling.
    t.MoveCursor(23, 0);
    EXPECT_TRUE(ScreenShowsModel(t));
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
    t.Feed(lines);
    EXPECT_TRUE(ScreenShowsModel(t)) << "after scrolling";
    t.Feed(
        "\x1b[1;31mred\x1b[0m \x1b[5;10Hmid\x1b[K\x1b[12;40H\x1b[1J\x1b[20;1H\x1b[0J\x1b[3;5H\xc9\xcd\xbb");
    EXPECT_TRUE(ScreenShowsModel(t)) << "after addressing and erasing";
    // The steps run in order on one terminal, so each starts from the screen the earlier ones
    // left; moving or removing one changes what the later ones test. The lambdas capture nothing,
    // as they must to convert to plain function pointers.
    struct Step {
        const char* name;
        void (*run)(TestTerm&);
    } steps[] = {
        {"ScrollUp", [](TestTerm& x) { x.ScrollUp(2); }},
        {"ScrollDown", [](TestTerm& x) { x.ScrollDown(1); }},
        {"region up",
         [](TestTerm& x) {
             // The upper corner comes first and has the larger row number, because rows count from
             // the bottom.
             x.SetRegion({20, 0}, {10, 79});
             x.ScrollRegionUp(1);
         }},
        {"region down", [](TestTerm& x) { x.ScrollRegionDown(1); }},
        {"InsertLine",
         [](TestTerm& x) {
             x.MoveCursor(15, 3);
             x.InsertLine(1);
         }},
        {"EraseCursorLine", [](TestTerm& x) { x.EraseCursorLine(); }},
        {"EraseToCursor", [](TestTerm& x) { x.EraseToCursor(); }},
        {"WriteStringAt",
         [](TestTerm& x) {
             char s[] = "abc";
             // Three characters from column 77 end exactly in the last column, 79.
             x.WriteStringAt(s, 3, 2, 77);
         }},
        {"WriteCharAt", [](TestTerm& x) { x.WriteCharAt('\x01', 0, 79); }},
        {"EraseToEndOfScreen at row 0",
         [](TestTerm& x) {
             // Row 0 is the bottom line, so only the rest of this one line is left to erase.
             x.MoveCursor(0, 40);
             x.EraseToEndOfScreen();
         }},
        {"ColorSwitchScreen", [](TestTerm& x) { x.ColorSwitchScreen(); }},
        {"EScreen", [](TestTerm& x) { x.EScreen(); }},
    };
    for (const Step& step : steps) {
        step.run(t);
        // Compared after each step, so a mismatch names the operation that caused it and not just
        // the final screen.
        EXPECT_TRUE(ScreenShowsModel(t)) << step.name;
    }
    // Reads a cell straight from vio, whose row 23 is the bottom line. Equality with the model
    // alone would also hold if both were blank; the letter proves that EScreen really filled the
    // screen to its last corner.
    VIOCELL cell;
    VioReadCellStr(&cell, 1, 23, 79);
    EXPECT_EQ(cell.character, 'E');
    EXPECT_EQ(cell.attribute, t.CurrentAttribute());
}

TEST(VIOTermScreen, RejectedPositionsAreLoggedAndChangeNothing) {
    TestTerm t({24, 80}, {24, 80});
    t.MoveCursor(5, 7);
    // Valid rows are 0 to 23, so 24 is the first one rejected; the cursor must stay at 5, 7.
    t.MoveCursor(24, 0);
    EXPECT_EQ(LastLogLine(), "Move Cursor Attempt to 24 , 0");
    EXPECT_EQ(t.Cursor().row, 5u);
    EXPECT_EQ(t.Cursor().column, 7u);
    char text[] = "xy";
    // The row is valid and only the column is one too far, so each coordinate has to be checked by
    // itself.
    ScreenSize off{3, 80};
    t.WriteStringAt(text, 2, off);
    EXPECT_EQ(LastLogLine(), "Write String At Attempt to 3 , 80");
    t.WriteCharAt('z', 30, 1);
    EXPECT_EQ(LastLogLine(), "Write At Attempt to 30 , 1");
}

TEST(VIOTermView, WindowFollowsTheCursorAndShiftsStopAtTheEdges) {
    // Window and buffer have the same size, so there is nothing to shift to and both offsets stay
    // 0.
    TestTerm same({24, 80}, {24, 80});
    same.ShiftUp(1);
    same.ShiftRight(1);
    EXPECT_EQ(same.RowOffset(), 0u);
    EXPECT_EQ(same.ColumnOffset(), 0u);

    // A window of 40 columns over a buffer of 100 allows column offsets from 0 to 60.
    TestTerm t({10, 40}, {30, 100});
    t.ShiftRight(5);
    EXPECT_EQ(t.ColumnOffset(), 5u);
    t.SetColumnOffset(57);
    // 57 + 5 would be 62, so the shift is cut to the limit of 60 rather than refused.
    t.ShiftRight(5);
    EXPECT_EQ(t.ColumnOffset(), 60u);
    t.ShiftRight(1);
    EXPECT_EQ(t.ColumnOffset(), 60u);
    // The offsets are unsigned: 60 - 70 has to stop at 0 and not wrap to a huge number.
    t.ShiftLeft(70);
    EXPECT_EQ(t.ColumnOffset(), 0u);
    EXPECT_TRUE(ScreenShowsModel(t));

    // With ten rows visible, the top line is the offset plus 9, so row 25 needs offset 16.
    t.MoveCursor(25, 3);  // above the window: it becomes the top line
    EXPECT_EQ(t.RowOffset(), 16u);
    EXPECT_TRUE(ScreenShowsModel(t));
    // The window now spans rows 16 to 25. Row 4 is among the lowest ten, so the window drops all
    // the way to the bottom of the buffer instead of stopping at offset 4.
    t.MoveCursor(4, 3);  // below the window, under visible rows: offset 0
    EXPECT_EQ(t.RowOffset(), 0u);

    t.MoveCursor(2, 35);
    char text[] = "0123456789";
    // Ten characters from column 35 fill columns 35 to 44, and offset 5 shows columns 5 to 44.
    t.WriteString(text, 10);  // ends at column 44: the window's last column
    EXPECT_EQ(t.ColumnOffset(), 5u);
    EXPECT_TRUE(ScreenShowsModel(t));
}

// The selected cells show their colours complemented and do not blink.
TEST(VIOTermSelection, HighlightInvertsExactlyTheSelectedCells) {
    TestTerm t({24, 80}, {24, 80});
    t.Feed("\x1b[2J\x1b[1;1Habcdef\r\nghijkl");
    // Saved before anything is selected, as highlighting changes the attributes in the model
    // itself.
    Character before[2][80];
    for (unsigned c = 0; c < 80; ++c) before[0][c] = t.CellAt(23, c), before[1][c] = t.CellAt(22, c);
    // The selection starts as a single cell. The call with 1 follows this start, and the calls
    // with 0 follow each move of the end.
    t.Select({23, 2}, {23, 2});
    t.SelectText(nullptr, 1);
    t.SelectionEnd() = {22, 1};
    t.SelectText(nullptr, 0);
    for (unsigned c = 0; c < 80; ++c) {
        // The selection runs in reading order: from column 2 to the end of the upper row, then
        // columns 0 and 1 of the row below.
        bool top = c >= 2, bottom = c <= 1;
        // Flipping with 0x7F changes the seven colour bits and leaves the top bit, the one for
        // blinking, as it was.
        EXPECT_EQ(t.CellAt(23, c).attribute,
                  top ? static_cast<unsigned char>(before[0][c].attribute ^ 0x7F) : before[0][c].attribute)
            << c;
        EXPECT_EQ(t.CellAt(22, c).attribute,
                  bottom ? static_cast<unsigned char>(before[1][c].attribute ^ 0x7F) : before[1][c].attribute)
            << c;
        EXPECT_EQ(t.CellAt(23, c).attribute & 0x80, before[0][c].attribute & 0x80) << "no blink, column " << c;
    }
    // Cells that leave the selection must get their old colours back: the whole lower row, and the
    // upper row beyond column 4.
    t.SelectionEnd() = {23, 4};  // shrink back onto one row
    t.SelectText(nullptr, 0);
    for (unsigned c = 0; c < 80; ++c) {
        // A flipped attribute can't equal its old value, so equality holds exactly for the columns
        // outside 2 to 4.
        EXPECT_EQ(t.CellAt(23, c).attribute == before[0][c].attribute, c < 2 || c > 4) << c;
        EXPECT_EQ(t.CellAt(22, c).attribute, before[1][c].attribute) << c;
    }
    EXPECT_TRUE(ScreenShowsModel(t));
}

// The host's ends of the two pipes in a private pipe directory.
class VIOTermHostPipes : public ::testing::Test {
protected:
    // The host's ends must exist before a terminal can open its own, so they are made here and
    // Connect comes later.
    void SetUp() override {
        ASSERT_TRUE(pipes_.Made());
        message_ = new NamedDuplexMessagePipe(messageName_, 1, NP_ACCESS_DUPLEX, NP_READMODE_MESSAGE, 1024,
                                              1024, 1000);
        data_ = new NamedPipe(dataName_, 1, NP_ACCESS_DUPLEX, 1, 1024, 1024, 1000);
        ASSERT_EQ(message_->rc, 0u);
        ASSERT_EQ(data_->rc, 0u);
    }
    // Runs before the fixture's members are destroyed, so both pipes are gone by the time their
    // directory is removed.
    void TearDown() override {
        delete message_;
        delete data_;
    }
    // Connects the terminal: its data pipe, and its message pipe watched by
    // the event loop (which runs only where a test runs it).
    void Connect(TestTerm& t) {
        // The order matters: the terminal opens its end first, then the host's Connect completes;
        // the message pipe follows the same way through StartServing.
        t.SetDataPipe(new NamedPipe(dataName_, 0, 0x4082, 1, 1024, 1024, 1000));
        ASSERT_EQ(t.DataPipe()->Open(), 0u);
        ASSERT_EQ(data_->Connect(), 0u);
        t.StartServing();
        ASSERT_EQ(message_->Connect(), 0u);
    }
    // A record that did not come reads as all zero.
    PipeMessage Read() {
        // Sized for the longest record, so one read takes a short or a long one.
        char record[PipeMessage::LongSize] = {};
        message_->ReadBuf(record, sizeof record);
        return PipeMessage::Decode(record, sizeof record).value();
    }
    // Without data a short record goes out, otherwise a long one that carries the data.
    void Send(std::uint32_t code, std::uint32_t p1 = 0, std::uint32_t p2 = 0, const std::string& data = "") {
        PipeMessage m = data.empty() ? PipeMessage::Short(code, p1, p2)
                                     : PipeMessage::Long(code, p1, p2, data.data(), data.size());
        std::string record = m.Encode();
        message_->WriteBuf(record.data(), record.size());
    }

    testsupport::PrivatePipeDirectory pipes_{"termvio-test"};
    char messageName_[12] = "CommMsgPipe";
    char dataName_[9] = "CommPipe";
    NamedDuplexMessagePipe* message_ = nullptr;
    NamedPipe* data_ = nullptr;
};

TEST_F(VIOTermHostPipes, QueriesAreAnsweredAndCloseStopsTheTerminal) {
    TestTerm t({24, 80}, {24, 80});
    Connect(t);
    // The terminal's event loop, on a thread of its own here, until TM_CLOSE stops it.
    std::atomic<pid_t> loopThread{0};
    std::thread loop([&t, &loopThread] {
        // Stored before the first event is handled, so once any reply has arrived the thread's id
        // is known to the test.
        loopThread = static_cast<pid_t>(syscall(SYS_gettid));
        while (t.Running()) VioWaitEvents(20);
    });
    // The priority is the loop's, the one thread that draws (class 1, idle: nice 19).
    Send(TM_SET_PRIORITY, 100);
    // Records are handled in the order sent, so the answer to this query shows that the priority
    // before it has been applied; checking it sooner would race with the loop.
    Send(TM_QUERY_SIZE);
    PipeMessage size = Read();
    EXPECT_EQ(size.code, TM_SIZE);
    EXPECT_EQ(size.p1, 24u);
    EXPECT_EQ(size.p2, 80u);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(loopThread.load())), 19);
    Send(TM_QUERY_FRONT_END);
    PipeMessage name = Read();
    EXPECT_EQ(message_->bytesRead, PipeMessage::LongSize);
    EXPECT_EQ(name.code, TM_FRONT_END);
    EXPECT_STREQ(name.data.data(), "VIO TEST");
    Send(TM_QUERY_PID);
    // Terminal and test share one process, so the answer must be the test's own id.
    EXPECT_EQ(Read().p1, static_cast<std::uint32_t>(getpid()));
    Send(TM_CLOSE);
    PipeMessage ack = Read();
    EXPECT_EQ(ack.code, TM_CLOSE_ACK);
    EXPECT_EQ(ack.p1, 0u);  // unused fields are zero
    loop.join();
    EXPECT_FALSE(t.Running());
}

TEST_F(VIOTermHostPipes, CopySendsTheSelectionInPiecesOf900) {
    TestTerm t({24, 80}, {24, 80});
    Connect(t);
    struct Case {
        ScreenSize anchor, end;
        // Several rows each add a line feed, the last one too, while a single row adds none; a NUL
        // ends them all. Two full rows give 2 * 81 + 1 = 163. The third case has 11 full rows
        // (891), then 7 cells, a line feed and the NUL: 900.
        std::uint32_t count;
    } cases[] = {
        {{5, 9}, {5, 9}, 2},       // one cell and the NUL
        {{20, 0}, {19, 79}, 163},  // two full rows, each with its line feed
        {{12, 6}, {23, 0}, 900},   // exactly one piece, given end first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        t.Select(c.anchor, c.end);
        // The copy waits for the host's reply, which this thread has to send, so it needs a thread
        // of its own.
        std::thread copy([&] { t.CopySelectToBuff(); });
        PipeMessage request = Read();
        EXPECT_EQ(request.code, TM_CLIPBOARD);
        EXPECT_EQ(request.p1, CLIPBOARD_COPY);
        EXPECT_EQ(request.p2, c.count);
        Send(TM_CLIPBOARD_REPLY, 1);
        std::uint32_t received = 0;
        while (received < c.count) {
            PipeMessage piece = Read();
            ASSERT_EQ(piece.code, TM_CLIPBOARD_DATA);
            // p1 is the piece's offset in the text and p2 its length, so the pieces must follow on
            // without gap or overlap.
            EXPECT_EQ(piece.p1, received);
            received += piece.p2;
        }
        copy.join();
        EXPECT_EQ(received, c.count);
        // Matters most for the case of exactly 900, where an empty second piece would be an easy
        // mistake.
        EXPECT_EQ(message_->GetCharWaitRead(), 0u) << "nothing after the last piece";
    }
    // A refused copy sends nothing more.
    t.Select({1, 1}, {1, 3});
    std::thread refused([&] { t.CopySelectToBuff(); });
    Read();
    Send(TM_CLIPBOARD_REPLY, 0);
    refused.join();
    // That nothing comes can only be seen by waiting a little before looking.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(message_->GetCharWaitRead(), 0u);
}

TEST_F(VIOTermHostPipes, PasteSendsTheClipboardDownTheDataPipe) {
    TestTerm t({24, 80}, {24, 80});
    Connect(t);
    // 905 characters don't fit into one piece of 900, so the paste has to join two records.
    std::string text(900, 'p');
    text += "tail!";
    std::thread paste([&] { t.ProcessPaste(); });
    PipeMessage request = Read();
    EXPECT_EQ(request.code, TM_CLIPBOARD);
    EXPECT_EQ(request.p1, CLIPBOARD_PASTE);
    Send(TM_CLIPBOARD_REPLY, 1);
    Send(TM_CLIPBOARD_DATA, 0, 900, text.substr(0, 900));
    Send(TM_CLIPBOARD_DATA, 900, 5, text.substr(900));
    paste.join();
    std::string line;
    char buffer[1024];
    // Reads no longer block, so the deadline below can end the loop if part of the text never
    // arrives.
    data_->SetState(NP_NOWAIT);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.size() < text.size() && std::chrono::steady_clock::now() < deadline) {
        if (data_->ReadBuf(buffer, sizeof buffer) == 0)
            line.append(buffer, data_->bytesRead);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(line, text);
}

}  // namespace
