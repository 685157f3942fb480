/*
 * Turns command-line text into screen sizes and a jump limit without an error path. Both readers
 * walk the arguments independently and skip what they don't know, so one command line serves both.
 * A text that is no number counts as 0, and numbers too large are clamped before they are
 * narrowed.
 */
#include "tterm/pm/pm_options.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tterm/pm/pm_term.h"

namespace {

// A decimal number as atol reads it, without its overflow.
long Number(const char* text) {
    char* end = nullptr;
    return std::strtol(text, &end, 10);
}

// With the limits of 10 and 400, a size of 5 becomes 10 and 1000 becomes 400.
std::uint32_t Limited(long value) {
    return static_cast<std::uint32_t>(std::clamp<long>(value, PMTerm::MinimumSize, PMTerm::MaximumSize));
}

}  // namespace

PMSizes ReadSizeOptions(int argc, const char* const* argv) {
    PMSizes sizes;
    struct SizeOption {
        const char* name;
        std::uint32_t* value;
    };
    const SizeOption options[] = {{"-VR", &sizes.virtualSize.row},
                                  {"-VC", &sizes.virtualSize.column},
                                  {"-PR", &sizes.physical.row},
                                  {"-PC", &sizes.physical.column}};
    for (int i = 1; i < argc; ++i) {
        for (const SizeOption& option : options) {
            // An option in last place has no value to take and is passed over.
            if (std::strcmp(argv[i], option.name) != 0 || i + 1 >= argc) continue;
            *option.value = static_cast<std::uint32_t>(std::clamp<long>(Number(argv[++i]), 0, UINT32_MAX));
            break;
        }
    }
    // Limits are applied after the loop, so the defaults pass through them too.
    for (std::uint32_t* value :
         {&sizes.virtualSize.row, &sizes.virtualSize.column, &sizes.physical.row, &sizes.physical.column})
        *value = Limited(*value);
    return sizes;
}

int ReadJumpOptions(int argc, const char* const* argv, int current) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-nojump") == 0) return -1;
        if (std::strcmp(argv[i], "-jlim") == 0 && i + 1 < argc)
            current = static_cast<int>(std::clamp<long>(Number(argv[++i]), INT_MIN, INT_MAX));
    }
    return current;
}
