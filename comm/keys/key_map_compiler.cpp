// The key-map compiler.
#include "keys/key_map_compiler.h"

#include <algorithm>

#include "keys/loadsave_binfile.h"
#include "keys/sendstring_escapes.h"

namespace {

// Capacities of the language.
constexpr std::size_t kMaximumDefines = 399;
constexpr std::size_t kMaximumModes = 399;
constexpr std::size_t kMaximumVirtKeys = 399;
constexpr std::size_t kMaximumKeyBlocks = 199;
constexpr std::size_t kMaximumStatements = 2000;
constexpr std::size_t kMaximumBraces = 200;
constexpr std::size_t kMaximumPiece = 254;   // characters read as one line
constexpr std::size_t kMaximumLine = 255;    // after define substitution
constexpr std::size_t kMaximumName = 39;     // modes, virtual keys
constexpr std::size_t kMaximumOperand = 19;  // block operands, statement names and arguments
constexpr std::size_t kMaximumFieldValue = 5;
constexpr float kKeyCompVersion = 0.5f;

const char* const kFieldNames[] = {"AsciiCode", "ScanCode",   "Shift",    "Cntrl",
                                   "Alt",       "AsciiValid", "ScanValid"};
const char* const kActionNames[] = {"SendChar",     "SendString",  "PressVirtKey",
                                    "SetModeValue", "ExecuteRexx", "SendKeystroke"};

std::string Text(long n) { return std::to_string(n); }

// Leading decimal digits; none reads as 0.
long LeadingNumber(const std::string& text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 100000) break;
    }
    return value;
}

// A character written as 'c' or as a decimal number of at most three digits.
bool CharacterCode(const std::string& text, short* value) {
    if (text.size() == 3 && text[0] == '\'') {
        *value = static_cast<unsigned char>(text[1]);
        return true;
    }
    if (text.empty() || text.size() > 3 || LeadingNumber(text) > 255) return false;
    *value = static_cast<short>(LeadingNumber(text));
    return true;
}

// 0 or 1 written as a decimal number.
bool SwitchValue(const std::string& text, short* value) {
    if (text.empty() || text[0] < '0' || text[0] > '9' || LeadingNumber(text) > 1) return false;
    *value = static_cast<short>(LeadingNumber(text));
    return true;
}

bool Quoted(const std::string& argument) {
    return argument.size() >= 2 && argument.front() == '"' && argument.back() == '"';
}

}  // namespace

bool KeyMapCompiler::Fail(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) out_ << line << std::endl;
    return false;
}

bool KeyMapCompiler::TooLong(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return false;
    Fail({"Error in line: " + Text(lineNumber_),
          text + "  is longer than " + Text(static_cast<long>(limit)) + " characters"});
    return true;
}

int KeyMapCompiler::Compile(std::FILE* source, const char* base) {
    return ReadSource(source) && Level3() && Level4(base) ? 0 : 1;
}

// ---- levels 1 and 2: line by line ----

bool KeyMapCompiler::ReadSource(std::FILE* source) {
    for (;;) {
        std::string line;
        int c = 0;
        while (line.size() < kMaximumPiece && (c = std::fgetc(source)) != EOF) {
            line.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        if (line.empty() && c == EOF) return true;
        ++lineNumber_;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();  // maps written with CR LF line ends
        if (line.empty()) continue;
        if (!defines_.empty() && !SubstituteDefines(line)) return false;
        if (!ParseLine(line)) return false;
    }
}

bool KeyMapCompiler::SubstituteDefines(std::string& line) {
    const MapTokens t = TokenizeMapLine(line);
    std::string rebuilt;
    for (const MapToken& token : t.tokens) {
        rebuilt += token.prefix;
        const auto define = std::find_if(defines_.begin(), defines_.end(),
                                         [&](const Define& d) { return d.name == token.text; });
        rebuilt += define == defines_.end() ? token.text : define->value;
        if (rebuilt.size() > kMaximumLine)
            return Fail({"Error in line " + Text(lineNumber_),
                         "line length exceeded 255 characters due to define substitution."});
    }
    if (rebuilt.size() + t.trailer.size() > kMaximumLine) {
        out_ << rebuilt << t.trailer << std::endl;
        out_ << "String Length:" << t.trailer.size() << " " << rebuilt.size() + t.trailer.size() << std::endl;
        return Fail({"Error in line " + Text(lineNumber_),
                     "line length exceeded 255 characters due to define substitution."});
    }
    line = rebuilt + t.trailer;
    return true;
}

bool KeyMapCompiler::ParseLine(const std::string& line) {
    const MapTokens t = TokenizeMapLine(line);
    if (t.tokens.empty()) return t.trailer.find('}') == std::string::npos || ParseClosingBrace();
    const std::string& first = t.tokens[0].text;
    if (first == "define" && t.tokens[0].prefix == "#") return ParseDefine(line, t);
    if (first == "Mode") return ParseMode(t);
    if (first == "VirtKey") return ParseVirtKey(t);
    if (first == "KeyBlock") return ParseKeyBlock(line, t);
    if (first == "key") return ParseKeyStatement(line, t);
    return true;  // comments ("//") and every other line
}

bool KeyMapCompiler::ParseDefine(const std::string& line, const MapTokens& t) {
    if (defines_.size() == kMaximumDefines) return Fail({"Too many defines in file"});
    if (t.tokens.size() < 2) return Fail({"Error in line: " + Text(lineNumber_), "#define needs a name"});
    Define define{t.tokens[1].text, {}};
    if (t.tokens.size() > 2) {
        define.value = line.substr(t.tokens[2].position);
        define.value.erase(define.value.find_last_not_of(" \t") + 1);
    }
    if (TooLong(define.name, kMaximumLine) || TooLong(define.value, kMaximumLine)) return false;
    const auto earlier = std::find_if(defines_.begin(), defines_.end(),
                                      [&](const Define& d) { return d.name == define.value; });
    if (earlier != defines_.end()) define.value = earlier->value;
    for (Define& d : defines_)
        if (d.value == define.name) d.value = define.value;
    defines_.push_back(define);
    return true;
}

bool KeyMapCompiler::ParseMode(const MapTokens& t) {
    short initial_value = 0;
    if (t.tokens.size() < 3 || !SwitchValue(t.tokens[2].text, &initial_value))
        return Fail({"ERROR in Mode second argument at line#: " + Text(lineNumber_)});
    if (modes_.size() == kMaximumModes) return Fail({"too many modes"});
    if (TooLong(t.tokens[1].text, kMaximumName)) return false;
    modes_.push_back({t.tokens[1].text, initial_value, lineNumber_});
    items_.push_back({ITEM_MODE, static_cast<int>(modes_.size() - 1), lineNumber_});
    return true;
}

bool KeyMapCompiler::ParseVirtKey(const MapTokens& t) {
    if (virtkeys_.size() == kMaximumVirtKeys) return Fail({"too many virtkeys"});
    if (t.tokens.size() < 2) return Fail({"Error in line: " + Text(lineNumber_), "VirtKey needs a name"});
    if (TooLong(t.tokens[1].text, kMaximumName)) return false;
    virtkeys_.push_back({t.tokens[1].text, lineNumber_});
    items_.push_back({ITEM_VIRTKEY, static_cast<int>(virtkeys_.size() - 1), lineNumber_});
    return true;
}

int KeyMapCompiler::FindMode(const std::string& name) const {
    for (std::size_t i = 0; i < modes_.size(); ++i)
        if (modes_[i].name == name) return static_cast<int>(i);
    return -1;
}

int KeyMapCompiler::FindVirtKey(const std::string& name) const {
    for (std::size_t i = 0; i < virtkeys_.size(); ++i)
        if (virtkeys_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool KeyMapCompiler::ResolveOperand(const std::string& operand, short* value) const {
    if (!operand.empty() && (operand[0] == '0' || operand[0] == '1')) {
        *value = operand[0] == '0' ? 0 : 1;
        return true;
    }
    const int mode = FindMode(operand);
    if (mode < 0) return false;
    *value = static_cast<short>(MODE_OPERAND_BASE + mode);
    return true;
}

bool KeyMapCompiler::ParseKeyBlock(const std::string& line, const MapTokens& t) {
    if (blocks_.size() == kMaximumKeyBlocks) return Fail({"too many KeyBlocks"});
    KeyBlock block;
    block.left = t.tokens.size() > 1 ? t.tokens[1].text : "";
    block.right = t.tokens.size() > 2 ? t.tokens[2].text : "1";
    block.line = lineNumber_;
    if (TooLong(block.left, kMaximumOperand) || TooLong(block.right, kMaximumOperand)) return false;
    if (!ResolveOperand(block.left, &block.left_operand))
        return Fail({"Error in line: " + Text(lineNumber_), line,
                     block.left + "  must be 0, 1 or a defined mode", "key compilation halted"});
    if (!ResolveOperand(block.right, &block.right_operand))
        return Fail({"Error in line: " + Text(lineNumber_), block.right + "  must be 0, 1 or a defined mode",
                     "key compilation halted"});
    blocks_.push_back(block);
    items_.push_back({ITEM_KEYBLOCK, static_cast<int>(blocks_.size() - 1), lineNumber_});
    return true;
}

bool KeyMapCompiler::ParseKeyStatement(const std::string& line, const MapTokens& t) {
    if (statements_.size() == kMaximumStatements) return Fail({"Too many key statements"});
    KeyStatement s;
    s.line = lineNumber_;
    const std::string here = Text(lineNumber_);
    const auto undefined_virtkey = [&](const std::string& name) {
        return Fail({"Error found in line#: " + here, name + " is not a defined virtkey."});
    };
    std::size_t i = 1;
    for (; i < t.tokens.size(); i += 2) {
        const MapToken& token = t.tokens[i];
        const std::string value = i + 1 < t.tokens.size() ? t.tokens[i + 1].text : "";
        const auto field = std::find(std::begin(kFieldNames), std::end(kFieldNames), token.text);
        if (field != std::end(kFieldNames)) {
            if (i + 1 == t.tokens.size())
                return Fail({"Error in key statement at line#: " + here, token.text + " needs a value"});
            if (TooLong(value, kMaximumFieldValue)) return false;
            s.field[field - std::begin(kFieldNames)] = value;
            s.given[field - std::begin(kFieldNames)] = true;
            continue;
        }
        if (token.text == "VirtKey") {
            const int virtkey = FindVirtKey(value);
            if (virtkey < 0) return undefined_virtkey(value);
            s.virtkey_name = value;
            s.virtkey = static_cast<short>(virtkey);
            continue;
        }
        break;
    }
    if (i >= t.tokens.size() || t.tokens[i].prefix.find('{') == std::string::npos) {
        if (i < t.tokens.size())
            return Fail({"Error in key statement at line#: " + here, line,
                         t.tokens[i].text + "  must be one of AsciiCode, ScanCode, Shift, Cntrl,",
                         "Alt, AsciiValid, or ScanValid"});
        return Fail({"Error in key statement at line#: " + here,
                     "Action Function is incorrect, should be one of: ",
                     "SendChar, SendString, PressVirtKey, SetModeValue, ExecuteRexx, SendKeystroke"});
    }
    s.action_name = t.tokens[i].text;
    const auto action = std::find(std::begin(kActionNames), std::end(kActionNames), s.action_name);
    if (action == std::end(kActionNames))
        return Fail({"Error in key statement at line#: " + here,
                     "Action Function is incorrect, should be one of: ",
                     "SendChar, SendString, PressVirtKey, SetModeValue, ExecuteRexx, SendKeystroke"});
    s.action = static_cast<short>(action - std::begin(kActionNames));
    s.first = i + 1 < t.tokens.size() ? t.tokens[i + 1].text : "";
    s.second = i + 2 < t.tokens.size() ? t.tokens[i + 2].text : "";
    if (TooLong(s.first, kMaximumOperand) || TooLong(s.second, kMaximumOperand)) return false;
    if (s.action == PRESSVIRTKEY) {
        const int virtkey = FindVirtKey(s.first);
        if (virtkey < 0) return undefined_virtkey(s.first);
        s.pressed_virtkey = static_cast<short>(virtkey);
    }
    statements_.push_back(s);
    items_.push_back({ITEM_STATEMENT, static_cast<int>(statements_.size() - 1), lineNumber_});
    return true;
}

bool KeyMapCompiler::ParseClosingBrace() {
    if (braces_.size() == kMaximumBraces) return Fail({"Too many closing braces"});
    braces_.push_back(lineNumber_);
    items_.push_back({ITEM_BRACE, static_cast<int>(braces_.size() - 1), lineNumber_});
    return true;
}

// ---- level 3: nesting and strings ----

bool KeyMapCompiler::Level3() {
    out_ << "Beginning level3 parsing." << std::endl;
    out_ << "Number of KeyBlocks: " << blocks_.size() << std::endl;
    out_ << "Number of Closing Braces: " << braces_.size() << std::endl;
    if (!MatchBraces()) return false;
    NestBlocks();
    return ProcessArguments() && ComputeSizes();
}

bool KeyMapCompiler::MatchBraces() {
    for (std::size_t p = 0; p < items_.size(); ++p) {
        if (items_[p].kind != ITEM_KEYBLOCK) continue;
        KeyBlock& block = blocks_[items_[p].index];
        int depth = 0;
        bool closed = false;
        for (std::size_t q = p + 1; q < items_.size() && !closed; ++q) {
            if (items_[q].kind == ITEM_KEYBLOCK) {
                ++depth;
            } else if (items_[q].kind == ITEM_BRACE) {
                if (depth > 0) {
                    --depth;
                } else {
                    block.closing_line = items_[q].line;
                    block.closing_item = q;
                    closed = true;
                }
            }
        }
        if (!closed)
            return Fail({"Cannot find closing brace for keyblock#: " + Text(items_[p].index),
                         "Located at line#: " + Text(block.line)});
    }
    return true;
}

void KeyMapCompiler::NestBlocks() {
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
        for (int j = static_cast<int>(k) - 1; j >= 0; --j)
            if (blocks_[j].closing_line > blocks_[k].line) {
                blocks_[k].parent = j;
                break;
            }
        for (int a = blocks_[k].parent; a >= 0; a = blocks_[a].parent) ++blocks_[k].conditions;
    }
    for (std::size_t p = 0; p < items_.size(); ++p) {
        if (items_[p].kind != ITEM_KEYBLOCK) continue;
        const int owner = items_[p].index;
        for (std::size_t q = p + 1; q < blocks_[owner].closing_item; ++q) {
            if (items_[q].kind == ITEM_KEYBLOCK) {
                q = blocks_[items_[q].index].closing_item;
            } else if (items_[q].kind == ITEM_STATEMENT) {
                statements_[items_[q].index].block = owner;
                blocks_[owner].statements.push_back(items_[q].index);
            }
        }
    }
}

bool KeyMapCompiler::ProcessArguments() {
    for (KeyStatement& s : statements_) {
        if (s.action != SENDSTRING && s.action != EXECUTEREXX) continue;
        if (!Quoted(s.first))
            return Fail({"Key statement on line: " + Text(s.line) + "  has an incorrect " + s.action_name +
                         " argument"});
        s.processed = s.first.substr(1, s.first.size() - 2);
        if (s.action == SENDSTRING) s.processed = ProcessSendStringEscapes(s.processed);
    }
    return true;
}

bool KeyMapCompiler::ComputeSizes() {
    for (KeyBlock& block : blocks_) {
        long sendstring = 0, executerexx = 0;
        for (int index : block.statements) {
            const KeyStatement& s = statements_[index];
            if (s.action == SENDSTRING) sendstring += static_cast<long>(s.processed.size()) + 1;
            if (s.action == EXECUTEREXX) executerexx += static_cast<long>(s.processed.size()) + 1;
        }
        if (sendstring > 32767 || executerexx > 32767)
            return Fail({"Error in line: " + Text(block.line),
                         "the strings of this key block take more than 32767 bytes"});
        block.sendstring_size = static_cast<short>(sendstring);
        block.executerexx_size = static_cast<short>(executerexx);
    }
    return true;
}

// ---- level 4: conversion and saving ----

bool KeyMapCompiler::ConvertCode(const KeyStatement& s, Field f, short* value) {
    const std::string& text = s.field[f];
    if (!s.given[f]) {
        *value = s.virtkey_name.empty() ? KEY_ANY : KEY_NOT_USED;
        return true;
    }
    if (text == "*") {
        *value = KEY_ANY;
        return true;
    }
    if (CharacterCode(text, value)) return true;
    return Fail({"ERROR in " + std::string(kFieldNames[f]) + " argument at line#: " + Text(s.line)});
}

bool KeyMapCompiler::ConvertFlag(const KeyStatement& s, Field f, unsigned* value) {
    if (!s.given[f]) {
        *value = s.virtkey_name.empty() ? 2 : 3;
        return true;
    }
    switch (s.field[f][0]) {
        case '*':
            *value = 2;
            return true;
        case '0':
            *value = 0;
            return true;
        case '1':
            *value = 1;
            return true;
        default:
            break;
    }
    const std::string name = kFieldNames[f];
    return Fail({"ERROR in " + name + " argument at line#: " + Text(s.line),
                 name + " argument should be a 0 or 1 or *"});
}

bool KeyMapCompiler::ConvertStatement(const KeyStatement& s, short* sendstring_at, short* executerexx_at,
                                      KEY_STATEMENT* r) {
    *r = KEY_STATEMENT{};
    r->virtkey = s.virtkey;
    r->action = s.action;
    r->sendstring_offset = KEY_NOT_USED;
    r->executerexx_offset = KEY_NOT_USED;
    unsigned flag[FIELDS] = {};
    if (!ConvertCode(s, ASCII_CODE, &r->ascii_code) || !ConvertCode(s, SCAN_CODE, &r->scan_code))
        return false;
    for (Field f : {SHIFT, CNTRL, ALT, ASCII_VALID, SCAN_VALID})
        if (!ConvertFlag(s, f, &flag[f])) return false;
    r->flags.Shift = flag[SHIFT] & 3;
    r->flags.Cntrl = flag[CNTRL] & 3;
    r->flags.Alt = flag[ALT] & 3;
    r->flags.AsciiValid = flag[ASCII_VALID] & 3;
    r->flags.ScanValid = flag[SCAN_VALID] & 3;

    const std::string here = Text(s.line);
    switch (s.action) {
        case SENDCHAR:
            if (s.first == "AsciiCode")
                r->first_argument = SEND_KEY_ASCII;
            else if (s.first == "ScanCode")
                r->first_argument = SEND_KEY_SCAN;
            else if (s.first == "*" || !CharacterCode(s.first, &r->first_argument))
                return Fail({"ERROR in SendChar argument at line#: " + here});
            break;
        case SENDSTRING:
        case EXECUTEREXX: {
            short& at = s.action == SENDSTRING ? *sendstring_at : *executerexx_at;
            if (!s.processed.empty()) {
                (s.action == SENDSTRING ? r->sendstring_offset : r->executerexx_offset) = at;
                at = static_cast<short>(at + s.processed.size() + 1);
            }
            break;
        }
        case PRESSVIRTKEY:
            r->first_argument = s.pressed_virtkey;
            break;
        case SETMODEVALUE: {
            const int mode = FindMode(s.first);
            if (mode < 0) return Fail({"ERROR in SetModeValue first argument at line#: " + here});
            if (!SwitchValue(s.second, &r->second_argument))
                return Fail({"ERROR in SetModeValue second argument at line#: " + here});
            r->first_argument = static_cast<short>(mode);
            break;
        }
        default:
            break;
    }
    return true;
}

bool KeyMapCompiler::ConvertStatements() {
    for (const KeyBlock& block : blocks_) {
        std::vector<KEY_STATEMENT> records;
        std::string sendstring(block.sendstring_size, '\0');
        std::string executerexx(block.executerexx_size, '\0');
        short sendstring_at = 0, executerexx_at = 0;
        for (int index : block.statements) {
            const KeyStatement& s = statements_[index];
            KEY_STATEMENT record;
            if (!ConvertStatement(s, &sendstring_at, &executerexx_at, &record)) return false;
            if (record.sendstring_offset != KEY_NOT_USED)
                sendstring.replace(record.sendstring_offset, s.processed.size(), s.processed);
            if (record.executerexx_offset != KEY_NOT_USED)
                executerexx.replace(record.executerexx_offset, s.processed.size(), s.processed);
            records.push_back(record);
        }
        records_.push_back(std::move(records));
        sendstringData_.push_back(std::move(sendstring));
        executerexxData_.push_back(std::move(executerexx));
    }
    return true;
}

bool KeyMapCompiler::ValidateTriggers() {
    for (const KeyBlock& block : blocks_)
        for (int index : block.statements) {
            const KeyStatement& s = statements_[index];
            const bool keystroke =
                std::any_of(std::begin(s.given), std::end(s.given), [](bool g) { return g; });
            const std::string here = "ERROR in key statement at line#: " + Text(s.line);
            if (!s.virtkey_name.empty() && keystroke)
                return Fail({here, "A key statement cannot be directly triggered by both",
                             "a virtual key and a real keystroke."});
            if (s.virtkey_name.empty() && !s.given[ASCII_CODE] && !s.given[SCAN_CODE])
                return Fail(
                    {here,
                     "A key statement must be directly triggered by a virtual key or a real keystroke."});
        }
    return true;
}

void KeyMapCompiler::BuildModeNames() {
    for (const Mode& m : modes_) {
        modeOffsets_.push_back(static_cast<short>(modeNames_.size()));
        modeNames_ += m.name;
        modeNames_.push_back('\0');
    }
    for (const VirtKey& v : virtkeys_) {
        virtkeyOffsets_.push_back(static_cast<short>(virtkeyNames_.size()));
        virtkeyNames_ += v.name;
        virtkeyNames_.push_back('\0');
    }
}

bool KeyMapCompiler::Level4(const char* base) {
    if (!ConvertStatements()) return false;
    BuildModeNames();

    LOADSAVE_BINFILE binfile;
    ELEMENT_FUNCTIONS& table = *binfile.Access_to_KeyCompFunctionPointers();
    table.keycomp_version = [](float* version) { *version = kKeyCompVersion; };
    table.number_of_keyblocks = [this](short* blocks) { *blocks = static_cast<short>(blocks_.size()); };
    table.modes_header = [this](KEYPROG_HEADER* h) {
        h->modes_header->mode_names_size = static_cast<short>(modeNames_.size());
        h->modes_header->number_of_modes = static_cast<short>(modes_.size());
    };
    table.virtkeys_header = [this](KEYPROG_HEADER* h) {
        h->virtkeys_header->virtkey_names_size = static_cast<short>(virtkeyNames_.size());
        h->virtkeys_header->number_of_virtkeys = static_cast<short>(virtkeys_.size());
    };
    table.keyblock_header = [this](KEYPROG_HEADER* h, short b) {
        h->keyblock_headers[b] = {blocks_[b].sendstring_size, blocks_[b].executerexx_size,
                                  static_cast<short>(blocks_[b].statements.size()), blocks_[b].conditions};
    };
    table.sendstring_data = [this](KEYPROG_BIN* bin, short b) {
        std::copy(sendstringData_[b].begin(), sendstringData_[b].end(),
                  bin->keyblocks[b]->sendstring_data.get());
    };
    table.executerexx_data = [this](KEYPROG_BIN* bin, short b) {
        std::copy(executerexxData_[b].begin(), executerexxData_[b].end(),
                  bin->keyblocks[b]->executerexx_data.get());
    };
    // Condition 0 is the block's own comparison, then each enclosing block's.
    const auto condition_block = [this](short b, short c) {
        int block = b;
        for (; c > 0; --c) block = blocks_[block].parent;
        return block;
    };
    table.left_cond_exp = [this, condition_block](KEYPROG_BIN* bin, short b, short c) {
        bin->keyblocks[b]->left_cond_exp[c] = blocks_[condition_block(b, c)].left_operand;
    };
    table.right_cond_exp = [this, condition_block](KEYPROG_BIN* bin, short b, short c) {
        bin->keyblocks[b]->right_cond_exp[c] = blocks_[condition_block(b, c)].right_operand;
    };
    table.key_statement = [this](KEYPROG_BIN* bin, short b, short n) {
        bin->keyblocks[b]->key_statements[n] = records_[b][n];
    };
    table.modes_post_header = [this](KEYPROG_BIN* bin) {
        std::copy(modeNames_.begin(), modeNames_.end(), bin->modes->mode_names.get());
        for (std::size_t i = 0; i < modes_.size(); ++i)
            bin->modes->mode_entries[i] = {modeOffsets_[i], modes_[i].initial_value};
    };
    table.virtkeys_post_header = [this](KEYPROG_BIN* bin) {
        std::copy(virtkeyNames_.begin(), virtkeyNames_.end(), bin->virtkeys->virtkey_names.get());
        std::copy(virtkeyOffsets_.begin(), virtkeyOffsets_.end(),
                  bin->virtkeys->virtkey_name_offsets.get());
    };

    KEYPROG_HEADER* header = nullptr;
    KEYPROG_BIN* bin = nullptr;
    file_action walk(ACTION_BUILD_KEYCOMP);
    binfile.action(&header, &bin, &walk);
    if (!ValidateTriggers()) return false;
    binfile.SetFileName(base);
    walk.action_code = ACTION_SAVE_KOB;
    if (binfile.action(&header, &bin, &walk) != 0)
        return Fail({"Error writing " + std::string(binfile.kob()) + ": " + binfile.error()});
    out_ << "Binary file created." << std::endl;
    return true;
}
