// Whole files read and written at once, and the build tree's programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// Replaces the file with these bytes.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Something, a dangling link included, is there.
bool Exists(const std::filesystem::path& path);

// `size` bytes of a fixed pseudo-random sequence chosen by `seed`.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);
// The same bytes as a string, for files and lines.
std::string RandomText(size_t size, uint32_t seed);

// The build tree's bin/<program>.
std::string Bin(const std::string& program);
// The steady clock in milliseconds.
int64_t NowMs();

}  // namespace testsupport
