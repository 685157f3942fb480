// kaltrix-rc: compiles a module's resource source into a C++ file that links
// the resource table into the module and registers it at load time (see
// cmake/kaltrix_resources.cmake for the source format, corelib/resource.h for
// the layouts and the lookup).
//
//   kaltrix-rc --module NAME [--program] SOURCE.rc OUTPUT.cpp [DEPFILE]
#include "corelib/resource.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

[[noreturn]] void Fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Beside(const std::string& source, const std::string& name) {
    return name.empty() || name[0] == '/' ? name : DirOf(source) + "/" + name;
}

struct Token {
    enum Kind { End, Number, String, Word, Punct } kind = End;
    std::string text;  // string contents, word, or the punctuation byte
    long value = 0;
    int line = 0;
};

class Lexer {
public:
    Lexer(std::string file, std::string text, std::map<std::string, long>& defines,
          std::set<std::string>& deps)
        : file_(std::move(file)), text_(std::move(text)), defines_(defines), deps_(deps) {}

    std::string Where(int line) const { return file_ + ":" + std::to_string(line); }

    Token Next() {
        SkipSpace();
        Token token;
        token.line = line_;
        if (at_ >= text_.size()) return token;
        char c = text_[at_];
        if (c == '"') return ReadString(token);
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1]))))
            return ReadNumber(token);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = at_;
            while (at_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                ++at_;
            token.text = text_.substr(start, at_ - start);
            if (token.text == "BEGIN" || token.text == "END") {
                token.kind = Token::Punct;
                token.text = token.text == "BEGIN" ? "{" : "}";
                return token;
            }
            auto defined = defines_.find(token.text);
            if (defined != defines_.end()) {
                token.kind = Token::Number;
                token.value = defined->second;
                return token;
            }
            token.kind = Token::Word;
            return token;
        }
        if (std::strchr(",{}|", c)) {
            ++at_;
            token.kind = Token::Punct;
            token.text = std::string(1, c);
            return token;
        }
        Fail(Where(line_), std::string("unexpected character '") + c + "'");
    }

private:
    void SkipSpace() {
        bool lineStart = at_ == 0 || text_[at_ - 1] == '\n';
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (text_.compare(at_, 2, "//") == 0) {
                at_ = text_.find('\n', at_);
                if (at_ == std::string::npos) at_ = text_.size();
            } else if (text_.compare(at_, 2, "/*") == 0) {
                size_t end = text_.find("*/", at_ + 2);
                if (end == std::string::npos) Fail(Where(line_), "unterminated comment");
                for (size_t i = at_; i < end; ++i) line_ += text_[i] == '\n';
                at_ = end + 2;
            } else if (c == '#' && lineStart) {
                size_t end = text_.find('\n', at_);
                if (end == std::string::npos) end = text_.size();
                Directive(text_.substr(at_, end - at_));
                at_ = end;
            } else {
                return;
            }
        }
    }

    // #define NAME number and #include "header" (whose #defines are taken);
    // other directives are ignored so that C headers can be shared.
    void Directive(const std::string& line) {
        std::istringstream in(line.substr(1));
        std::string word;
        in >> word;
        if (word == "define") {
            std::string name, value;
            in >> name >> value;
            char* end = nullptr;
            long number = value.empty() ? 0 : std::strtol(value.c_str(), &end, 0);
            if (!name.empty() && end && *end == 0) defines_[name] = number;
        } else if (word == "include") {
            std::string rest;
            std::getline(in, rest);
            size_t open = rest.find_first_of("\"<"), close = rest.find_last_of("\">");
            if (open == std::string::npos || close <= open) Fail(Where(line_), "#include needs a file name");
            std::string path = Beside(file_, rest.substr(open + 1, close - open - 1));
            std::string header;
            if (!ReadFile(path, header)) Fail(Where(line_), "cannot read " + path);
            deps_.insert(path);
            Lexer nested(path, header, defines_, deps_);
            while (nested.Next().kind != Token::End) {}
        }
    }

    Token& ReadString(Token& token) {
        ++at_;
        token.kind = Token::String;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c == '\n') Fail(Where(line_), "line break inside a string");
            if (c != '\\') {
                token.text += c;
                continue;
            }
            if (at_ >= text_.size()) break;
            char e = text_[at_++];
            switch (e) {
                case 'n':
                    token.text += '\n';
                    break;
                case 't':
                    token.text += '\t';
                    break;
                case 'r':
                    token.text += '\r';
                    break;
                case 'a':
                    token.text += '\a';
                    break;
                case '\\':
                case '"':
                    token.text += e;
                    break;
                case 'x': {
                    int value = 0, digits = 0;
                    for (; digits < 2 && at_ < text_.size() &&
                           std::isxdigit(static_cast<unsigned char>(text_[at_]));
                         ++digits, ++at_)
                        value = value * 16 +
                                (std::isdigit(static_cast<unsigned char>(text_[at_]))
                                     ? text_[at_] - '0'
                                     : std::tolower(static_cast<unsigned char>(text_[at_])) - 'a' + 10);
                    if (digits == 0) Fail(Where(line_), "\\x needs a hexadecimal digit");
                    token.text += static_cast<char>(value);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        int value = e - '0';
                        for (int i = 0; i < 2 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7';
                             ++i)
                            value = value * 8 + (text_[at_++] - '0');
                        token.text += static_cast<char>(value);
                    } else {
                        Fail(Where(line_), std::string("unknown escape \\") + e);
                    }
            }
        }
        if (at_ >= text_.size()) Fail(Where(token.line), "unterminated string");
        ++at_;
        return token;
    }

    Token& ReadNumber(Token& token) {
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        token.value = std::strtol(start, &end, 0);
        at_ += static_cast<size_t>(end - start);
        if (at_ < text_.size() && (text_[at_] == 'L' || text_[at_] == 'l')) ++at_;
        if (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_])))
            Fail(Where(line_), "malformed number");
        token.kind = Token::Number;
        return token;
    }

    std::string file_, text_;
    size_t at_ = 0;
    int line_ = 1;
    std::map<std::string, long>& defines_;
    std::set<std::string>& deps_;
};

void PutWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutLong(Bytes& out, uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

void PutString(Bytes& out, const std::string& text) {
    PutWord(out, static_cast<unsigned>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

class Compiler {
public:
    Compiler(const std::string& source, std::string text)
        : source_(source), lexer_(source, std::move(text), defines_, deps_) {
        deps_.insert(source);
        Advance();
    }

    void Run() {
        while (token_.kind != Token::End) {
            if (token_.kind != Token::Word) Fail(Here(), "a resource statement must start with a keyword");
            std::string keyword = token_.text;
            int line = token_.line;
            Advance();
            if (keyword == "STRINGTABLE")
                StringTable();
            else if (keyword == "BITMAP")
                FileResource(corelib::RT_BITMAP);
            else if (keyword == "POINTER" || keyword == "ICON")
                FileResource(corelib::RT_POINTER);
            else if (keyword == "RCDATA")
                FileResource(corelib::RT_RCDATA);
            else if (keyword == "RESOURCE")
                FileResource(static_cast<unsigned short>(Id("resource type")));
            else if (keyword == "MENU")
                TreeResource(corelib::RT_MENU, keyword, line);
            else if (keyword == "DIALOG" || keyword == "DLGTEMPLATE")
                TreeResource(corelib::RT_DIALOG, keyword, line);
            else if (keyword == "ACCELTABLE")
                TreeResource(corelib::RT_ACCELTABLE, keyword, line);
            else
                Fail(lexer_.Where(line), "unknown resource statement " + keyword);
        }
        for (auto& [bundle, strings] : strings_) {
            Bytes data;
            PutWord(data, codePage_);
            for (const auto& text : strings) {
                if (!text) {
                    data.push_back(0);
                    continue;
                }
                data.push_back(static_cast<unsigned char>(text->size() + 1));
                data.insert(data.end(), text->begin(), text->end());
                data.push_back(0);
            }
            Add(corelib::RT_STRING, bundle, std::move(data), "string bundle", token_.line);
        }
    }

    void Emit(std::ostream& out, const std::string& module, bool program) const {
        out << "// Generated by kaltrix-rc from " << source_ << "; do not edit.\n"
            << "#include \"corelib/resource.h\"\n\nnamespace {\n";
        size_t n = 0;
        for (const auto& [key, data] : resources_) {
            out << "const unsigned char r" << n++ << "[] = {";
            for (size_t i = 0; i < data.size(); ++i)
                out << (i % 16 ? "" : "\n    ") << static_cast<unsigned>(data[i]) << ",";
            out << (data.empty() ? "0" : "") << "};\n";
        }
        out << "const corelib::ResourceEntry entries[] = {\n";
        n = 0;
        for (const auto& [key, data] : resources_)
            out << "    {" << key.first << ", " << key.second << ", r" << n++ << ", " << data.size()
                << "},\n";
        if (resources_.empty()) out << "    {0, 0, nullptr, 0},\n";
        out << "};\nconst corelib::ResourceTable table = {\"" << module << "\", " << (program ? 1 : 0)
            << ", entries, " << resources_.size() << "};\n"
            << "struct Registration {\n"
            << "    Registration() { corelib::RegisterResources(&table); }\n"
            << "    ~Registration() { corelib::DeregisterResources(&table); }\n"
            << "} registration;\n}  // namespace\n";
    }

    const std::set<std::string>& Deps() const { return deps_; }

private:
    std::string Here() const { return lexer_.Where(token_.line); }
    void Advance() { token_ = lexer_.Next(); }
    bool IsPunct(const char* p) const { return token_.kind == Token::Punct && token_.text == p; }
    void Expect(const char* p) {
        if (!IsPunct(p)) Fail(Here(), std::string("expected '") + p + "'");
        Advance();
    }

    long Id(const char* what) {
        if (token_.kind != Token::Number)
            Fail(Here(), std::string("expected ") + what + " (a number or a #define name)");
        long value = token_.value;
        if (value < 0 || value > 0xFFFF) Fail(Here(), std::string(what) + " out of range 0..65535");
        Advance();
        return value;
    }

    // Load options of the old resource compilers mean nothing here.
    void SkipLoadOptions() {
        static const std::set<std::string> options = {"PRELOAD",     "LOADONCALL", "MOVEABLE", "FIXED",
                                                      "DISCARDABLE", "PURE",       "IMPURE"};
        while (token_.kind == Token::Word && options.count(token_.text)) Advance();
    }

    void Add(unsigned short type, unsigned id, Bytes data, const char* what, int line) {
        if (!resources_.emplace(std::make_pair(type, id), std::move(data)).second)
            Fail(lexer_.Where(line), std::string("duplicate ") + what + " " + std::to_string(id));
    }

    void StringTable() {
        SkipLoadOptions();
        if (token_.kind == Token::Number) {
            codePage_ = static_cast<unsigned>(token_.value);
            Advance();
        }
        Expect("{");
        while (!IsPunct("}")) {
            long id = Id("string id");
            if (IsPunct(",")) Advance();
            if (token_.kind != Token::String) Fail(Here(), "expected the string's text");
            if (token_.text.size() > 254)
                Fail(Here(), "string " + std::to_string(id) + " is longer than 254 bytes");
            if (token_.text.find('\0') != std::string::npos)
                Fail(Here(), "string " + std::to_string(id) + " contains a zero byte");
            auto& slot = strings_[static_cast<unsigned>(id / 16 + 1)][static_cast<size_t>(id % 16)];
            if (slot) Fail(Here(), "duplicate string " + std::to_string(id));
            slot = token_.text;
            Advance();
        }
        Advance();
    }

    void FileResource(unsigned short type) {
        SkipLoadOptions();
        int line = token_.line;
        long id = Id("resource id");
        SkipLoadOptions();
        if (token_.kind != Token::String) Fail(Here(), "expected a file name");
        std::string path = Beside(source_, token_.text);
        std::string contents;
        if (!ReadFile(path, contents)) Fail(Here(), "cannot read " + path);
        deps_.insert(path);
        Advance();
        Add(type, static_cast<unsigned>(id), Bytes(contents.begin(), contents.end()), "resource", line);
    }

    void TreeResource(unsigned short type, const std::string& keyword, int line) {
        SkipLoadOptions();
        long id = Id("resource id");
        SkipLoadOptions();
        Bytes data;
        Item(data, keyword, line);
        Add(type, static_cast<unsigned>(id), std::move(data), "resource", line);
    }

    // One argument: a string, or numbers and words joined by '|' (numbers
    // alone are or-ed into one number, anything else is kept as a word).
    void Argument(Bytes& out) {
        if (token_.kind == Token::String) {
            out.push_back(2);
            PutString(out, token_.text);
            Advance();
            return;
        }
        std::vector<Token> parts;
        for (;;) {
            if (token_.kind != Token::Number && token_.kind != Token::Word)
                Fail(Here(), "expected an argument");
            parts.push_back(token_);
            Advance();
            if (!IsPunct("|")) break;
            Advance();
        }
        bool numeric = true;
        long value = 0;
        std::string word;
        for (const Token& part : parts) {
            numeric = numeric && part.kind == Token::Number;
            value |= part.value;
            word += (word.empty() ? "" : "|") +
                    (part.kind == Token::Number ? std::to_string(part.value) : part.text);
        }
        if (numeric) {
            out.push_back(1);
            PutLong(out, static_cast<uint32_t>(value));
        } else {
            out.push_back(3);
            PutString(out, word);
        }
    }

    // KEYWORD [arg {, arg}] [{ items }]; the first argument starts on the
    // keyword's line, so a bare keyword ends where its line does.
    void Item(Bytes& out, const std::string& keyword, int line) {
        size_t start = out.size();
        PutLong(out, 0);
        PutWord(out, 0);
        PutWord(out, 0);
        PutString(out, keyword);
        unsigned args = 0, children = 0;
        bool more = token_.line == line && (token_.kind == Token::String || token_.kind == Token::Number ||
                                            (token_.kind == Token::Word));
        while (more) {
            Argument(out);
            ++args;
            more = IsPunct(",");
            if (more) Advance();
        }
        if (IsPunct("{")) {
            Advance();
            while (!IsPunct("}")) {
                if (token_.kind != Token::Word) Fail(Here(), "expected an item keyword");
                std::string child = token_.text;
                int childLine = token_.line;
                Advance();
                Item(out, child, childLine);
                ++children;
            }
            Advance();
        }
        if (args > 0xFFFF || children > 0xFFFF) Fail(Here(), "item " + keyword + " is too large");
        Bytes header;
        PutLong(header, static_cast<uint32_t>(out.size() - start));
        PutWord(header, args);
        PutWord(header, children);
        std::copy(header.begin(), header.end(), out.begin() + static_cast<long>(start));
    }

    std::string source_;
    std::map<std::string, long> defines_;
    std::set<std::string> deps_;
    Lexer lexer_;
    Token token_;
    unsigned codePage_ = 437;
    std::map<unsigned, std::array<std::optional<std::string>, 16>> strings_;
    std::map<std::pair<unsigned, unsigned>, Bytes> resources_;
};

std::string MakeEscape(const std::string& path) {
    std::string out;
    for (char c : path) out += c == ' ' ? std::string("\\ ") : std::string(1, c);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module;
    bool program = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc)
            module = argv[++i];
        else if (arg == "--program")
            program = true;
        else
            files.push_back(arg);
    }
    if (module.empty() || files.size() < 2 || files.size() > 3) {
        std::fprintf(stderr, "usage: kaltrix-rc --module NAME [--program] SOURCE.rc OUTPUT.cpp [DEPFILE]\n");
        return 1;
    }
    std::string text;
    if (!ReadFile(files[0], text)) Fail(files[0], "cannot read the resource source");
    Compiler compiler(files[0], text);
    compiler.Run();

    std::ostringstream generated;
    compiler.Emit(generated, module, program);
    std::ofstream out(files[1], std::ios::binary);
    out << generated.str();
    if (!out.flush()) Fail(files[1], "cannot write the output");
    if (files.size() == 3) {
        std::ofstream deps(files[2]);
        deps << MakeEscape(files[1]) << ":";
        for (const std::string& dep : compiler.Deps()) deps << " \\\n  " << MakeEscape(dep);
        deps << "\n";
        if (!deps.flush()) Fail(files[2], "cannot write the dependency file");
    }
    return 0;
}
