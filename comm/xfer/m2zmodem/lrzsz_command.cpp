/*
 * Translates the adapter's own option words into a descriptor number and an lrzsz argument vector.
 * ParseCommandLine first reads all the words into local settings, then checks that they fit
 * together, and only then builds argv, so the order of the options does not matter. Any failure
 * gives an empty result with the reason in error.
 */
#include "xfer/m2zmodem/lrzsz_command.h"

#include "xfer/external/argument_splitter.h"

#include <charconv>
#include <set>

namespace m2zmodem {

namespace {

enum class Protocol { Xmodem, Xmodem1K, Ymodem, Zmodem };

std::optional<Protocol> ProtocolNamed(const std::string& name) {
    if (name == "XMODEM") return Protocol::Xmodem;
    if (name == "XMODEM1K") return Protocol::Xmodem1K;
    if (name == "YMODEM" || name == "YMODEMB" || name == "YMODEMG" || name == "YMODEMGB")
        return Protocol::Ymodem;
    if (name == "ZMODEM") return Protocol::Zmodem;
    return std::nullopt;
}

std::optional<int> Number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the end of the text rejects "3x", and from_chars itself takes neither leading
    // blanks nor a plus sign. Empty, negative and overflowing input is refused as well.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

const char* ProgramFor(Protocol protocol, bool send) {
    switch (protocol) {
        case Protocol::Xmodem:
        case Protocol::Xmodem1K:
            return send ? "sx" : "rx";
        case Protocol::Ymodem:
            return send ? "sb" : "rb";
        case Protocol::Zmodem:
            break;
    }
    return send ? "sz" : "rz";
}

}  // namespace

std::optional<LrzszCommand> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    // A Zmodem resume (-res) would let rz continue any file of the sender's
    // name; the module's downloads start in an empty directory anyway.
    static const std::set<std::string> kWithoutEffect = {"-d", "-h", "-n", "-pm", "-res"};
    LrzszCommand command;
    Protocol protocol = Protocol::Zmodem;
    // Three states are needed: an empty value means that no direction was given, which is an error
    // below. If both -s and -r occur, the later one wins.
    std::optional<bool> send;
    bool quiet = false, skip = false, keep_case = false;
    std::vector<std::string> names;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (word == "-u" || word == "-prty" || word == "-prot") {
            if (!has_value) {
                error = word + " needs a value";
                return std::nullopt;
            }
            // Stepping i here consumes the value, so it is not read as an option or a file name on
            // the next round.
            const std::string& value = arguments[++i];
            if (word == "-prot") {
                const std::optional<Protocol> named = ProtocolNamed(value);
                if (!named) {
                    error = "unknown protocol " + value;
                    return std::nullopt;
                }
                protocol = *named;
            } else {
                const std::optional<int> number = Number(value);
                if (!number) {
                    error = word + " needs a number, not " + value;
                    return std::nullopt;
                }
                // The value of -prty must be a valid number too, but it is not passed on.
                if (word == "-u") command.port = *number;
            }
        } else if (word == "-s" || word == "-r") {
            send = word == "-s";
        } else if (word == "-q") {
            quiet = true;
        } else if (word == "-skip") {
            skip = true;
        } else if (word == "-t") {
            keep_case = true;
        } else if (kWithoutEffect.count(word) != 0) {
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option " + word;
            return std::nullopt;
        } else {
            // One argument may hold several names, so a plain word goes through the splitter and
            // can add more than one entry.
            for (std::string& name : xfer_external::SplitArguments(word)) names.push_back(std::move(name));
        }
    }
    if (command.port < 0) {
        error = "the line is not given (-u)";
        return std::nullopt;
    }
    if (!send) {
        error = "neither -s nor -r is given";
        return std::nullopt;
    }
    const bool xmodem = protocol == Protocol::Xmodem || protocol == Protocol::Xmodem1K;
    // Xmodem carries no file name, so its receiver must be given one. Ymodem and Zmodem receivers
    // get the names from the sender.
    if (names.empty() && (*send || xmodem)) {
        error = *send ? "no file to send" : "Xmodem needs the file to receive into";
        return std::nullopt;
    }
    command.argv.push_back(ProgramFor(protocol, *send));
    if (quiet) command.argv.push_back("-q");
    // From "-u 5 -s -prot XMODEM1K a.bin" comes port 5 and the vector sx, -k, --, a.bin. Only the
    // sender chooses the block size, so rx gets no -k.
    if (protocol == Protocol::Xmodem1K && *send) command.argv.push_back("-k");
    if (skip && !xmodem) command.argv.push_back("-p");
    // This -u is lrzsz's option for keeping upper-case names, not the adapter's -u, which names
    // the line.
    if (keep_case && !*send) command.argv.push_back("-u");
    // rx writes to one file, so further names are dropped. The check above ensures there is at
    // least one; otherwise resize would add an empty name.
    if (xmodem && !*send) names.resize(1);
    if (*send || xmodem) {
        // Ends the options, so a name that begins with a dash is still taken as a file.
        command.argv.push_back("--");
        command.argv.insert(command.argv.end(), names.begin(), names.end());
    }
    return command;
}

}  // namespace m2zmodem
