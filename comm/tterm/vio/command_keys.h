// The commands behind the prefix key (Ctrl+] by default, the quit key's
// first key): one table of letters, what each does and its action. The
// letters given to the input reader and the help screen are both made from
// it, so a command added here is typed and listed at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CommandKeys {
public:
    struct Command {
        std::string letters;  // the first is the one the help names; the rest do the same
        std::string summary;
        std::function<void()> run;
    };

    void Add(std::string letters, std::string summary, std::function<void()> run);
    // Every letter of every command, for KbdSetCommandKeys.
    std::string Letters() const;
    // Runs the command of the letter; false when no command has it.
    bool Run(char letter) const;
    const std::vector<Command>& Commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};
