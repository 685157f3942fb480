// The dialing directory beyond its text-mode screen: a script's CommDial
// calls an entry as a call of its own and learns how it went; --term none
// without a script only opens the line; a windowed terminal's directory is
// served through the message pipe (the list, a save checked as a typed
// command line is, a delete, a call that runs as a kaltrix of its own). Each
// call is counted in phonebook.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "comm_run.h"
#include "script_run.h"
#include "session_steps.h"
#include "shared/phonebook_records.h"
#include "testsupport/files.h"
#include "testsupport/loopback_listener.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait_for.h"
#include "tterm/host_link/phonebook_list.h"

namespace fs = std::filesystem;

namespace {

// A port nothing listens on: one the kernel gave and took back.
std::string RefusedAddress() {
    // The listener closes when the function returns, so the address is copied out of it first.
    Listener closed;
    const std::string address = closed.Address();
    return address;
}

// A user's settings and state places with this phonebook.ini, private as the
// trust rule wants them.
class DirectoryPlaces {
public:
    // The modes are set with chmod after the directories are made, because those that
    // create_directories gives depend on the umask.
    explicit DirectoryPlaces(const fs::path& root) : root_(root) {
        fs::create_directories(root_ / "config/kaltrix");
        fs::create_directories(root_ / "state");
        for (const char* dir : {"config", "config/kaltrix", "state"}) chmod((root_ / dir).c_str(), 0700);
    }
    // The mode is set again after each write, since a newly made file gets its mode from the
    // umask.
    void Write(const std::string& text) const {
        testsupport::WriteFile(Phonebook(), text);
        chmod(Phonebook().c_str(), 0600);
    }
    fs::path Phonebook() const { return root_ / "config/kaltrix/phonebook.ini"; }
    std::string Text() const { return testsupport::ReadFile(Phonebook()); }
    // Points kaltrix at these directories instead of those of the user who runs the tests.
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                "XDG_STATE_HOME=" + (root_ / "state").string()};
    }

private:
    fs::path root_;
};

// The value of `key` in the section `entry` of an INI text.
std::string ValueIn(const std::string& text, const std::string& entry, const std::string& key) {
    // The brackets and the newline make the whole name match: looking for Board does not stop at
    // [The Board].
    std::size_t section = text.find("[" + entry + "]\n");
    if (section == std::string::npos) return "";
    // For the last section this is npos, which is larger than any position, so the test against
    // end below still holds.
    std::size_t end = text.find("\n[", section + 1);
    // The newline in front ties the key to the start of a line. A key found only in a later
    // section lies past end and counts as missing.
    std::size_t at = text.find("\n" + key + "=", section);
    if (at == std::string::npos || at > end) return "";
    // Skips the newline, the key and the equals sign. In "[Board]\nCalls=2\n" the match is at 7,
    // and 7 + 5 + 2 = 14 is where the 2 stands.
    at += key.size() + 2;
    return text.substr(at, text.find('\n', at) - at);
}

// The same command runs against a listening port and a closed one. It has to end by itself both
// times, and the exit code tells the two apart.
TEST(DirectoryCalls, TermNoneWithoutAScriptOnlyOpensTheLine) {
    testsupport::TempDir root("term-none");
    DirectoryPlaces places(root.path());
    Listener board;
    const std::string refused = RefusedAddress();
    struct Case {
        const char* what;
        std::string address;
        int code;
        const char* says;
    } cases[] = {{"a board that answers", board.Address(), 0, ""},
                 {"a refused connection", refused, 1, "Connection refused"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RunOptions options;
        options.captureError = true;
        options.environment = places.Environment();
        testsupport::ProgramResult r = testsupport::RunProgram(
            {testsupport::Bin("kaltrix"), "--term", "none", "--tcp", c.address}, options);
        ASSERT_TRUE(r.finished) << "it ends by itself once the line is open";
        EXPECT_EQ(r.ExitCode(), c.code) << r.err;
        // An empty text is found in any string, so for the board that answers it is the exit code
        // that decides.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The kernel completes connections to a listening socket before they are accepted, so the call
    // could succeed and end before this line takes it.
    EXPECT_TRUE(board.Accept()) << "the board was called";
}

TEST(DirectoryCalls, CommDialCallsAnEntryAndReturnsHowItWent) {
    testsupport::TempDir root("commdial");
    DirectoryPlaces places(root.path());
    Listener board;
    // The login script would create this file, so its absence at the end shows that the script did
    // not run.
    const fs::path loginRan = root / "login-ran";
    testsupport::WriteFile(root / "login.rex", "call lineout '" + loginRan.string() + "', 'ran'\nexit 0\n");
    chmod((root / "login.rex").c_str(), 0600);
    // One entry that answers, one that is refused and one whose kind of line does not exist, which
    // gives CommDial each sort of result.
    places.Write("[Board]\nLine=tcp\nAddress=" + board.Address() +
                 "\nScript=" + (root / "login.rex").string() +
                 "\nTerminal=pmvtterm\n"
                 "[Refused]\nLine=tcp\nAddress=" +
                 RefusedAddress() +
                 "\n"
                 "[Pigeon]\nLine=carrier-pigeon\nAddress=x\n");
    // Each result is printed behind a label of its own, so the checks can look for it anywhere in
    // the output. Boa is the beginning of one entry's name only and has to reach Board.
    const char* script =
        "say 'Board:' CommDial('Board')\n"
        "say 'Refused:' CommDial('Refused')\n"
        "say 'Pigeon:' CommDial('Pigeon')\n"
        "say 'None:' CommDial('Nowhere')\n"
        "say 'Prefix:' CommDial('Boa')\n"
        "exit 0\n";
    // The script's own line runs to /bin/cat; the calls it makes go out beside that line.
    ScriptResult r = RunScript({script, {}, {"/bin/cat"}, {}, places.Environment()});
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Board: connected\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Refused: failed cannot connect to 127.0.0.1:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Connection refused\n"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find(
            "Pigeon: failed [Pigeon] Line wants tcp, telnet, serial, modem or program, not carrier-pigeon"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("None: failed no entry \"Nowhere\" in " + places.Phonebook().string()),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Prefix: connected\n"), std::string::npos) << r.out;
    // Two connections were made to the board; taking one is enough to show that it was called.
    EXPECT_TRUE(board.Accept());
    EXPECT_FALSE(fs::exists(loginRan)) << "the call runs without the entry's login script";
    // Each call is counted as the directory counts its own.
    const std::string book = places.Text();
    // Two calls, one by the full name and one by the prefix Boa.
    EXPECT_EQ(ValueIn(book, "Board", "Calls"), "2") << book;
    EXPECT_EQ(ValueIn(book, "Board", "LastResult"), "connected") << book;
    EXPECT_EQ(ValueIn(book, "Refused", "Calls"), "1") << book;
    EXPECT_NE(ValueIn(book, "Refused", "LastResult").find("Connection refused"), std::string::npos) << book;
    // ValueIn gives an empty string for a key that is missing, so this says that no count was
    // written.
    EXPECT_EQ(ValueIn(book, "Pigeon", "Calls"), "") << "an entry that cannot be called is not";
}

// Calling without a name raises a REXX error, which ends the script with a code other than 0 and
// its message on standard error.
TEST(DirectoryCalls, CommDialIsACallOfTheScriptAndTakesOneName) {
    ScriptResult r = RunScript({"say CommDial()\n", {}, {"/bin/cat"}});
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Incorrect call to routine"), std::string::npos) << r.err;
}

// The terminal's side of the directory's records.
class WindowDirectory : public testing::Test {
protected:
    // The phonebook is written before kaltrix starts, so the session finds it in place from the
    // beginning.
    void Start(const std::string& phonebook) {
        DirectoryPlaces places(run_.Directory());
        places.Write(phonebook);
        // DirectoryPlaces cannot be made without a root, so the fixture holds it through a pointer
        // that is filled here.
        places_ = std::make_unique<DirectoryPlaces>(places);
        Connect(run_, {"--exec", Peer(), "echo", "2"});
    }
    // Sends the records and reads up to the next whole list; the answers
    // that came before it are kept.
    std::optional<PhonebookList> ListAfter(const std::vector<PipeMessage>& records) {
        for (const PipeMessage& record : records) EXPECT_TRUE(SendRecord(run_.Messages(), record));
        // A new assembler for each call, so that nothing of an earlier list is mixed into this
        // one.
        PhonebookListAssembler assembler;
        while (std::optional<PipeMessage> record = ReadRecord(run_.Messages())) {
            // Answers gather over the whole test and are not cleared between calls, so a check on
            // their number counts those of earlier calls too.
            if (record->code == TM_PHONEBOOK_DONE) answers_.push_back(*record);
            std::optional<PhonebookList> list;
            // A list can take several records; reading goes on until the assembler has put a list
            // together.
            if (assembler.Add(*record, list) && list) return list;
        }
        return std::nullopt;
    }
    // Sends the records and returns the next answer, dropping records of other kinds on the way,
    // those of a list included. With no records it only waits. The answer is returned and not
    // added to answers_.
    std::optional<PipeMessage> Answer(const std::vector<PipeMessage>& records, int timeoutMs = 10000) {
        for (const PipeMessage& record : records) EXPECT_TRUE(SendRecord(run_.Messages(), record));
        while (std::optional<PipeMessage> record = ReadRecord(run_.Messages(), timeoutMs))
            if (record->code == TM_PHONEBOOK_DONE) return record;
        return std::nullopt;
    }
    static std::vector<PipeMessage> Named(std::uint32_t code, const std::string& name) {
        // The size counts the closing NUL, so the name travels with its end.
        return {PipeMessage::Long(code, 0, 0, name.c_str(), name.size() + 1)};
    }
    // Runs after each test and closes the session in order: the far end finishes, the terminal
    // acknowledges the close, and the exit is checked. CloseLikeATerminal takes the next record
    // for TM_CLOSE, so a test must not leave other records unread.
    void TearDown() override {
        // The far end ends when it has echoed two bytes, and the session with it.
        ASSERT_TRUE(WriteBytes(run_.Data(), "ok"));
        CloseLikeATerminal(run_);
        ExpectCleanEnd(run_);
    }
    CommRun run_;
    std::unique_ptr<DirectoryPlaces> places_;
    std::vector<PipeMessage> answers_;
};

TEST_F(WindowDirectory, TheListHasEachEntryWithItsKeysAndSaysWhatWasLeftOut) {
    Start(
        "[Board]\nLine=telnet\nAddress=bbs.example.org:23\nCalls=3\nLastCall=2026-12-01 10:00\n"
        "[Pigeon]\nLine=carrier-pigeon\nAddress=x\n");
    std::optional<PhonebookList> list = ListAfter({PipeMessage::Short(TM_QUERY_PHONEBOOK)});
    ASSERT_TRUE(list) << run_.Log();
    EXPECT_EQ(list->path, places_->Phonebook().string());
    // Pigeon cannot be called, so it is missing from the entries and appears among the problems
    // instead.
    ASSERT_EQ(list->entries.size(), 1u);
    const phonebook_records::EntryRecord& board = list->entries[0];
    EXPECT_EQ(board.name, "Board");
    EXPECT_EQ(board.shownAddress, "bbs.example.org:23 (telnet)");
    EXPECT_EQ(board.Value("Line"), "telnet");
    EXPECT_EQ(board.Value("Calls"), "3");
    EXPECT_EQ(board.Value("LastCall"), "2026-12-01 10:00");
    ASSERT_EQ(list->problems.size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this asks whether the problem
    // begins with these words.
    EXPECT_EQ(list->problems[0].rfind("[Pigeon] Line wants", 0), 0u) << list->problems[0];
}

TEST_F(WindowDirectory, ASaveIsCheckedAsACommandLineIsAndAfterEachChangeTheListComesAgain) {
    // The rename further down sends neither Calls nor Colour, so finding them afterwards shows
    // that saving kept what it was not given.
    Start("[Board]\nLine=tcp\nAddress=127.0.0.1:23\nCalls=3\nColour=green\n[Other]\nLine=tcp\nAddress=h:1\n");
    // Builds an entry as an edit would send it, with Notes left empty. SavePieces is then given
    // the name the entry had before: another name makes it a rename, and an empty one a new entry.
    auto entry = [](const std::string& name, const std::string& line, const std::string& address) {
        return phonebook_records::EntryRecord{
            name, "", {{"Line", line}, {"Address", address}, {"Notes", ""}}};
    };
    // Each request breaks one rule and names the words its refusal must contain. The name already
    // taken comes from renaming Board to Other, and 99999 is above the highest port, 65535.
    struct Refusal {
        const char* what;
        std::vector<PipeMessage> request;
        const char* says;
    } refusals[] = {
        {"a line kaltrix lacks", entry("Board", "pigeon", "x").SavePieces("Board"), "Line wants tcp"},
        {"a port that is none", entry("Board", "tcp", "host:99999").SavePieces("Board"), "wants HOST:PORT"},
        {"a name taken", entry("Other", "tcp", "h:2").SavePieces("Board"),
         "an entry named Other is there already"},
        {"a key the suite keeps",
         phonebook_records::EntryRecord{"Board", "", {{"Calls", "0"}}}.SavePieces("Board"), "no key Calls"},
        {"an entry gone", entry("Ghost", "tcp", "h:1").SavePieces("Ghost"), "no entry Ghost any more"},
        {"a record cut short",
         {PipeMessage::Long(TM_SAVE_PHONEBOOK_ENTRY, 5, 1, "Board", 5)},
         "did not arrive whole"},
    };
    // A refused save must leave the file as it was, byte for byte, so the text is compared after
    // each refusal.
    const std::string before = places_->Text();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        std::optional<PipeMessage> answer = Answer(r.request);
        ASSERT_TRUE(answer) << run_.Log();
        // In an answer p1 is 1 for done and 0 for refused, and p2 repeats the code of the request
        // it belongs to.
        EXPECT_EQ(answer->p1, 0u);
        EXPECT_EQ(answer->p2, TM_SAVE_PHONEBOOK_ENTRY);
        EXPECT_NE(answer->Text().find(r.says), std::string::npos) << answer->Text();
        EXPECT_EQ(places_->Text(), before);
    }

    // A rename keeps what the entry had; a new entry; a delete.
    std::optional<PhonebookList> list = ListAfter(entry("The Board", "telnet", "bbs:23").SavePieces("Board"));
    ASSERT_TRUE(list) << run_.Log();
    // Only the rename's answer is here, because Answer returned the refusals without keeping them.
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].p1, 1u);
    EXPECT_EQ(answers_[0].Text(), "The Board saved");
    // Still two entries, so the rename replaced Board and did not add a second one beside it.
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(list->entries[1].name, "The Board");
    EXPECT_EQ(list->entries[1].Value("Calls"), "3");
    EXPECT_EQ(ValueIn(places_->Text(), "The Board", "Colour"), "green");
    list = ListAfter(entry("New", "tcp", "h:3").SavePieces(""));
    ASSERT_TRUE(list);
    // The Board, Other and New.
    EXPECT_EQ(list->entries.size(), 3u);
    list = ListAfter(Named(TM_DELETE_PHONEBOOK_ENTRY, "Other"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entries.size(), 2u);
    // The file is checked as well as the list, so the entry is gone from both.
    EXPECT_EQ(places_->Text().find("[Other]"), std::string::npos);
    // Deleting the same entry again is refused, and only the answer is waited for.
    std::optional<PipeMessage> gone = Answer(Named(TM_DELETE_PHONEBOOK_ENTRY, "Other"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->p1, 0u);
    EXPECT_EQ(gone->Text(), "The directory has no entry Other any more");
}

TEST_F(WindowDirectory, ACallIsAKaltrixOfItsOwnThatTellsHowItWentAndIsCounted) {
    // Stays open for the whole test, so calls can connect to it while the loop below runs; the
    // connection is taken afterwards.
    Listener board;
    // Without a terminal the call only opens its line: what a window would
    // show is not this test's.
    Start("[Board]\nLine=tcp\nAddress=" + board.Address() +
          "\nTerminal=none\n"
          "[Refused]\nLine=tcp\nAddress=" +
          RefusedAddress() + "\n");
    struct Case {
        const char* name;
        std::uint32_t done;
        std::string says;
    } cases[] = {{"Board", 1, "Board: connected"}, {"Refused", 0, "Refused: failed cannot connect to"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first answer tells only that the call has begun, so it is 1 even for the entry whose
        // connection will be refused.
        std::optional<PipeMessage> started = Answer(Named(TM_CALL_PHONEBOOK_ENTRY, c.name));
        ASSERT_TRUE(started) << run_.Log();
        EXPECT_EQ(started->p1, 1u);
        EXPECT_EQ(started->p2, TM_CALL_PHONEBOOK_ENTRY);
        EXPECT_EQ(started->Text().rfind(std::string("Calling ") + c.name + ": 127.0.0.1:", 0), 0u)
            << started->Text();
        // Sends nothing and waits for the second answer, which brings the call's outcome.
        std::optional<PipeMessage> news = Answer({});
        ASSERT_TRUE(news) << run_.Log();
        EXPECT_EQ(news->p1, c.done);
        EXPECT_EQ(news->Text().rfind(c.says, 0), 0u) << news->Text();
        // The file is polled because the count need not be written yet when the news arrives. The
        // phonebook began without a LastCall, so any value comes from this call.
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return !ValueIn(places_->Text(), c.name, "LastCall").empty();
        })) << places_->Text();
    }
    EXPECT_TRUE(board.Accept());
    // An unknown name is refused in the first answer, with p1 at 0, and no call begins.
    std::optional<PipeMessage> unknown = Answer(Named(TM_CALL_PHONEBOOK_ENTRY, "Nowhere"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->p1, 0u);
    EXPECT_EQ(unknown->Text(), "The directory has no entry Nowhere to call");
}

}  // namespace
