// The dialing directory's file and the SyncTERM import: entries read, damaged
// ones reported section by section while the rest load, what the suite does
// not know kept when it writes, a file others may change refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "host/dialing/phonebook.h"
#include "host/dialing/syncterm_import.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

// Gives each test a directory of its own and the path of a phonebook in it. The file does not
// exist until a test, or the code under test, writes it.
class PhonebookFile : public testing::Test {
protected:
    // The directory is the owner's alone, so the mode of the file itself is the only thing the
    // refusal test varies.
    void SetUp() override { ASSERT_EQ(chmod(dir_.path().c_str(), 0700), 0); }
    testsupport::TempDir dir_{"phonebook"};
    std::string path_ = (dir_ / "phonebook.ini").string();
};

// Seven sections go in: three load and four are reported, both in the order of the file. A bad
// section must not stop the ones after it, which is why good ones stand first and last.
TEST_F(PhonebookFile, DamagedEntriesAreReportedOneByOneAndTheRestLoad) {
    testsupport::WriteFile(path_,
                           "[Board]\nLine=telnet\nAddress=bbs.example.org:23\n"
                           "[No address]\nLine=tcp\n"
                           "[Pigeon]\nLine=carrier-pigeon\nAddress=x\n"
                           "[Bad port]\nLine=tcp\nAddress=host:99999\n"
                           "[Bad framing]\nLine=serial\nAddress=/dev/ttyS0\nFraming=9Q3\n"
                           "[Console]\nLine=serial\nAddress=/dev/ttyUSB0\nSpeed=9600\nFraming=7E1\n"
                           "[Shell]\nLine=program\nAddress=/bin/sh -c \"echo hi\"\n");
    Phonebook book = LoadPhonebook(path_);
    ASSERT_EQ(book.entries.size(), 3u);
    EXPECT_EQ(book.entries[0].name, "Board");
    // An entry is turned into the arguments kaltrix takes on its command line. A telnet line is a
    // tcp line with one more option.
    EXPECT_EQ(Arguments(book.entries[0]), (std::vector<std::string>{"--tcp", "bbs.example.org:23", "--telnet"}));
    // Framing is taken apart: 7E1 becomes seven data bits, even parity and one stop bit.
    EXPECT_EQ(Arguments(book.entries[1]), (std::vector<std::string>{"--line", "/dev/ttyUSB0", "--speed", "9600", "--data",
                                                                     "7", "--parity", "even", "--stop", "1"}));
    // The quotes group words and are then dropped, so "echo hi" reaches the shell as one argument.
    EXPECT_EQ(Arguments(book.entries[2]), (std::vector<std::string>{"--exec", "/bin/sh", "-c", "echo hi"}));
    // The port 99999 is above 65535, the highest there is. Its message names the option rather
    // than the key, unlike the one for Framing.
    EXPECT_EQ(book.problems, (std::vector<std::string>{
                                 "[No address] no Address; the entry is left out",
                                 "[Pigeon] Line wants tcp, telnet, serial, modem or program, not carrier-pigeon; the entry is left out",
                                 "[Bad port] option --tcp wants HOST:PORT, not host:99999; the entry is left out",
                                 "[Bad framing] Framing wants data bits, parity and stop bits (8N1), not 9Q3; the entry is left out",
                             }));
}

TEST_F(PhonebookFile, WritesKeepWhatTheSuiteDoesNotKnowAndARenameTakesIt) {
    testsupport::WriteFile(path_, "[Board]\nLine=tcp\nAddress=127.0.0.1:23\nColour=green\n[Other]\nLine=tcp\nAddress=h:1\n");
    std::string error;
    // The section has no Calls key yet, so counting starts at zero: two calls give 2, and the
    // later result replaces "BUSY".
    ASSERT_TRUE(RecordCall(path_, "Board", "BUSY", error)) << error;
    ASSERT_TRUE(RecordCall(path_, "Board", "connected", error)) << error;
    Phonebook book = LoadPhonebook(path_);
    ASSERT_EQ(book.entries.size(), 2u);
    EXPECT_EQ(book.entries[0].calls, 2);
    EXPECT_EQ(book.entries[0].lastResult, "connected");
    // The time is that of the test run, so only its length is compared: ten characters of date, a
    // space and five of time make 16.
    EXPECT_EQ(book.entries[0].lastCall.size(), std::string("2027-01-04 10:15").size());
    PhonebookEntry renamed = book.entries[0];
    renamed.name = "The Board";
    // The third argument is the name the entry has in the file. It leads SaveEntry to the section
    // to rewrite, since renamed.name is not there yet.
    ASSERT_TRUE(SaveEntry(path_, renamed, "Board", error)) << error;
    const std::string text = testsupport::ReadFile(path_);
    EXPECT_NE(text.find("[The Board]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[Board]"), std::string::npos) << text;
    EXPECT_NE(text.find("Colour=green"), std::string::npos) << "an unknown key goes with its entry";
    ASSERT_TRUE(DeleteEntry(path_, "Other", error)) << error;
    EXPECT_EQ(LoadPhonebook(path_).entries.size(), 1u);
}

// SaveEntry is tried with an empty old name, which adds an entry, and with "Other", which renames
// one. Both ask for the name Board, which belongs to a third party in each case, and both must
// fail before anything is written.
TEST_F(PhonebookFile, ASaveNeverTakesTheNameOfAnotherEntry) {
    const std::string before = "[Board]\nLine=tcp\nAddress=127.0.0.1:23\nCalls=4\n[Other]\nLine=tcp\nAddress=h:1\n";
    testsupport::WriteFile(path_, before);
    PhonebookEntry added, renamed;
    added.name = renamed.name = "Board";
    added.address = "elsewhere:23";
    renamed.line = "tcp";
    renamed.address = "h:1";
    struct Case {
        const char* what;
        // A reference, so the entries must be filled in and stay alive while the cases run.
        const PhonebookEntry& entry;
        const char* oldName;
    } cases[] = {{"a new entry", added, ""}, {"a rename", renamed, "Other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SaveEntry(path_, c.entry, c.oldName, error));
        EXPECT_EQ(error, "an entry named Board is there already");
        // The whole text is compared, so even a rewrite that only moved or reformatted a key would
        // show.
        EXPECT_EQ(testsupport::ReadFile(path_), before) << "both entries as they were";
    }
    // The entry itself may keep its name.
    PhonebookEntry same = LoadPhonebook(path_).entries[0];
    same.notes = "kept";
    std::string error;
    EXPECT_TRUE(SaveEntry(path_, same, "Board", error)) << error;
    // The count was loaded with the entry and must come through a save that changes only the
    // notes.
    EXPECT_EQ(LoadPhonebook(path_).entries[0].calls, 4);
}

TEST_F(PhonebookFile, OneThatOthersMayChangeIsRefusedWhole) {
    testsupport::WriteFile(path_, "[Board]\nLine=tcp\nAddress=127.0.0.1:23\n");
    // chmod sets the mode exactly, whatever the umask left when the file was written.
    ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
    Phonebook book = LoadPhonebook(path_);
    EXPECT_TRUE(book.entries.empty());
    // No entry loads, though the section itself is well formed, and the single problem names the
    // file instead of a section.
    ASSERT_EQ(book.problems.size(), 1u);
    EXPECT_NE(book.problems[0].find(path_), std::string::npos) << book.problems[0];
}

TEST_F(PhonebookFile, NamesAndUniquePrefixesFindAnEntry) {
    // These sections have no Line key and load all the same.
    testsupport::WriteFile(path_, "[Alpha BBS]\nAddress=a:23\n[Alpine]\nAddress=b:23\n[Beta]\nAddress=c:23\n");
    Phonebook book = LoadPhonebook(path_);
    std::string error;
    EXPECT_EQ(FindEntry(book, "Be", error)->name, "Beta");
    // A whole name is found even though it shares its beginning with another entry.
    EXPECT_EQ(FindEntry(book, "Alpine", error)->name, "Alpine");
    // "Alp" begins both Alpha BBS and Alpine, so neither is chosen and the error gives the count,
    // 2. "Be" above begins only Beta, which is enough.
    EXPECT_FALSE(FindEntry(book, "Alp", error));
    EXPECT_EQ(error, "\"Alp\" begins 2 entries of " + path_ + "; name one whole");
    EXPECT_FALSE(FindEntry(book, "Gamma", error));
}

TEST_F(PhonebookFile, ASyncTermListIsImportedAndWhatDoesNotMapIsSaid) {
    const std::string list = (dir_ / "syncterm.lst").string();
    testsupport::WriteFile(list,
                           "[Vertrauen]\nConnectionType=Telnet\nAddress=vert.synchro.net\nPort=23\nComment=Synchronet\n"
                           "[Raw Board]\nConnectionType=Raw\nAddress=10.0.0.1\nPort=2323\n"
                           "[Bench]\nConnectionType=Serial\nAddress=/dev/ttyUSB1\nBPSRate=57600\n"
                           "[Secure]\nConnectionType=SSH\nAddress=ssh.example.org\nPort=22\n");
    // The phonebook does not exist at this point; the import creates it.
    ImportReport report = ImportSyncTermList(list, path_);
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.imported, (std::vector<std::string>{"Vertrauen", "Raw Board", "Bench"}));
    // A kind of connection without a counterpart is skipped with its reason, and that is no
    // failure of the import.
    EXPECT_EQ(report.skipped, (std::vector<std::string>{"[Secure] SSH has no kind of line here"}));
    Phonebook book = LoadPhonebook(path_);
    ASSERT_EQ(book.entries.size(), 3u);
    EXPECT_EQ(ShownAddress(book.entries[0]), "vert.synchro.net:23 (telnet)");
    EXPECT_EQ(book.entries[0].notes, "Synchronet");
    // Raw becomes tcp without --telnet, and the separate address and port are joined as HOST:PORT.
    EXPECT_EQ(Arguments(book.entries[1]), (std::vector<std::string>{"--tcp", "10.0.0.1:2323"}));
    // BPSRate becomes the speed. The list says nothing of framing, so no framing options appear.
    EXPECT_EQ(Arguments(book.entries[2]), (std::vector<std::string>{"--line", "/dev/ttyUSB1", "--speed", "57600"}));
    // A second import finds every entry there already.
    ImportReport again = ImportSyncTermList(list, path_);
    EXPECT_TRUE(again.imported.empty());
    // The three imported before are now taken names, and the SSH entry is skipped as it was the
    // first time: 3 + 1 = 4.
    EXPECT_EQ(again.skipped.size(), 4u);
}

}  // namespace
