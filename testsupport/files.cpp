/*
 * Gives tests whole-file reads and writes in binary, repeatable pseudo-random data, and a clock
 * for measuring intervals. The byte-vector forms pass through the string forms, so both treat a
 * file alike.
 */
#include "testsupport/files.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>

namespace testsupport {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::string bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Exists(const std::filesystem::path& path) {
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and miss one whose target is
    // gone.
    return lstat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    // Keeps the low 8 bits of each draw. The standard fixes this generator's sequence, so a seed
    // gives the same bytes everywhere, and a shorter size gives a prefix of a longer one.
    for (auto& b : data) b = static_cast<uint8_t>(random());
    return data;
}

std::string RandomText(size_t size, uint32_t seed) {
    std::vector<uint8_t> data = RandomBytes(size, seed);
    return std::string(data.begin(), data.end());
}

std::string Bin(const std::string& program) { return std::string(KALTRIX_BIN_DIR) + "/" + program; }

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace testsupport
