/*
 * Looks a macro up by name in the process's macro space and sends its source to the host in
 * record-sized pieces, giving up silently when the name is null or unknown or the pipe is not
 * connected.
 */
#include "tterm/host_link/macro_key_object.h"

#include <algorithm>
#include <optional>
#include <string>

#include "corelib/pipes.h"
#include "keys/macro_space.h"
#include "shared/term_messages.h"
#include "tterm/host_link/host_requests.h"

void MacroKeyObject::RunRexx(char* file) {
    if (file == nullptr) return;
    std::optional<std::string> source = MacroSpace::Process().Find(file);
    if (!source) return;
    if (!terminal.MessagePipe() || terminal.MessagePipe()->GetStatus() != NP_STATE_CONNECTED) return;
    std::size_t sent = 0;
    // The body runs at least once, so an empty source still sends one record, with length 0 and
    // the last flag 1. A source of exactly two DataSize pieces sends two records, the second
    // flagged last.
    do {
        std::size_t piece = std::min(PipeMessage::DataSize, source->size() - sent);
        bool last = sent + piece == source->size();
        SendToFrontEndPipe(terminal, PipeMessage::Long(TM_RUN_MACRO, static_cast<std::uint32_t>(piece),
                                                       last ? 1 : 0, source->data() + sent, piece));
        sent += piece;
    } while (sent < source->size());
}
