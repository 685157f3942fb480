// KeyProgramMerge: one step of the linker. It joins a left and a right key
// program into a new one whose blocks are the left's followed by the right's,
// so the right's are searched first at run time. Modes and virtual keys that
// both declare by the same name become one; the right's own ones are
// appended and its references renumbered.
#pragma once

#include <string>
#include <vector>

#include "keys/element_functions.h"
#include "keys/key_program.h"

class KeyProgramMerge {
public:
    // Builds the renumbering maps; false (with error()) when the result would
    // not fit the format's 16-bit counts.
    bool Prepare(KEYPROG_HEADER* left_header, KEYPROG_BIN* left_bin, KEYPROG_HEADER* right_header,
                 KEYPROG_BIN* right_bin);
    // Stores the twelve merge functions into a build table.
    void Install(ELEMENT_FUNCTIONS* table);
    const std::string& error() const { return error_; }

private:
    // The names of one kind (modes or virtual keys) of both inputs.
    struct NameSet {
        const char* names;
        const short* offsets;  // count entries
        short size;
        short count;
    };
    struct NameMerge {
        int state = 0;               // 0 none, 1 only left, 2 only right, 3 both
        std::vector<short> map;      // right index -> merged index (state 3)
        std::vector<short> lengths;  // name lengths of the right's entries
        std::string appended;        // the right-only names, NUL-terminated
        std::vector<short> appended_offsets;
        long count = 0;
        long size = 0;

        void Build(const NameSet& left, const NameSet& right);
        short Map(short index) const { return state == 3 ? map[index] : index; }
        void Fill(const NameSet& left, const NameSet& right, char* names, short* offsets) const;
    };

    bool FromRight(short block) const { return block >= leftHeader_->number_of_keyblocks; }
    const KEYBLOCK_BIN& Source(short block) const;
    short MapOperand(short block, short operand) const;

    KEYPROG_HEADER* leftHeader_ = nullptr;
    KEYPROG_BIN* leftBin_ = nullptr;
    KEYPROG_HEADER* rightHeader_ = nullptr;
    KEYPROG_BIN* rightBin_ = nullptr;
    std::vector<short> leftModeOffsets_, rightModeOffsets_;
    NameSet leftModes_{}, rightModes_{}, leftVirtkeys_{}, rightVirtkeys_{};
    NameMerge modes_;
    NameMerge virtkeys_;
    std::string error_;
};
