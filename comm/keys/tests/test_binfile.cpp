// The binary key-program format: the compiled example byte for byte, the
// round trip through the walk, and a reader that refuses broken files.
#include <bit>
#include <cstring>
#include <random>

#include "keys/loadsave_binfile.h"
#include "testsupport/scoped_environment.h"
#include "keys_test_support.h"

using namespace keystest;

namespace {

// Serves as expected compiler output, as reader input and as the base of the crafted files. The
// patches below address it by fixed positions, so a change of its layout means going through them
// as well.
const unsigned char kExampleBytes[59] = {
    0x00, 0x00, 0x00, 0x3F, 0x01, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x1B, 0x4F, 0x41, 0x00, 0xE8, 0x03, 0x01, 0x00,
    0xE8, 0x03, 0x48, 0x00, 0xAA, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0xFF, 0x44, 0x45, 0x43, 0x43, 0x4B, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x00};

// The length is passed explicitly because the bytes contain NULs, at which a plain C string would
// end.
std::string ExampleBytes() {
    return std::string(reinterpret_cast<const char*>(kExampleBytes), sizeof kExampleBytes);
}

}  // namespace

TEST(KeysBinaryFile, ExampleCompilesToTheFiftyNineBytes) {
    TempDir dir;
    const ProgramResult result = Compile(dir, "example", kExampleMap);
    ASSERT_EQ(result.ExitCode(), 0) << result.out;
    EXPECT_EQ(ReadFile(dir / "example.kob"), ExampleBytes());
}

TEST(KeysBinaryFile, ExampleLoadsBackWithEveryField) {
    TempDir dir;
    // The bytes are written directly instead of compiled, so this test checks the reader even when
    // kmapc fails.
    WriteFile(dir / "example.kob", ExampleBytes());
    LoadedProgram l;
    Load(l, dir, "example");
    ASSERT_EQ(l.status, 0) << l.binfile.error();
    ASSERT_NE(l.header, nullptr);
    EXPECT_EQ(l.header->keycomp_version, 0.5f);
    ASSERT_EQ(l.header->number_of_keyblocks, 1);
    // Sizes of names and strings include the closing NUL: "DECCKM" takes 6 + 1 = 7, and ESC O A
    // takes 3 + 1 = 4 below.
    EXPECT_EQ(l.header->modes_header->mode_names_size, 7);
    EXPECT_EQ(l.header->modes_header->number_of_modes, 1);
    EXPECT_EQ(l.header->virtkeys_header->virtkey_names_size, 0);
    EXPECT_EQ(l.header->virtkeys_header->number_of_virtkeys, 0);
    const KEYBLOCK_HEADER& kh = l.header->keyblock_headers[0];
    EXPECT_EQ(kh.sendstring_size, 4);
    EXPECT_EQ(kh.executerexx_size, 0);
    EXPECT_EQ(kh.number_of_key_statements, 1);
    EXPECT_EQ(kh.number_of_conditions, 1);

    const KEYBLOCK_BIN& block = *l.bin->keyblocks[0];
    EXPECT_EQ(std::string(block.sendstring_data.get(), 4), std::string("\x1bOA\0", 4));
    // A block without ExecuteRexx data has a null pointer here, not an empty array, so the size
    // must be looked at before the data is used.
    EXPECT_EQ(block.executerexx_data, nullptr);
    EXPECT_EQ(block.left_cond_exp[0], 1000);
    EXPECT_EQ(block.right_cond_exp[0], 1);
    const KEY_STATEMENT& t = block.key_statements[0];
    EXPECT_EQ(t.ascii_code, 1000);
    EXPECT_EQ(t.scan_code, 72);
    // bit_cast compiles only while FLAGS is as large as an unsigned short, so this pins the size
    // too. 0x02AA is the bit pair 10 five times over, in line with the 2 read from Shift and
    // ScanValid.
    EXPECT_EQ(std::bit_cast<unsigned short>(t.flags), 0x02AA);
    EXPECT_EQ(t.flags.Shift, 2);
    EXPECT_EQ(t.flags.ScanValid, 2);
    EXPECT_EQ(t.virtkey, -1);
    EXPECT_EQ(t.action, SENDSTRING);
    EXPECT_EQ(t.first_argument, 0);
    EXPECT_EQ(t.second_argument, 0);
    EXPECT_EQ(t.sendstring_offset, 0);
    EXPECT_EQ(t.executerexx_offset, -1);
    EXPECT_STREQ(&l.bin->modes->mode_names[l.bin->modes->mode_entries[0].name_offset], "DECCKM");
    EXPECT_EQ(l.bin->modes->mode_entries[0].initial_value, 0);
    EXPECT_EQ(l.bin->virtkeys->virtkey_names, nullptr);
}

TEST(KeysBinaryFile, SaveAfterLoadReproducesEveryByte) {
    TempDir dir;
    // Virtual keys, ExecuteRexx data, nested conditions and an empty
    // SendString (a byte no statement references) all go through the walk.
    const ProgramResult compiled = Compile(dir, "full",
                                           "Mode A 1\nMode B 0\nVirtKey V1\nVirtKey Second\n"
                                           "KeyBlock A {\n"
                                           "key AsciiCode 'x' Shift 1 {SendString(\"\")}\n"
                                           "key AsciiCode 'y' {SendString(\"two\")}\n"
                                           "KeyBlock B 0 {\n"
                                           "key VirtKey Second {ExecuteRexx(\"m.cmd\")}\n"
                                           "key ScanCode 59 {PressVirtKey(Second)}\n"
                                           "}\n}\n");
    ASSERT_EQ(compiled.ExitCode(), 0) << compiled.out;
    const std::string original = ReadFile(dir / "full.kob");
    LoadedProgram l;
    Load(l, dir, "full");
    ASSERT_EQ(l.status, 0) << l.binfile.error();
    // Moves the original away so that the save has to create full.kob; otherwise a save that wrote
    // nothing would still compare equal.
    std::filesystem::rename(dir / "full.kob", dir / "first.kob");
    file_action save(ACTION_SAVE_KOB);
    // The same loader object is used again, so the name and directory set by Load decide where the
    // save goes.
    ASSERT_EQ(l.binfile.action(&l.header, &l.bin, &save), 0) << l.binfile.error();
    EXPECT_EQ(ReadFile(dir / "full.kob"), original);
    EXPECT_FALSE(std::filesystem::exists(dir / "full.kob.part"));
}

TEST(KeysBinaryFile, ProgramWithoutBlocksIsHeaderAndNames) {
    TempDir dir;
    ASSERT_EQ(Compile(dir, "bare", "// nothing but declarations\nMode M 1\nVirtKey K\n").ExitCode(), 0);
    // 14 header bytes, "M\0" + offset + value, "K\0" + offset.
    EXPECT_EQ(ReadFile(dir / "bare.kob").size(), 14u + 2 + 4 + 2 + 2);
    ASSERT_EQ(Compile(dir, "empty", "// nothing\n").ExitCode(), 0);
    // Without declarations only the 14 header bytes remain; the explicit length keeps the NULs in
    // the expected string.
    EXPECT_EQ(ReadFile(dir / "empty.kob"), std::string("\0\0\0\x3f\0\0\0\0\0\0\0\0\0\0", 14));
}

// A crafted file with a description of what is wrong with it.
struct CraftedFile {
    const char* what;
    std::string bytes;
};

// Overwrites bytes in a copy without changing its length. Two-byte values are given low byte
// first: {0xFF, 0x7F} is 32767 and {0xFF, 0xFF} is -1 as a short. The caller keeps the position
// inside the string.
std::string Patched(std::string bytes, std::size_t at, std::initializer_list<unsigned char> values) {
    for (unsigned char v : values) bytes[at++] = static_cast<char>(v);
    return bytes;
}

// The cases fall into two groups. Cut, extended or miscounted files disagree with their own size.
// Patches that leave the counts alone keep all 59 bytes, so the size still agrees and the refusal
// has to come from checking indexes, offsets and string ends.
std::vector<CraftedFile> CraftedFiles() {
    const std::string e = ExampleBytes();
    return {
        {"empty file", ""},
        {"shorter than the header", e.substr(0, 10)},
        {"cut in the block header", e.substr(0, 18)},
        {"cut in the statement", e.substr(0, 40)},
        {"cut in the mode part", e.substr(0, 57)},
        {"one byte too many", e + "x"},
        {"negative block count", Patched(e, 4, {0xFF, 0xFF})},
        {"huge block count", Patched(e, 4, {0xFF, 0x7F})},
        {"huge mode count", Patched(e, 8, {0xFF, 0x7F})},
        {"negative names size", Patched(e, 6, {0xF0, 0xFF})},
        {"huge statement count", Patched(e, 18, {0x00, 0x70})},
        {"condition on a mode that does not exist", Patched(e, 26, {0xE9, 0x03})},
        {"string offset outside the block", Patched(e, 44, {0x04, 0x00})},
        {"mode name offset outside the names", Patched(e, 55, {0x07, 0x00})},
        {"SetModeValue of a missing mode", Patched(e, 38, {0x03, 0x00, 0x05, 0x00})},
        {"PressVirtKey without virtual keys", Patched(e, 38, {0x02, 0x00})},
        {"string without its NUL", Patched(e, 25, {'!'})},
    };
}

TEST(KeysBinaryFile, CraftedFilesAreRefusedWithAReason) {
    for (const CraftedFile& crafted : CraftedFiles()) {
        SCOPED_TRACE(crafted.what);
        TempDir dir;
        WriteFile(dir / "bad.kob", crafted.bytes);
        LoadedProgram l;
        Load(l, dir, "bad");
        EXPECT_NE(l.status, 0);
        // Both pointers must still be null after a refusal, so a caller cannot pick up a half-read
        // program.
        EXPECT_EQ(l.header, nullptr);
        EXPECT_EQ(l.bin, nullptr);
        EXPECT_FALSE(l.binfile.error().empty());
    }
}

TEST(KeysBinaryFile, MissingFileIsReported) {
    TempDir dir;
    LoadedProgram l;
    Load(l, dir, "absent", ACTION_LOAD_KEY);
    EXPECT_NE(l.status, 0);
    // The code ACTION_LOAD_KEY selects the .key name, and the message has to contain it.
    EXPECT_NE(l.binfile.error().find("absent.key"), std::string::npos) << l.binfile.error();
}

TEST(KeysBinaryFile, CountsMustMatchTheFileSize) {
    TempDir dir;
    WriteFile(dir / "bad.kob", ExampleBytes() + "x");
    LoadedProgram l;
    Load(l, dir, "bad");
    EXPECT_EQ(l.binfile.error(), "the counts in the header describe 59 bytes, the file has 60");
}

// Every truncation, every single byte set to a few telling values and a long
// run of random multi-byte damage, through the reader and through a key
// object that then has to stay usable. Under AddressSanitizer this is the
// fuzz run of the reader.
TEST(KeysBinaryFile, DamagedFilesNeverCrashTheReader) {
    TempDir dir;
    // This second seed adds what the example lacks: two modes, a virtual key, nested blocks and
    // further actions.
    ASSERT_EQ(Compile(dir, "seed",
                      "Mode DECCKM 0\nMode LNM 1\nVirtKey Go\n"
                      "KeyBlock 1 {\nkey AsciiCode * AsciiValid 1 {SendChar(AsciiCode)}\n"
                      "key ScanCode 28 {PressVirtKey(Go)}\nkey VirtKey Go {SetModeValue(LNM, 0)}\n"
                      "KeyBlock DECCKM {\nkey ScanCode 72 {SendString(\"^[OA\")}\n"
                      "key ScanCode 73 {ExecuteRexx(\"x.cmd\")}\n}\n}\n")
                  .ExitCode(),
              0);
    std::vector<std::string> seeds{ExampleBytes(), ReadFile(dir / "seed.kob")};
    std::vector<std::string> cases;
    for (const std::string& seed : seeds) {
        // Cuts to every length from 0 to one below the full size. With seven values per byte in
        // the next loop, the 59-byte example alone gives 59 + 59 * 7 = 472 cases. Where a byte
        // already holds the value, the case is the seed undamaged.
        for (std::size_t n = 0; n < seed.size(); ++n) cases.push_back(seed.substr(0, n));
        for (std::size_t at = 0; at < seed.size(); ++at)
            for (unsigned char v : {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xE8, 0x03})
                cases.push_back(Patched(seed, at, {v}));
    }
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 random(20261231);
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = seeds[i % seeds.size()];
        // One to four hits; the start value is drawn once, before the loop. Two hits may fall on
        // the same byte.
        for (int hits = 1 + random() % 4; hits > 0; --hits)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        // About one case in four also changes length, to anything from 0 to 7 bytes more than
        // before: 0 to 66 for the example. Added bytes are 0x7f.
        if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 8), '\x7f');
        cases.push_back(bytes);
    }
    // Points the key object's data directory at the temporary one, where fuzz.key is written for
    // each case.
    testsupport::ScopedEnvironment data{{"KALTRIX_DATA_DIR", dir.path().string()}};
    QuietStandardError quiet;  // each refused file is reported there
    int accepted = 0;
    for (const std::string& bytes : cases) {
        WriteFile(dir / "fuzz.key", bytes);
        RecordingKeyObject keys("fuzz");
        accepted += keys.loaded();
        // These calls run after a refused load as well, since the object has to withstand them
        // without a program. Nothing is checked about their output; the test is that they return.
        keys.SetModeValue("DECCKM", 1);
        for (short scan : {28, 72, 73, 0}) keys.soft_key('a', scan, Keystroke(true, true));
    }
    // Damage to strings and unused words is harmless; the run must have seen
    // both outcomes.
    EXPECT_GT(accepted, 0);
    // The cast keeps the comparison between signed values.
    EXPECT_LT(accepted, static_cast<int>(cases.size()));
}
