// kmapc: its messages (exact, the first error ends the run with status 1 and
// no object file) and what the language compiles to.
#include <sstream>

#include "keys_test_support.h"

using namespace keystest;

namespace {

const std::vector<std::string> kHeader = {"Key Compiler Version 0.5", "map filename: t.map",
                                          "kob filename: t.kob"};

// These lines come once the whole map has been read. A case that expects them has an error found
// by the later checks; a case without them stops while lines are still being read.
std::vector<std::string> Level3(int blocks, int braces) {
    return {"Beginning level3 parsing.", "Number of KeyBlocks: " + std::to_string(blocks),
            "Number of Closing Braces: " + std::to_string(braces)};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Without numbered the line is repeated as it stands and has to bring its own newline. With it,
// Repeat("#define D", 400, " ") gives "#define D 0" to "#define D 399", each on a line of its own.
std::string Repeat(const std::string& line, int times, const std::string& numbered = "") {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += numbered.empty() ? line : line + numbered + std::to_string(i) + "\n";
    return text;
}

struct ErrorCase {
    const char* what;
    std::string source;
    std::vector<std::string> expected;  // the lines after the file names
};

std::vector<ErrorCase> ErrorCases() {
    // The define line has 10 + 200 = 210 characters and fits, but "key X X" would grow to 4 + 200
    // + 1 + 200 = 405, past the 255 allowed.
    const std::string long200(200, 'v');
    // Here X fits by itself and the text behind it does not: 240 plus a space and 15 semicolons
    // makes 256, one too many. The message gives the 16 and the 256.
    const std::string long240(240, 'w');
    const std::string in_block = "KeyBlock 1\n";
    // The cases for full tables hold exactly the number of lines in their title, so a limit raised
    // by one makes its case fail. The length of a SendString includes its quotes: 18 digits and
    // two quotes are 20 characters, over the 19 allowed. A mode in a KeyBlock condition must be
    // declared above it, whereas SetModeValue accepts one declared further down, which is why the
    // case with the value 2 complains about the second argument only.
    return {
        {"define makes a token overflow",
         "#define X " + long200 + "\nkey X X\n",
         {"Error in line 2", "line length exceeded 255 characters due to define substitution."}},
        {"define makes the trailing text overflow",
         "#define X " + long240 + "\nX ;;;;;;;;;;;;;;;\n",
         {long240 + " ;;;;;;;;;;;;;;;", "String Length:16 256", "Error in line 2",
          "line length exceeded 255 characters due to define substitution."}},
        {"400th define", Repeat("#define D", 400, " "), {"Too many defines in file"}},
        {"mode value 2", "Mode M 2\n", {"ERROR in Mode second argument at line#: 1"}},
        {"mode without value", "Mode M\n", {"ERROR in Mode second argument at line#: 1"}},
        {"400th mode",
         [] {
             // Repeat puts the number at the end of the line, but a mode needs it in the name with
             // the value after it: "Mode M0 0" to "Mode M399 0".
             std::string s;
             for (int i = 0; i < 400; ++i) s += "Mode M" + std::to_string(i) + " 0\n";
             return s;
         }(),
         {"too many modes"}},
        {"400th virtual key", Repeat("VirtKey V", 400, " "), {"too many virtkeys"}},
        {"200th key block", Repeat("KeyBlock 1\n", 200), {"too many KeyBlocks"}},
        {"left operand",
         "KeyBlock NOPE {\n",
         {"Error in line: 1", "KeyBlock NOPE {", "NOPE  must be 0, 1 or a defined mode",
          "key compilation halted"}},
        {"mode used before it is declared",
         "KeyBlock LATER\nMode LATER 0\n",
         {"Error in line: 1", "KeyBlock LATER", "LATER  must be 0, 1 or a defined mode",
          "key compilation halted"}},
        {"right operand",
         "Mode M 1\nKeyBlock M NOPE\n",
         {"Error in line: 2", "NOPE  must be 0, 1 or a defined mode", "key compilation halted"}},
        {"2001st key statement", Repeat("key ScanCode 1 {SendChar(1)}\n", 2001), {"Too many key statements"}},
        {"unknown action",
         "key ScanCode 1 {Send(1)}\n",
         {"Error in key statement at line#: 1", "Action Function is incorrect, should be one of: ",
          "SendChar, SendString, PressVirtKey, SetModeValue, ExecuteRexx, SendKeystroke"}},
        {"no action",
         "key ScanCode 1\n",
         {"Error in key statement at line#: 1", "Action Function is incorrect, should be one of: ",
          "SendChar, SendString, PressVirtKey, SetModeValue, ExecuteRexx, SendKeystroke"}},
        {"neither field nor action",
         "key ScanCode 1 Bogus {SendChar(1)}\n",
         {"Error in key statement at line#: 1", "key ScanCode 1 Bogus {SendChar(1)}",
          "Bogus  must be one of AsciiCode, ScanCode, Shift, Cntrl,", "Alt, AsciiValid, or ScanValid"}},
        {"unknown VirtKey",
         "key VirtKey Nope {SendChar(1)}\n",
         {"Error found in line#: 1", "Nope is not a defined virtkey."}},
        {"unknown PressVirtKey",
         "VirtKey Yes\nkey ScanCode 1 {PressVirtKey(No)}\n",
         {"Error found in line#: 2", "No is not a defined virtkey."}},
        {"201st closing brace", Repeat("}\n", 201), {"Too many closing braces"}},
        {"unmatched block", "KeyBlock 1\nkey ScanCode 1 {SendChar(1)}\nKeyBlock 0\n}\n",
         Join(Level3(2, 1), {"Cannot find closing brace for keyblock#: 0", "Located at line#: 1"})},
        {"unquoted SendString", in_block + "key ScanCode 1 {SendString(abc)}\n}\n",
         Join(Level3(1, 1), {"Key statement on line: 2  has an incorrect SendString argument"})},
        {"SendString without argument", in_block + "key ScanCode 1 {SendString}\n}\n",
         Join(Level3(1, 1), {"Key statement on line: 2  has an incorrect SendString argument"})},
        {"unquoted ExecuteRexx", in_block + "key ScanCode 1 {ExecuteRexx(\"abc)}\n}\n",
         Join(Level3(1, 1), {"Key statement on line: 2  has an incorrect ExecuteRexx argument"})},
        {"AsciiCode 256", in_block + "key AsciiCode 256 {SendChar(1)}\n}\n",
         Join(Level3(1, 1), {"ERROR in AsciiCode argument at line#: 2"})},
        {"ScanCode of four digits", in_block + "key ScanCode 1234 {SendChar(1)}\n}\n",
         Join(Level3(1, 1), {"ERROR in ScanCode argument at line#: 2"})},
        {"SendChar 300", in_block + "key ScanCode 1 {SendChar(300)}\n}\n",
         Join(Level3(1, 1), {"ERROR in SendChar argument at line#: 2"})},
        {"SendChar any", in_block + "key ScanCode 1 {SendChar(*)}\n}\n",
         Join(Level3(1, 1), {"ERROR in SendChar argument at line#: 2"})},
        {"SetModeValue of no mode", in_block + "key ScanCode 1 {SetModeValue(M, 1)}\n}\n",
         Join(Level3(1, 1), {"ERROR in SetModeValue first argument at line#: 2"})},
        {"SetModeValue to 2", in_block + "key ScanCode 1 {SetModeValue(M, 2)}\n}\nMode M 0\n",
         Join(Level3(1, 1), {"ERROR in SetModeValue second argument at line#: 2"})},
        {"virtual key and keystroke", "VirtKey V\n" + in_block + "key VirtKey V Shift 1 {SendChar(1)}\n}\n",
         Join(Level3(1, 1),
              {"ERROR in key statement at line#: 3", "A key statement cannot be directly triggered by both",
               "a virtual key and a real keystroke."})},
        {"no trigger", in_block + "key Shift 1 {SendChar(1)}\n}\n",
         Join(Level3(1, 1),
              {"ERROR in key statement at line#: 2",
               "A key statement must be directly triggered by a virtual key or a real keystroke."})},
        {"first error ends the run", "Mode M 7\nMode N 9\n", {"ERROR in Mode second argument at line#: 1"}},
        {"over-long mode name",
         "Mode " + std::string(40, 'm') + " 0\n",
         {"Error in line: 1", std::string(40, 'm') + "  is longer than 39 characters"}},
        {"over-long SendString",
         in_block + "key ScanCode 1 {SendString(\"123456789012345678\")}\n}\n",
         {"Error in line: 2", "\"123456789012345678\"  is longer than 19 characters"}},
        {"field without value",
         in_block + "key ScanCode\n}\n",
         {"Error in key statement at line#: 2", "ScanCode needs a value"}},
    };
}

}  // namespace

TEST(KeysCompiler, EveryErrorHasItsMessagesAndStatusOne) {
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh directory, so an object file found afterwards can only come from
        // this run.
        TempDir dir;
        const ProgramResult result = Compile(dir, "t", c.source);
        EXPECT_EQ(result.ExitCode(), 1);
        // The whole output is compared, so a further message after the first error would fail the
        // case too.
        EXPECT_EQ(Lines(result.out), Join(kHeader, c.expected));
        EXPECT_FALSE(std::filesystem::exists(dir / "t.kob"));
    }
}

TEST(KeysCompiler, FlagFieldErrorsNameTheirField) {
    for (const char* field : {"Shift", "Cntrl", "Alt", "AsciiValid", "ScanValid"}) {
        SCOPED_TRACE(field);
        TempDir dir;
        // The x is none of 0, 1 and *. The block and brace counts are printed first, so flag
        // values are judged only after the whole map has been read.
        const ProgramResult result =
            Compile(dir, "t", std::string("KeyBlock 1\nkey ScanCode 1 ") + field + " x {SendChar(1)}\n}\n");
        EXPECT_EQ(result.ExitCode(), 1);
        EXPECT_EQ(Lines(result.out), Join(Join(kHeader, Level3(1, 1)),
                                          {std::string("ERROR in ") + field + " argument at line#: 2",
                                           std::string(field) + " argument should be a 0 or 1 or *"}));
    }
}

TEST(KeysCompiler, UsageAndSuccessMessages) {
    TempDir dir;
    const ProgramResult usage = RunTool("kmapc", {}, dir.path());
    EXPECT_EQ(usage.ExitCode(), 1);
    EXPECT_EQ(Lines(usage.out), (std::vector<std::string>{
                                    "Key Compiler Version 0.5", "Error",
                                    "Command line did not specify a file name base for the map and kob files",
                                    "Example:  kmapc vt100",
                                    "would read from vt100.map, and create binary kob file vt100.kob"}));
    const ProgramResult ok = Compile(dir, "t", kExampleMap);
    EXPECT_EQ(ok.ExitCode(), 0);
    EXPECT_EQ(Lines(ok.out), Join(Join(kHeader, Level3(1, 1)), {"Binary file created."}));
    const ProgramResult missing = RunTool("kmapc", {"nothing"}, dir.path());
    EXPECT_EQ(missing.ExitCode(), 1);
    EXPECT_EQ(Lines(missing.out).back(), "Cannot open map file: nothing.map");
}

// --help is no file name: it says how the programs are called; another
// option is refused, and neither looks for a file.
TEST(KeysCompiler, HelpAndUnknownOptions) {
    TempDir dir;
    for (const char* tool : {"kmapc", "kmaplink"}) {
        SCOPED_TRACE(tool);
        const ProgramResult help = RunTool(tool, {"--help"}, dir.path());
        EXPECT_EQ(help.ExitCode(), 0);
        EXPECT_NE(help.out.find(std::string("Usage: ") + tool + " BASE"), std::string::npos) << help.out;
        const ProgramResult unknown = RunTool(tool, {"--verbose"}, dir.path());
        EXPECT_EQ(unknown.ExitCode(), 1);
        EXPECT_NE(unknown.out.find("Unknown option --verbose"), std::string::npos) << unknown.out;
    }
    // None of the four runs may leave a file behind, such as an object or key file named after an
    // option.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The maps and the common object are installed, so a changed map links as
// the manual says: kmapc vt100, kmaplink pckeys vt100.
TEST(KeysCompiler, InstalledMapsRebuildTheKeyFile) {
    TempDir dir;
    const std::filesystem::path keymaps = std::filesystem::path(KALTRIX_BIN_DIR).parent_path() / "share/kaltrix/keymaps";
    for (const char* file : {"vt100.map", "ansibbs.map", "pckeys.map", "pckeys.kob"}) {
        ASSERT_TRUE(std::filesystem::exists(keymaps / file)) << file;
        std::filesystem::copy_file(keymaps / file, dir / file);
    }
    // kmapc has to run first, since it makes the vt100.kob that is then linked with the installed
    // pckeys.kob.
    EXPECT_EQ(RunTool("kmapc", {"vt100"}, dir.path()).ExitCode(), 0);
    EXPECT_EQ(RunTool("kmaplink", {"pckeys", "vt100"}, dir.path()).ExitCode(), 0);
    // The files must agree byte for byte, so the programs may write nothing into their output that
    // changes from run to run, such as a time.
    EXPECT_EQ(testsupport::ReadFile(dir / "vt100.key"),
              testsupport::ReadFile(keymaps.parent_path() / "vt100.key"));
}

TEST(KeysCompiler, DefinesSubstituteWholeTokensOnce) {
    TempDir dir;
    // A define's value is the rest of its line, so KEYS stands for two words.
    const ProgramResult result = Compile(dir, "t",
                                         "#define UP 72\n"
                                         "#define UP 80\n"  // defines "72", and UP (valued "72") follows it
                                         "#define KEYS key ScanCode\n"
                                         "#define A B\n"
                                         "#define B 5\n"     // A, whose value is B, follows to 5
                                         "# define NIN 9\n"  // not a define
                                         "KeyBlock 1\n"
                                         "KEYS UP {SendChar(1)}\n"
                                         "KEYS 72 {SendChar(1)}\n"
                                         "KEYS A {SendChar(1)}\n"
                                         "KEYS NIN {SendChar(1)}\n"
                                         "KEYS UPS {SendChar(1)}\n"
                                         "}\n");
    ASSERT_EQ(result.ExitCode(), 0) << result.out;
    LoadedProgram p;
    Load(p, dir, "t");
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.statement(0, 0).scan_code, 80);
    EXPECT_EQ(p.statement(0, 1).scan_code, 80);
    EXPECT_EQ(p.statement(0, 2).scan_code, 5);
    EXPECT_EQ(p.statement(0, 3).scan_code, 0);  // "NIN" has no digits
    EXPECT_EQ(p.statement(0, 4).scan_code, 0);  // only whole tokens are replaced
}

TEST(KeysCompiler, SendStringEscapes) {
    struct Escape {
        const char* source;
        std::string bytes;
    };
    // The sources are C++ literals, so each doubled backslash is a single one in the map. A ^ and
    // a character stand for its code less 0x40: '[' is 0x5B and gives 0x1B, '@' gives 0. Small
    // letters and digits after ^ stay as written. Two backslashes and n end as one line feed, and
    // after an unknown escape the rest of the string is left alone. A new row has to fit into 19
    // characters, its quotes included.
    const std::vector<Escape> escapes = {
        {"^[[A", "\x1b[A"},     {"\\r\\n", "\r\n"},
        {"\\\\n", "\n"},        {"\\a\\b\\f\\t\\v", "\a\b\f\t\v"},
        {"\\'\\\"\\?", "'\"?"}, {"^A^Z^\\^]^^^_", "\x01\x1a\x1c\x1d\x1e\x1f"},
        {"^a^1", "^a^1"},       {"\\q\\n^A", "\\q\\n^A"},
        {"\\^A", "\x01"},       {"x^@y", std::string("x\0y", 3)},
    };
    std::string source = "KeyBlock 1\n";
    for (const Escape& e : escapes)
        source += std::string("key ScanCode 1 {SendString(\"") + e.source + "\")}\n";
    source += "}\n";
    TempDir dir;
    const ProgramResult result = Compile(dir, "t", source);
    ASSERT_EQ(result.ExitCode(), 0) << result.out;
    LoadedProgram p;
    Load(p, dir, "t");
    ASSERT_EQ(p.status, 0) << p.binfile.error();
    // Where the next string has to start. Each takes its bytes and a terminator, so the first is
    // at 0, the second at 3 + 1 = 4 and the third at 4 + 2 + 1 = 7.
    long size = 0;
    for (std::size_t n = 0; n < escapes.size(); ++n) {
        SCOPED_TRACE(escapes[n].source);
        const KEY_STATEMENT& t = p.statement(0, static_cast<short>(n));
        EXPECT_EQ(t.sendstring_offset, size);
        // The length is passed so that the comparison reaches past a zero inside the string, as in
        // the last row, and takes in the terminator.
        EXPECT_EQ(std::string(&p.block(0).sendstring_data[t.sendstring_offset], escapes[n].bytes.size() + 1),
                  escapes[n].bytes + '\0');
        size += static_cast<long>(escapes[n].bytes.size()) + 1;
    }
    EXPECT_EQ(p.block_header(0).sendstring_size, size);
}

TEST(KeysCompiler, BlocksNestAndOwnTheirStatements) {
    TempDir dir;
    // The brace behind statement 2 does not count, so KeyBlock 10 opens inside block B. The line
    // of three braces closes only that one, the next brace closes B, statement 5 is back in A, and
    // the last brace closes A. KeyBlock 10 also shows that the opening brace may be left out.
    const ProgramResult result =
        Compile(dir, "t",
                "Mode A 0\nMode B 1\n"
                "key ScanCode 9 {SendChar(9)}\n"  // outside every block: not written
                "KeyBlock A {\n"
                "  key ScanCode 1 {SendChar(1)}\n"
                "  KeyBlock B 0 {\n"
                "    key ScanCode 2 {SendChar(2)} }\n"  // tokens on the line: closes nothing
                "    KeyBlock 10\n"
                "      key ScanCode 3 {SendString(\"\")}\n"
                "      key ScanCode 4 {SendString(\"x\")}\n"
                "    }}}\n"  // one brace line closes one block
                "  }\n"
                "  key ScanCode 5 {SendChar(5)}\n"
                "}\n");
    ASSERT_EQ(result.ExitCode(), 0) << result.out;
    LoadedProgram p;
    Load(p, dir, "t");
    ASSERT_EQ(p.status, 0);
    // Blocks are numbered in the order they open, not the order they close.
    ASSERT_EQ(p.header->number_of_keyblocks, 3);
    // Block 0: A == 1, statements 1 and 5.
    EXPECT_EQ(p.block_header(0).number_of_conditions, 1);
    // A mode is stored as 1000 plus its place among the Mode lines, so A is 1000 and B 1001, while
    // 0 and 1 stand for themselves. A right side that is left out is stored as 1.
    EXPECT_EQ(p.block(0).left_cond_exp[0], 1000);
    EXPECT_EQ(p.block(0).right_cond_exp[0], 1);
    // Statement 9 is in no block, and 5 belongs here although two other blocks lie between it and
    // 1.
    ASSERT_EQ(p.block_header(0).number_of_key_statements, 2);
    EXPECT_EQ(p.statement(0, 0).scan_code, 1);
    EXPECT_EQ(p.statement(0, 1).scan_code, 5);
    // Block 1: B == 0, then A == 1.
    ASSERT_EQ(p.block_header(1).number_of_conditions, 2);
    // A block carries its own condition first and then those around it, from the inside out, so
    // its conditions are complete without looking up its parents.
    EXPECT_EQ(p.block(1).left_cond_exp[0], 1001);
    EXPECT_EQ(p.block(1).right_cond_exp[0], 0);
    EXPECT_EQ(p.block(1).left_cond_exp[1], 1000);
    ASSERT_EQ(p.block_header(1).number_of_key_statements, 1);
    // Block 2: 1 == 1 ("10" reads as 1), then B == 0, then A == 1.
    ASSERT_EQ(p.block_header(2).number_of_conditions, 3);
    EXPECT_EQ(p.block(2).left_cond_exp[0], 1);
    EXPECT_EQ(p.block(2).right_cond_exp[0], 1);
    EXPECT_EQ(p.block(2).left_cond_exp[2], 1000);
    // The empty string takes a byte but no offset.
    EXPECT_EQ(p.block_header(2).sendstring_size, 3);
    EXPECT_EQ(p.statement(2, 0).sendstring_offset, -1);
    EXPECT_EQ(p.statement(2, 1).sendstring_offset, 0);
}

TEST(KeysCompiler, StatementFieldsAndActions) {
    TempDir dir;
    // The macro file mac.cmd is not in the directory, and the map still compiles: such files have
    // to exist only when linking.
    const ProgramResult result =
        Compile(dir, "t",
                "VirtKey First\nVirtKey Second\n"
                "KeyBlock 1\n"
                "key ScanCode 72 {SendChar(AsciiCode)}\n"
                "key AsciiCode 'q' Shift 0 Cntrl 1 Alt * AsciiValid 1 ScanValid 0 {SendChar(ScanCode)}\n"
                "key VirtKey Second {SetModeValue(Late, 1)}\n"
                "key AsciiCode * {PressVirtKey(Second)}\n"
                "key AsciiCode 7 {SendKeystroke}\n"
                "key ScanCode 1 {ExecuteRexx(\"mac.cmd\")}\n"
                "}\nMode Late 0\n");
    ASSERT_EQ(result.ExitCode(), 0) << result.out;
    LoadedProgram p;
    Load(p, dir, "t");
    ASSERT_EQ(p.status, 0);
    const KEY_STATEMENT& any_ascii = p.statement(0, 0);
    // A code that the statement does not name is stored as 1000, which stands for any. In block
    // conditions the same number means the first mode.
    EXPECT_EQ(any_ascii.ascii_code, 1000);
    // AsciiCode and ScanCode as arguments become 1001 and 1002, beyond the numbers SendChar takes,
    // so no literal character can be mistaken for them.
    EXPECT_EQ(any_ascii.first_argument, 1001);
    const KEY_STATEMENT& fields = p.statement(0, 1);
    EXPECT_EQ(fields.ascii_code, 'q');
    EXPECT_EQ(fields.scan_code, 1000);
    EXPECT_EQ(fields.first_argument, 1002);
    // Each field has two bits, from Shift at the bottom to ScanValid at the top, and * is stored
    // as 2: 0 + 4 + 32 + 64 + 0 = 100.
    EXPECT_EQ(std::bit_cast<unsigned short>(fields.flags), 0 | 1 << 2 | 2 << 4 | 1 << 6 | 0 << 8);
    const KEY_STATEMENT& virtual_key = p.statement(0, 2);
    // Virtual keys are numbered from 0 in the order they are declared, so Second is 1.
    EXPECT_EQ(virtual_key.virtkey, 1);
    EXPECT_EQ(virtual_key.ascii_code, -1);
    EXPECT_EQ(virtual_key.scan_code, -1);
    // All five fields hold 3, a value that 0, 1 and * do not give. With both codes at -1 as well,
    // the statement describes no real keystroke.
    EXPECT_EQ(std::bit_cast<unsigned short>(virtual_key.flags), 0x3FF);
    EXPECT_EQ(virtual_key.action, SETMODEVALUE);
    // SetModeValue keeps the bare place of the mode, 0 for Late, without the 1000 that conditions
    // add.
    EXPECT_EQ(virtual_key.first_argument, 0);
    EXPECT_EQ(virtual_key.second_argument, 1);
    EXPECT_EQ(p.statement(0, 3).action, PRESSVIRTKEY);
    EXPECT_EQ(p.statement(0, 3).first_argument, 1);
    EXPECT_EQ(p.statement(0, 4).action, SENDKEYSTROKE);
    EXPECT_EQ(p.statement(0, 5).executerexx_offset, 0);
    EXPECT_STREQ(p.block(0).executerexx_data.get(), "mac.cmd");
    EXPECT_EQ(p.block_header(0).executerexx_size, 8);
}
