// The help screen of the text-mode terminals: a framed box that lists the
// command keys from the command table (prefix, then the letter) and after
// them the other keys the terminal keeps for itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tterm/vio/command_keys.h"
#include "vio/cell_canvas.h"

// Keys and what they do, as the help shows them.
using KeyLines = std::vector<std::pair<std::string, std::string>>;

// The command lines ("C-] u" ...) of the table with the prefix's name.
KeyLines CommandLines(const CommandKeys& commands, const std::string& prefix);

// The box, at most `maxRows` rows and `maxColumns` columns.
CellCanvas DrawHelp(const KeyLines& lines, unsigned maxRows, unsigned maxColumns, unsigned char attribute,
                    unsigned char keyAttribute);
