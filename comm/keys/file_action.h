// file_action: the byte mover of a key-program walk. The walk hands it every
// element; the action code says whether the bytes go to the sink, come from
// the source, or are built in memory (codes 2 and 3, nothing to move here).
#pragma once

#include <istream>
#include <ostream>

// Action codes of a walk.
enum : short {
    ACTION_SAVE_KOB = 0,
    ACTION_LOAD_KOB = 1,
    ACTION_BUILD_KEYCOMP = 2,
    ACTION_BUILD_KMAPLINK = 3,
    ACTION_SAVE_KEY = 4,
    ACTION_LOAD_KEY = 5,
};

class file_action {
public:
    explicit file_action(short code) : action_code(code) {}

    void action(char* buffer, unsigned length);

    std::istream* source = nullptr;
    std::ostream* sink = nullptr;
    short action_code;
};
