// The dialing directory's text-mode screen (kaltrix --phonebook-screen FILE):
// the entries with their address and last call, typed letters filtering them
// (q quits and e edits while no filter is typed; Esc clears the filter),
// Enter calls the tagged entries or the selected one, Space tags, Ins adds
// an entry in a form, F4 or e edits the selected one, Del deletes it (asked
// first). FILE holds "tagged NAME" lines on the way in; on the way out it
// holds "call NAME" lines (none: the user quit) and the tags left.
#pragma once

#include <string>

namespace host {

int RunPhonebookScreen(const std::string& phonebookPath, const std::string& choiceFile);

}  // namespace host
