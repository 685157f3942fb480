// kmaplink: links key-program objects into the key file a terminal loads.
// Usage: kmaplink <base> [<base> ...]; the last base also names the output.
// With several inputs the later ones take precedence at run time.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "keys/file_action.h"
#include "keys/key_program_merge.h"
#include "keys/loadsave_binfile.h"

namespace {

// Loads every BASE.kob into a slot of its own, merges the programs two at a time from left to
// right, and saves the last result as LAST.key. With a single input there is no merge and the
// loaded program is saved as it is. One file_action serves all the steps, so its action_code has
// to be set before each one. A failed load or merge preparation ends the run before the key file
// is written.
constexpr int kMaximumInputs = 20;

// One program with the binfile that owns it: header and bin point to memory that binfile deletes,
// so they are valid only while the slot lives.
struct Slot {
    LOADSAVE_BINFILE binfile;
    KEYPROG_HEADER* header = nullptr;
    KEYPROG_BIN* bin = nullptr;
};

int Usage() {
    std::cout << "Error" << std::endl
              << "Command line did not specify a file name base for the kob and key files" << std::endl
              << "Example:  kmaplink vt100" << std::endl
              << "would read from vt100.kob, and create binary key file vt100.key" << std::endl;
    return 1;
}

int Fail(const std::string& what, const std::string& why) {
    std::cout << "Error " << what << ": " << why << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::cout << "Usage: kmaplink BASE [BASE...]" << std::endl
                  << "Links the key-program objects BASE.kob (up to 20, later ones overriding earlier ones)"
                  << std::endl
                  << "into the key file LAST.key that a terminal loads, e.g. kmaplink pckeys vt100; see "
                     "kmaplink(1)."
                  << std::endl;
        return 0;
    }
    if (first.rfind("-", 0) == 0) {
        std::cout << "Error" << std::endl
                  << "Unknown option " << first << " (see kmaplink --help)" << std::endl;
        return 1;
    }
    const int inputs = argc - 1;
    if (inputs > kMaximumInputs) {
        std::cout << "Error, too many files to link together." << std::endl
                  << "Maximum number is: " << kMaximumInputs << std::endl;
        return 1;
    }
    const std::vector<std::string> names(argv + 1, argv + argc);
    for (const std::string& name : names) std::cout << "kob filename: " << name << ".kob" << std::endl;
    std::cout << "key filename: " << names.back() << ".key" << std::endl;

    std::vector<std::unique_ptr<Slot>> slots;
    // n inputs need n - 1 merge results. Three inputs give five slots: 0 to 2 for the inputs, 3
    // and 4 for the results.
    for (int i = 0; i < 2 * inputs - 1; ++i) slots.push_back(std::make_unique<Slot>());
    file_action walk(ACTION_LOAD_KOB);
    for (int i = 0; i < inputs; ++i) {
        Slot& slot = *slots[i];
        if (!slot.binfile.SetFileName(names[i].c_str()))
            return Fail("in file name base " + names[i], "longer than 35 characters");
        walk.action_code = ACTION_LOAD_KOB;
        if (slot.binfile.action(&slot.header, &slot.bin, &walk) != 0)
            return Fail("reading " + names[i] + ".kob", slot.binfile.error());
        std::cout << names[i] << ".kob read in." << std::endl;
    }

    KeyProgramMerge merge;
    int result = 0;
    for (int step = 0; step + 1 < inputs; ++step) {
        // With three inputs, step 0 merges slots 0 and 1 into 3, and step 1 merges slot 3 (3 + 1 -
        // 1) with slot 2 into 4.
        Slot& left = *slots[step == 0 ? 0 : inputs + step - 1];
        Slot& right = *slots[step + 1];
        Slot& out = *slots[inputs + step];
        if (!merge.Prepare(left.header, left.bin, right.header, right.bin))
            return Fail("linking " + names[step + 1] + ".kob", merge.error());
        // Has to come before the build, which reads no file: the walk calls the function table of
        // the output's binfile for each element.
        merge.Install(out.binfile.Access_to_kmaplinkFunctionPointers());
        walk.action_code = ACTION_BUILD_KMAPLINK;
        out.binfile.action(&out.header, &out.bin, &walk);
        result = inputs + step;
    }

    Slot& final = *slots[result];
    // A merged slot has no file name yet. The length needs no second test, since the input loop
    // accepted this same name.
    final.binfile.SetFileName(names.back().c_str());
    std::cout << "Writing key file: " << names.back() << ".key" << std::endl;
    // Saving a key also registers the program's macros and writes LAST.kms, before LAST.key
    // itself.
    walk.action_code = ACTION_SAVE_KEY;
    if (final.binfile.action(&final.header, &final.bin, &walk) != 0)
        return Fail("writing " + names.back() + ".key", final.binfile.error());
    return 0;
}
