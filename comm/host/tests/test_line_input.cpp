// What a hostile or broken line may send, fed at random to the host's parts
// that read it: nothing depends on how the bytes were cut, and nothing grows
// beyond what came in.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/lines/telnet_filter.h"
#include "host/lines/utf8_transcoder.h"

using namespace host;

namespace {

std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(byte(random));
    return bytes;
}

// Hands `in` to `feed` in pieces of random sizes (1 to 16 bytes).
template <class Feed>
void InRandomPieces(std::mt19937& random, const std::string& in, Feed feed) {
    std::uniform_int_distribution<std::size_t> piece(1, 16);
    for (std::size_t at = 0; at < in.size();) {
        std::size_t n = std::min(piece(random), in.size() - at);
        feed(in.data() + at, n);
        at += n;
    }
}

}  // namespace

TEST(HostLineInput, RandomBytesToAUtf8LineGiveAtMostOneCellEachHoweverCut) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        std::string in = RandomBytes(random, 4096);
        Utf8Transcoder whole, cut;
        std::string once, pieces;
        whole.FromLine(in.data(), in.size(), once);
        InRandomPieces(random, in, [&](const char* p, std::size_t n) { cut.FromLine(p, n, pieces); });
        ASSERT_EQ(pieces, once) << "round " << round;
        ASSERT_LE(once.size(), in.size());
    }
}

TEST(HostLineInput, RandomBytesToATelnetLineAnswerAtMostOnceForEachRequest) {
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        std::string in = RandomBytes(random, 4096);
        TelnetFilter whole, cut;
        std::string data, reply, cutData, cutReply;
        whole.FromLine(in.data(), in.size(), data, reply);
        InRandomPieces(random, in,
                       [&](const char* p, std::size_t n) { cut.FromLine(p, n, cutData, cutReply); });
        ASSERT_EQ(cutData, data) << "round " << round;
        ASSERT_EQ(cutReply, reply) << "round " << round;
        // Each answer (three bytes) answers a request of three bytes.
        ASSERT_LE(data.size() + reply.size(), in.size());
    }
}
