// Random byte streams for the engines' hostile-input tests: any byte, with a
// bias towards those that start, fill and end sequences and strings
// (ESC, [, parameters, intermediates, final bytes letters or not, the string
// introducers, BEL, CAN, SUB and the line controls), so that deep and odd
// sequences come up often.
#pragma once

#include <random>
#include <string>

namespace random_stream {

inline std::string Next(std::mt19937& random) {
    static const std::string alphabet =
        "\x1b\x1b\x1b[[[;;:0123456789?=>< !\"#$%()*+/@`{|}~mHJKLABCDfnhlqrsugcxO78DEMZP]X^_\\"
        "\r\n\b\t\x07\x0e\x0f\x18\x1a abc\x7f\xff\xc4\x9c";
    std::string bytes;
    const int length = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i)
        bytes += random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    return bytes;
}

}  // namespace random_stream
