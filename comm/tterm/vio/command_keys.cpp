/*
 * Keeps commands in the order they were added and searches them in that order, so of two commands
 * that share a letter only the first added runs for it.
 */
#include "tterm/vio/command_keys.h"

void CommandKeys::Add(std::string letters, std::string summary, std::function<void()> run) {
    commands_.push_back({std::move(letters), std::move(summary), std::move(run)});
}

std::string CommandKeys::Letters() const {
    std::string letters;
    for (const Command& command : commands_) letters += command.letters;
    return letters;
}

bool CommandKeys::Run(char letter) const {
    for (const Command& command : commands_)
        if (command.letters.find(letter) != std::string::npos) {
            command.run();
            return true;
        }
    return false;
}
