// kmaplink: its messages, and how it merges programs: the later input's
// blocks are searched first, and modes and virtual keys of the same name
// become one.
#include "keys/macro_space.h"
#include "testsupport/scoped_environment.h"
#include "keys_test_support.h"

using namespace keystest;

namespace {

// A failed assertion leaves just this helper, so the calling test goes on with the .kob files made
// before the map that failed.
void CompileAll(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& maps) {
    for (const auto& [base, source] : maps) {
        const ProgramResult result = Compile(dir, base, source);
        ASSERT_EQ(result.ExitCode(), 0) << base << "\n" << result.out;
    }
}

// Mode entries hold offsets into one packed run of names, so each name is copied from its offset
// up to its terminating zero byte.
std::vector<std::string> ModeNames(const LoadedProgram& p) {
    std::vector<std::string> names;
    for (short i = 0; i < p.header->modes_header->number_of_modes; ++i)
        names.emplace_back(&p.bin->modes->mode_names[p.bin->modes->mode_entries[i].name_offset]);
    return names;
}

}  // namespace

TEST(KeysLinker, OneInputIsConvertedToAKeyFile) {
    TempDir dir;
    CompileAll(dir, {{"vt", kExampleMap}});
    const ProgramResult result = RunTool("kmaplink", {"vt"}, dir.path());
    EXPECT_EQ(result.ExitCode(), 0);
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"kob filename: vt.kob", "key filename: vt.key",
                                                           "vt.kob read in.", "Writing key file: vt.key"}));
    // A single input leaves nothing to merge or renumber, so the key file has to equal the kob
    // file byte for byte.
    EXPECT_EQ(ReadFile(dir / "vt.key"), ReadFile(dir / "vt.kob"));
}

TEST(KeysLinker, UsageAndTwentyInputs) {
    TempDir dir;
    const ProgramResult usage = RunTool("kmaplink", {}, dir.path());
    EXPECT_EQ(usage.ExitCode(), 1);
    EXPECT_EQ(
        Lines(usage.out),
        (std::vector<std::string>{
            "Error", "Command line did not specify a file name base for the kob and key files",
            "Example:  kmaplink vt100", "would read from vt100.kob, and create binary key file vt100.key"}));

    std::vector<std::string> names;
    // Makes 21 inputs, one more than the linker takes. Input i has one block with one statement on
    // scan code i, so a block's place in the linked program shows which input it came from.
    for (int i = 0; i < 21; ++i) {
        names.push_back("in" + std::to_string(i));
        CompileAll(dir,
                   {{names.back(), "Mode SHARED " + std::to_string(i % 2) + "\nKeyBlock 1\nkey ScanCode " +
                                       std::to_string(i) + " {SendChar(" + std::to_string(i) + ")}\n}\n"}});
    }
    const ProgramResult refused = RunTool("kmaplink", names, dir.path());
    EXPECT_EQ(refused.ExitCode(), 1);
    EXPECT_EQ(Lines(refused.out),
              (std::vector<std::string>{"Error, too many files to link together.", "Maximum number is: 20"}));
    // The output is named after the last input, so in20.key is the file a refused run must not
    // leave behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "in20.key"));

    // Without in20 exactly 20 names remain, which is the most the linker accepts.
    names.pop_back();
    const ProgramResult accepted = RunTool("kmaplink", names, dir.path());
    ASSERT_EQ(accepted.ExitCode(), 0) << accepted.out;
    const std::vector<std::string> lines = Lines(accepted.out);
    // One "kob filename" line for each of the 20 inputs, one for the key file, 20 "read in" lines
    // and the closing line make 42. The key file's line therefore has index 20 and the first "read
    // in" line index 21.
    ASSERT_EQ(lines.size(), 20u + 1 + 20 + 1);
    EXPECT_EQ(lines[0], "kob filename: in0.kob");
    EXPECT_EQ(lines[20], "key filename: in19.key");
    EXPECT_EQ(lines[21], "in0.kob read in.");
    EXPECT_EQ(lines.back(), "Writing key file: in19.key");
    LoadedProgram p;
    Load(p, dir, "in19", ACTION_LOAD_KEY);
    ASSERT_EQ(p.status, 0) << p.binfile.error();
    EXPECT_EQ(p.header->number_of_keyblocks, 20);
    EXPECT_EQ(ModeNames(p), std::vector<std::string>{"SHARED"});
    // in19 declares SHARED with 19 % 2 = 1, while in0 and in18 declare it with 0, so a 1 shows
    // that the last declaration wins.
    EXPECT_EQ(p.bin->modes->mode_entries[0].initial_value, 1);                 // from the last input
    for (short b = 0; b < 20; ++b) EXPECT_EQ(p.statement(b, 0).scan_code, b);  // inputs in argument order
}

TEST(KeysLinker, SharedModesAndVirtualKeysAreMergedAndRenumbered) {
    TempDir dir;
    // Both maps declare DECCKM and Go, but at different places: the right has OWN 0, DECCKM 1,
    // Mine 0, Go 1. Merged, they become DECCKM 0, LNM 1, OWN 2, Go 0, Mine 1, so the right's
    // references all have to change while the left's stay.
    CompileAll(dir, {{"left",
                      "Mode DECCKM 0\nMode LNM 0\nVirtKey Go\n"
                      "KeyBlock DECCKM {\nkey ScanCode 72 {SendString(\"left\")}\n"
                      "key ScanCode 1 {SetModeValue(LNM, 1)}\n}\n"},
                     {"right",
                      "Mode OWN 1\nMode DECCKM 1\nVirtKey Mine\nVirtKey Go\n"
                      "KeyBlock DECCKM {\nKeyBlock OWN 0 {\nkey ScanCode 73 {PressVirtKey(Go)}\n}\n"
                      "key VirtKey Go {SetModeValue(DECCKM, 0)}\n"
                      "key VirtKey Mine {SetModeValue(OWN, 0)}\n}\n"}});
    ASSERT_EQ(RunTool("kmaplink", {"left", "right"}, dir.path()).ExitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "left.key"));
    LoadedProgram p;
    Load(p, dir, "right", ACTION_LOAD_KEY);
    ASSERT_EQ(p.status, 0) << p.binfile.error();

    // Modes: the left's, then OWN; DECCKM once, with the right's initial value.
    EXPECT_EQ(ModeNames(p), (std::vector<std::string>{"DECCKM", "LNM", "OWN"}));
    EXPECT_EQ(p.bin->modes->mode_entries[0].initial_value, 1);
    EXPECT_EQ(p.bin->modes->mode_entries[2].initial_value, 1);
    // The size counts the zero byte after each name: DECCKM takes 7, LNM 4 and OWN 4, 15 in all. A
    // second copy of DECCKM would make it 22.
    EXPECT_EQ(p.header->modes_header->mode_names_size, 7 + 4 + 4);
    // Virtual keys: Go, then Mine.
    ASSERT_EQ(p.header->virtkeys_header->number_of_virtkeys, 2);
    EXPECT_STREQ(&p.bin->virtkeys->virtkey_names[p.bin->virtkeys->virtkey_name_offsets[1]], "Mine");

    ASSERT_EQ(p.header->number_of_keyblocks, 3);  // left's block, then the right's two
    // A condition on a mode is stored as 1000 plus the mode's index, so 1000 is DECCKM and 1002
    // would be OWN.
    EXPECT_EQ(p.block(0).left_cond_exp[0], 1000);
    EXPECT_EQ(p.statement(0, 1).first_argument, 1);  // LNM unchanged
    // The right's DECCKM (its mode 1) is mode 0 now, OWN (its mode 0) mode 2.
    EXPECT_EQ(p.block(1).left_cond_exp[0], 1000);
    // A nested block carries its own condition first and the enclosing block's after it, and the
    // linker has to renumber both.
    EXPECT_EQ(p.block(2).left_cond_exp[0], 1002);
    EXPECT_EQ(p.block(2).left_cond_exp[1], 1000);
    EXPECT_EQ(p.statement(2, 0).first_argument, 0);  // PressVirtKey(Go): its 1 is 0 now
    // The nested block's statement is not counted here: statement 0 of the outer block is the one
    // for Go, whose number goes from 1 to 0.
    EXPECT_EQ(p.statement(1, 0).virtkey, 0);
    EXPECT_EQ(p.statement(1, 0).first_argument, 0);  // SetModeValue(DECCKM)
    EXPECT_EQ(p.statement(1, 1).virtkey, 1);
    EXPECT_EQ(p.statement(1, 1).first_argument, 2);  // SetModeValue(OWN)
}

TEST(KeysLinker, LaterInputsRunFirst) {
    TempDir dir;
    CompileAll(dir,
               {{"base",
                 "KeyBlock 1\nkey AsciiCode * AsciiValid 1 {SendChar(AsciiCode)}\n"
                 "key ScanCode 72 {SendString(\"base\")}\n}\n"},
                {"over", "Mode DECCKM 0\nKeyBlock DECCKM 1\nkey ScanCode 72 {SendString(\"over\")}\n}\n"}});
    ASSERT_EQ(RunTool("kmaplink", {"base", "over"}, dir.path()).ExitCode(), 0);
    LoadedProgram p;
    Load(p, dir, "over", ACTION_LOAD_KEY);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(ModeNames(p), std::vector<std::string>{"DECCKM"});  // only the right had modes
    // This second link writes base.key, so over.key from the first link is still there for the key
    // object below.
    ASSERT_EQ(RunTool("kmaplink", {"over", "base"}, dir.path()).ExitCode(), 0);
    LoadedProgram reversed;
    Load(reversed, dir, "base", ACTION_LOAD_KEY);
    ASSERT_EQ(reversed.status, 0);
    EXPECT_EQ(ModeNames(reversed), std::vector<std::string>{"DECCKM"});  // only the left had modes
    // With over given first its conditional block becomes block 0, ahead of base's unconditional
    // one.
    EXPECT_EQ(reversed.block(0).left_cond_exp[0], 1000);

    // The key object is given a bare name, so the directory has to be in the environment before
    // the object is built.
    testsupport::ScopedEnvironment data{{"KALTRIX_DATA_DIR", dir.path().string()}};
    RecordingKeyObject keys("over");
    // While DECCKM is 0 the block from over does not apply, and scan code 72 falls through to
    // "base". With DECCKM at 1 the block from over is found first and sends "over". Scan code 44
    // matches nothing there, so base's AsciiCode statement sends the z.
    keys.soft_key(0, 72, Keystroke(false, true));
    keys.SetModeValue("DECCKM", 1);
    keys.soft_key(0, 72, Keystroke(false, true));
    keys.soft_key('z', 44, Keystroke(true, true));
    EXPECT_EQ(keys.Take(), "baseoverz");
}

TEST(KeysLinker, MacrosAreRegisteredWhenTheKeyFileIsWritten) {
    TempDir dir;
    // dial.cmd does not exist yet and the map still compiles: the macro's source is first needed
    // when kmaplink writes the key file.
    CompileAll(dir, {{"rx", "KeyBlock 1\nkey ScanCode 59 {ExecuteRexx(\"dial.cmd\")}\n}\n"}});
    const ProgramResult missing = RunTool("kmaplink", {"rx"}, dir.path());
    EXPECT_EQ(missing.ExitCode(), 1);
    EXPECT_EQ(missing.err, "Added dial to the macroSpace\nMacro Source File Missing\n");
    EXPECT_NE(missing.out.find("Error writing rx.key: a macro of the key program cannot be registered"),
              std::string::npos)
        << missing.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "rx.key"));

    WriteFile(dir / "dial.cmd", "say 'dialling'\n");
    const ProgramResult ok = RunTool("kmaplink", {"rx"}, dir.path());
    EXPECT_EQ(ok.ExitCode(), 0);
    EXPECT_EQ(ok.err, "Added dial to the macroSpace\n");
    // The macro's source is saved with the key file: the terminal runs it
    // from there, whatever becomes of dial.cmd.
    MacroSpace saved;
    std::string error;
    ASSERT_TRUE(saved.Parse(ReadFile(dir / "rx.kms"), error)) << error;
    EXPECT_EQ(saved.Find("dial.cmd"), "say 'dialling'\n");
    // A lookup ignores the extension and the case of letters, so dial.cmd and DIAL find the same
    // macro.
    EXPECT_EQ(saved.Find("DIAL"), "say 'dialling'\n");
}

TEST(KeysLinker, AMalformedMacroSpaceLoadsNothing) {
    MacroSpace space;
    space.Add("keep.rex", "say 'kept'");
    std::string whole = space.Serialize();
    // Three ways to be malformed: four bytes and nothing more, a serialized space with its last
    // byte cut off, and a whole one with a stray byte after its end.
    for (const std::string& bad : {std::string("KMS0"), whole.substr(0, whole.size() - 1), whole + "\x05"}) {
        MacroSpace loaded;
        loaded.Add("old.rex", "say 'old'");
        std::string error;
        EXPECT_FALSE(loaded.Parse(bad, error));
        EXPECT_FALSE(error.empty());
        // Parse has to be all or nothing. A parser that filled the space as it read could lose
        // old, or leave keep behind when the stray byte turns up at the end.
        EXPECT_EQ(loaded.Find("old"), "say 'old'");
        EXPECT_EQ(loaded.Find("keep"), std::nullopt);
    }
}

TEST(KeysLinker, BrokenInputIsReportedAndNothingIsWritten) {
    TempDir dir;
    CompileAll(dir, {{"good", kExampleMap}});
    // Thirty bytes are enough for the header's counts to be read, so the error is about the length
    // they describe, not about an unreadable header.
    WriteFile(dir / "bad.kob", ReadFile(dir / "good.kob").substr(0, 30));
    const ProgramResult result = RunTool("kmaplink", {"good", "bad"}, dir.path());
    EXPECT_EQ(result.ExitCode(), 1);
    EXPECT_EQ(Lines(result.out).back(),
              "Error reading bad.kob: the counts in the header describe 59 bytes, the file has 30");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.key"));
    const ProgramResult absent = RunTool("kmaplink", {"nothing"}, dir.path());
    EXPECT_EQ(absent.ExitCode(), 1);
    EXPECT_EQ(Lines(absent.out).back(),
              "Error reading nothing.kob: cannot open nothing.kob: No such file or directory");
}

// Someone who may write the directory plants links under the names a
// temporary output once had: neither kmapc nor kmaplink writes through them,
// both still write their outputs, and no temporary file is left. As root the
// links belong to another user (nobody), as they would in the attack; the
// directory stays the user's, as the programs refuse to read from one that
// others may write to.
TEST(KeysOutputs, PlantedLinksAreNeverFollowed) {
    TempDir dir;
    WriteFile(dir / "victim", "precious");
    WriteFile(dir / "vt.map", kExampleMap);
    for (const char* planted : {"vt.kob.part", "vt.key.part"}) {
        std::filesystem::create_symlink(dir / "victim", dir / planted);
        if (geteuid() == 0) {
            // lchown changes the owner of the link itself; chown would follow it and give away the
            // victim file instead.
            ASSERT_EQ(lchown((dir / planted).c_str(), 65534, 65534), 0);
        }
    }
    EXPECT_EQ(RunTool("kmapc", {"vt"}, dir.path()).ExitCode(), 0);
    EXPECT_EQ(RunTool("kmaplink", {"vt"}, dir.path()).ExitCode(), 0);
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
    // symlink_status does not follow links, so a vt.key that was itself a link would fail here
    // even if it led to a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "vt.key")));
    EXPECT_EQ(ReadFile(dir / "vt.key"), ReadFile(dir / "vt.kob"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    // The two planted links are still expected; a leftover temporary file would show as an extra
    // name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"victim", "vt.key", "vt.key.part", "vt.kob", "vt.kob.part",
                                               "vt.map"}));
}
