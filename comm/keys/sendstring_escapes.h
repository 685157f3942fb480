// Backslash and caret escapes of SendString texts ("\r", "^[" ...). Every
// replacement starts the scan over, so a byte one replacement produces can
// begin the next sequence ("\\n" ends as a newline).
#pragma once

#include <string>

std::string ProcessSendStringEscapes(std::string text);
