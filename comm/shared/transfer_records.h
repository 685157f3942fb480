// The data of the transfer records of the message pipe (term_messages.h),
// written and read the same way by the host and its terminals: fields that
// are each NUL-terminated texts, one after the other (record_fields.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/record_fields.h"
#include "shared/term_messages.h"

namespace transfer_records {

using record_fields::JoinFields;
using record_fields::SplitFields;

// TM_TRANSFER_STATUS: what the status box shows.
struct TransferStatusRecord {
    std::string protocol;
    std::string file;      // empty while the first file is not known yet
    std::string sizeText;  // the module's text for the file's size
    std::uint64_t fileSize = 0;
    std::uint64_t bytesDone = 0;
    std::uint64_t cps = 0;
    std::int64_t secondsLeft = -1;  // -1: not known
    std::uint64_t errors = 0;
    std::string message;  // the last message line

    // Texts are cut so that the record fits; the message goes short first.
    PipeMessage Encode() const {
        std::vector<std::string> fields{
            protocol.substr(0, 80),      file.substr(0, 400),       sizeText.substr(0, 40),
            std::to_string(fileSize),    std::to_string(bytesDone), std::to_string(cps),
            std::to_string(secondsLeft), std::to_string(errors),    message.substr(0, 300)};
        std::string data = JoinFields(fields);
        return PipeMessage::Long(TM_TRANSFER_STATUS, 0, 0, data.data(), data.size());
    }
    // The fields in one line, for a status line.
    std::string Summary() const {
        std::string left = secondsLeft < 0
                               ? "??"
                               : std::to_string(secondsLeft / 60) + ":" + (secondsLeft % 60 < 10 ? "0" : "") +
                                     std::to_string(secondsLeft % 60);
        std::string line =
            protocol + ": " + (file.empty() ? std::string("waiting for the other side") : file) +
            (sizeText.empty() ? "" : " " + sizeText) + ", " + std::to_string(bytesDone) + " bytes, " +
            std::to_string(cps) + " cps, " + left + " left, " + std::to_string(errors) + " errors";
        if (!message.empty()) line += " - " + message;
        return line;
    }
    // Null for a record that is not one: too few fields, or a number that
    // is not a number.
    static std::optional<TransferStatusRecord> Decode(const PipeMessage& message) {
        if (message.code != TM_TRANSFER_STATUS || !message.isLong) return std::nullopt;
        std::string data(message.data.data(), PipeMessage::DataSize);
        std::vector<std::string> fields = SplitFields(data);
        if (fields.size() < 9) return std::nullopt;
        TransferStatusRecord r;
        r.protocol = fields[0];
        r.file = fields[1];
        r.sizeText = fields[2];
        r.message = fields[8];
        if (!Number(fields[3], r.fileSize) || !Number(fields[4], r.bytesDone) || !Number(fields[5], r.cps) ||
            !Number(fields[7], r.errors))
            return std::nullopt;
        if (fields[6] == "-1")
            r.secondsLeft = -1;
        else if (std::uint64_t left = 0; Number(fields[6], left))
            r.secondsLeft = static_cast<std::int64_t>(left);
        else
            return std::nullopt;
        return r;
    }

private:
    static bool Number(const std::string& text, std::uint64_t& value) {
        if (text.empty() || text.size() > 19) return false;
        value = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return true;
    }
};

// TM_START_TRANSFER: the protocol and the files, sent in pieces.
struct TransferStartRecord {
    static constexpr std::size_t Largest = 64 << 10;

    std::string protocol;
    std::vector<std::string> files;

    // The records that carry it (one at least).
    std::vector<PipeMessage> Pieces() const {
        std::vector<std::string> fields{protocol};
        fields.insert(fields.end(), files.begin(), files.end());
        return record_fields::Pieces(TM_START_TRANSFER, JoinFields(fields));
    }

    // Joins the pieces as they arrive.
    class Assembler {
    public:
        using Step = record_fields::PieceAssembler::Step;
        Step Add(const PipeMessage& piece) { return pieces_.Add(piece); }
        // After Complete: the request, or null when it names no protocol.
        std::optional<TransferStartRecord> Take() {
            std::vector<std::string> fields = SplitFields(pieces_.Take());
            if (fields.empty() || fields[0].empty()) return std::nullopt;
            TransferStartRecord r;
            r.protocol = fields[0];
            r.files.assign(fields.begin() + 1, fields.end());
            return r;
        }

    private:
        record_fields::PieceAssembler pieces_{TM_START_TRANSFER, Largest};
    };
};

}  // namespace transfer_records
