// The steps of the host's session tests, taken as a terminal takes them:
// connecting to a fresh kaltrix, its clipboard exchanges, its transfer
// requests and its close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comm_run.h"
#include "shared/transfer_records.h"
#include "testsupport/loopback_listener.h"

// The protocols kaltrix offers for a direction, asked as the terminal's
// protocol menu asks (beside a text-mode terminal that loads the modules).
struct Offered {
    std::vector<std::pair<std::string, std::uint32_t>> protocols;
    std::string directory;
};
Offered Query(CommRun& run, std::uint32_t direction);

// The program on the far end of a test session's pseudo-terminal line.
std::string Peer();

// Starts kaltrix and connects both pipes; the queries are answered.
void Connect(CommRun& run, const std::vector<std::string>& args, unsigned rows = 24, unsigned columns = 80,
             const std::vector<std::string>& environment = {});
// Starts kaltrix on a TCP line to `listener` with `more` arguments (--telnet),
// takes the connection and connects the data pipe; the message pipe is left
// to the test.
void ConnectTcpData(CommRun& run, Listener& listener, const std::vector<std::string>& more = {});
// Reads TM_CLOSE, acknowledges it and ends the fake terminal, as a terminal does.
void CloseLikeATerminal(CommRun& run);
// kaltrix ended with 0 and left no session directory and no terminal behind.
void ExpectCleanEnd(CommRun& run);

// One clipboard transaction as the terminal makes it: the request and its
// reply; true when the host said go ahead.
bool Transact(NamedDuplexMessagePipe& pipe, std::uint32_t what, std::uint32_t count);
// Copies the bytes (the terminal's NUL included) in pieces of 900.
void Copy(NamedDuplexMessagePipe& pipe, const std::string& counted);
// Pastes: reads pieces until one is shorter than 900 bytes, checking each.
void Paste(NamedDuplexMessagePipe& pipe, std::string& pasted, std::size_t& pieces);

// Asks for a transfer, as the terminal's transfer menu does.
void RequestTransfer(CommRun& run, const transfer_records::TransferStartRecord& request);
// Reads records up to TM_TRANSFER_ENDED; keeps the last status record on the way.
std::optional<PipeMessage> TransferEnd(CommRun& run,
                                       std::optional<transfer_records::TransferStatusRecord>& lastStatus,
                                       int timeoutMs = 30000);
