// The text a user is shown for each error and warning code of the status
// callback ("Retry Block", "CRC Error", "File Write Error" ...), as the
// command-line program and the protocol module report them.
#pragma once

// Null for the codes that report progress rather than a fault.
const char* XferStatusText(int code);
