// Casts and raw files made to hurt the replay: deep nesting, huge numbers,
// cut and malformed lines, binary bytes. Each is read without harm: what
// reads as an event plays, the rest is counted or taken as raw bytes.
#include <gtest/gtest.h>

#include "host/record/replay_file.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/temp_dir.h"

namespace host {
namespace {

const std::string kHeader = "{\"version\": 2, \"width\": 80, \"height\": 24}\n";

struct HostileCase {
    const char* name;
    std::string bytes;
    bool cast;
    std::size_t pieces;  // for a cast: the events that play
};

class HostileReplay : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileReplay, IsReadWithoutHarm) {
    testsupport::TempDir dir("kaltrix-replay-hostile");
    const std::string path = (dir / "file").string();
    testsupport::WriteFile(path, GetParam().bytes);
    std::string error;
    std::unique_ptr<ReplayFile> file = ReplayFile::Read(path, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->IsCast(), GetParam().cast);
    if (GetParam().cast) {
        EXPECT_EQ(file->Pieces(), GetParam().pieces);
        for (std::size_t i = 0; i < file->Pieces(); ++i) {
            EXPECT_GE(file->Piece(i).seconds, 0);
            EXPECT_LE(file->Piece(i).seconds, ReplayFile::LatestTime);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replay, HostileReplay,
    ::testing::Values(
        HostileCase{"DeeplyNestedEvent", kHeader + std::string(1 << 20, '[') + "\n[1, \"o\", \"ok\"]\n", true, 1},
        HostileCase{"DeeplyNestedHeader", std::string(1 << 20, '[') + "\n", false, 0},
        HostileCase{"HugeAndNegativeTimes",
                    kHeader + "[1e308, \"o\", \"a\"]\n[-5, \"o\", \"b\"]\n[1e999, \"o\", \"c\"]\n[2, \"o\", \"d\"]\n", true,
                    1},
        HostileCase{"HugeSize", "{\"version\": 2, \"width\": 99999999999, \"height\": 24}\n[1, \"o\", \"a\"]\n", false, 0},
        HostileCase{"CutLastLine", kHeader + "[0.5, \"o\", \"whole\"]\n[1.0, \"o\", \"cut", true, 1},
        HostileCase{"BadEscapesAndNul", kHeader + "[1, \"o\", \"\\ud800\"]\n[2, \"o\", \"a\\u0000b\"]\n", true, 1},
        HostileCase{"BinaryBytes", testsupport::RandomText(1 << 16, 3), false, 0}),
    testsupport::ParamName());

}  // namespace
}  // namespace host
