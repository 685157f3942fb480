/*
 * Turns UTF-8 texts into Qt's form: "~Save & Exit" becomes "&Save && Exit", and a null text comes
 * out empty.
 */
#include "window/mnemonic_text.h"

namespace winlib {

QString MnemonicText(const char* text) {
    QString converted;
    for (QChar c : QString::fromUtf8(text != nullptr ? text : "")) {
        if (c == '~')
            converted += '&';
        else if (c == '&')
            converted += "&&";
        else if (c == QChar(0x08))
            converted += '\t';
        else
            converted += c;
    }
    return converted;
}

}  // namespace winlib
