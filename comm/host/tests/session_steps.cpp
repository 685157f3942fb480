/*
 * Plays the terminal's side of a session over the data and message pipes and checks the records as
 * they pass. Connect or ConnectTcpData has to come first, the clipboard, query and transfer steps
 * work on the open pipes, and CloseLikeATerminal followed by ExpectCleanEnd finishes a run. Steps
 * that use gtest's ASSERT macros return void, as those macros require, and a failed one leaves
 * only the step: the calling test goes on with its next line.
 */
#include "session_steps.h"

#include <gtest/gtest.h>

#include "testsupport/child.h"
#include "testsupport/files.h"

std::string Peer() { return testsupport::Bin("host_line_peer"); }

Offered Query(CommRun& run, std::uint32_t direction) {
    Offered offered;
    EXPECT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_QUERY_PROTOCOLS, direction)));
    // Records with other codes are skipped. If reading stops before the end record, directory
    // stays empty.
    while (std::optional<PipeMessage> record = ReadRecord(run.Messages())) {
        if (record->code == TM_PROTOCOL) {
            EXPECT_EQ(record->p2, direction);
            offered.protocols.emplace_back(record->Text(), record->p1);
        } else if (record->code == TM_PROTOCOLS_END) {
            // The end record carries the number of protocol records sent before it, so a lost one
            // shows.
            EXPECT_EQ(record->p1, offered.protocols.size());
            offered.directory = record->Text();
            break;
        }
    }
    return offered;
}


void Connect(CommRun& run, const std::vector<std::string>& args, unsigned rows, unsigned columns,
             const std::vector<std::string>& environment) {
    run.Start(args, environment);
    ASSERT_TRUE(run.WaitForTerminal()) << run.Stderr();
    ASSERT_TRUE(run.ConnectData());
    ASSERT_TRUE(run.ConnectMessages());
    ASSERT_TRUE(run.AnswerQueries(rows, columns));
}

void ConnectTcpData(CommRun& run, Listener& listener, const std::vector<std::string>& more) {
    std::vector<std::string> args{"--tcp", listener.Address()};
    args.insert(args.end(), more.begin(), more.end());
    run.Start(args);
    ASSERT_TRUE(listener.Accept());
    ASSERT_TRUE(run.WaitForTerminal()) << run.Stderr();
    ASSERT_TRUE(run.ConnectData());
}

void CloseLikeATerminal(CommRun& run) {
    // The very next record has to be TM_CLOSE, so a test must first read whatever else was sent to
    // it.
    std::optional<PipeMessage> close = ReadRecord(run.Messages());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->code, TM_CLOSE);
    EXPECT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_CLOSE_ACK))) << run.Log();
    run.EndTerminal(0);
}

void ExpectCleanEnd(CommRun& run) {
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr() << run.Log();
    EXPECT_TRUE(run.SessionDirectoriesGone());
    EXPECT_TRUE(testsupport::ProcessGone(run.terminalPid));
}

bool Transact(NamedDuplexMessagePipe& pipe, std::uint32_t what, std::uint32_t count) {
    std::string request = PipeMessage::Short(TM_CLIPBOARD, what, count).Encode();
    char reply[1024];
    // Goes in as the room in reply and is then used as the size of the answer.
    unsigned long replySize = sizeof reply;
    if (pipe.Transact(request.data(), request.size(), reply, replySize) != 0) return false;
    std::optional<PipeMessage> go = PipeMessage::Decode(reply, replySize);
    return replySize == PipeMessage::ShortSize && go && go->code == TM_CLIPBOARD_REPLY && go->p1 == 1;
}

void Copy(NamedDuplexMessagePipe& pipe, const std::string& counted) {
    ASSERT_TRUE(Transact(pipe, CLIPBOARD_COPY, static_cast<std::uint32_t>(counted.size())));
    // With pieces of 900, 2000 bytes go out as 900 at 0, 900 at 900 and 200 at 1800. The request
    // has already told the whole size, so no short last piece is needed, and an empty text sends
    // no data records.
    for (std::size_t at = 0; at < counted.size(); at += PipeMessage::DataSize) {
        std::size_t used = std::min(PipeMessage::DataSize, counted.size() - at);
        ASSERT_TRUE(
            SendRecord(pipe, PipeMessage::Long(TM_CLIPBOARD_DATA, static_cast<std::uint32_t>(at),
                                               static_cast<std::uint32_t>(used), counted.data() + at, used)));
    }
}

void Paste(NamedDuplexMessagePipe& pipe, std::string& pasted, std::size_t& pieces) {
    ASSERT_TRUE(Transact(pipe, CLIPBOARD_PASTE, 0));
    for (;;) {
        std::size_t recordSize = 0;
        std::optional<PipeMessage> piece = ReadRecord(pipe, 5000, &recordSize);
        ASSERT_TRUE(piece) << "after " << pieces << " pieces";
        EXPECT_EQ(recordSize, PipeMessage::LongSize);
        EXPECT_EQ(piece->code, TM_CLIPBOARD_DATA);
        // p1 is the piece's offset; matching it to the bytes gathered so far shows a lost, doubled
        // or swapped piece.
        EXPECT_EQ(piece->p1, pasted.size());
        // This must stop the step, because p2 is the length the append below reads from the
        // record.
        ASSERT_LE(piece->p2, PipeMessage::DataSize);
        pasted.append(piece->data.data(), piece->p2);
        ++pieces;
        // A text of exactly 1800 bytes therefore needs a third, empty piece to end it.
        if (piece->p2 < PipeMessage::DataSize) return;
    }
}

void RequestTransfer(CommRun& run, const transfer_records::TransferStartRecord& request) {
    for (const PipeMessage& piece : request.Pieces()) ASSERT_TRUE(SendRecord(run.Messages(), piece));
}

std::optional<PipeMessage> TransferEnd(CommRun& run,
                                       std::optional<transfer_records::TransferStatusRecord>& lastStatus,
                                       int timeoutMs) {
    // The timeout is given to each read anew, so a transfer that keeps sending status records may
    // run longer than timeoutMs.
    while (std::optional<PipeMessage> record = ReadRecord(run.Messages(), timeoutMs)) {
        if (record->code == TM_TRANSFER_ENDED) return record;
        if (record->code == TM_TRANSFER_STATUS) {
            lastStatus = transfer_records::TransferStatusRecord::Decode(*record);
            EXPECT_TRUE(lastStatus);
        }
    }
    return std::nullopt;
}
