// Texts of menus and controls: "~File" marks F as the mnemonic, which Qt
// writes "&File"; a 0x08 byte or a tab starts the accelerator text shown at
// the right of a menu item.
#pragma once

#include <QString>

namespace winlib {

QString MnemonicText(const char* text);

}  // namespace winlib
