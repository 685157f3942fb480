// KeyMapCompiler: turns one key-map source (<base>.map) into a key-program
// object file (<base>.kob). It reads the whole source first (defines, modes,
// virtual keys, blocks, statements, closing braces), then nests the blocks
// and checks the strings, then converts every statement and saves through
// LOADSAVE_BINFILE. Messages go to the given stream; the first error stops
// the compilation and nothing is written.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "keys/key_program.h"
#include "keys/map_tokens.h"

class KeyMapCompiler {
public:
    explicit KeyMapCompiler(std::ostream& out) : out_(out) {}

    // Compiles source into <base>.kob; 0 on success, 1 after an error message.
    int Compile(std::FILE* source, const char* base);

private:
    struct Define {
        std::string name, value;
    };
    struct Mode {
        std::string name;
        short initial_value;
        int line;
    };
    struct VirtKey {
        std::string name;
        int line;
    };
    struct KeyBlock {
        std::string left, right;
        short left_operand, right_operand;
        int line;
        int closing_line = 0;
        std::size_t closing_item = 0;
        int parent = -1;
        short conditions = 1;
        std::vector<int> statements;  // owned statements in source order
        short sendstring_size = 0, executerexx_size = 0;
    };
    enum Field { ASCII_CODE, SCAN_CODE, SHIFT, CNTRL, ALT, ASCII_VALID, SCAN_VALID, FIELDS };
    struct KeyStatement {
        std::string field[FIELDS];
        bool given[FIELDS] = {};
        std::string virtkey_name, action_name, first, second;
        short virtkey = KEY_NOT_USED;
        short pressed_virtkey = KEY_NOT_USED;
        short action = -1;
        int line;
        int block = -1;
        std::string processed;  // SendString text after escapes, ExecuteRexx file name
    };
    enum ItemKind { ITEM_MODE, ITEM_VIRTKEY, ITEM_STATEMENT, ITEM_KEYBLOCK, ITEM_BRACE };
    struct Item {
        ItemKind kind;
        int index;
        int line;
    };

    bool ReadSource(std::FILE* source);
    bool SubstituteDefines(std::string& line);
    bool ParseLine(const std::string& line);
    bool ParseDefine(const std::string& line, const MapTokens& t);
    bool ParseMode(const MapTokens& t);
    bool ParseVirtKey(const MapTokens& t);
    bool ParseKeyBlock(const std::string& line, const MapTokens& t);
    bool ParseKeyStatement(const std::string& line, const MapTokens& t);
    bool ParseClosingBrace();
    bool ResolveOperand(const std::string& operand, short* value) const;
    int FindVirtKey(const std::string& name) const;
    int FindMode(const std::string& name) const;

    bool Level3();
    bool MatchBraces();
    void NestBlocks();
    bool ProcessArguments();
    bool ComputeSizes();

    bool Level4(const char* base);
    bool ConvertStatements();
    bool ConvertStatement(const KeyStatement& s, short* sendstring_at, short* executerexx_at,
                          KEY_STATEMENT* record);
    bool ConvertCode(const KeyStatement& s, Field f, short* value);
    bool ConvertFlag(const KeyStatement& s, Field f, unsigned* value);
    bool ValidateTriggers();
    void BuildModeNames();

    bool TooLong(const std::string& text, std::size_t limit);
    bool Fail(std::initializer_list<std::string> lines);

    std::ostream& out_;
    int lineNumber_ = 0;
    std::vector<Define> defines_;
    std::vector<Mode> modes_;
    std::vector<VirtKey> virtkeys_;
    std::vector<KeyBlock> blocks_;
    std::vector<KeyStatement> statements_;
    std::vector<int> braces_;
    std::vector<Item> items_;

    // Level 4: the program as the build walk hands it out.
    std::vector<std::vector<KEY_STATEMENT>> records_;
    std::vector<std::string> sendstringData_, executerexxData_;
    std::string modeNames_, virtkeyNames_;
    std::vector<short> modeOffsets_, virtkeyOffsets_;
};
