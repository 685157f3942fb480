// The host's end of one of the session's pipes, through corelib's NamedPipe
// server: created in the session directory, connected when the terminal
// opens it (peer uid checked by corelib), then read and written without
// waiting, like a Line.
//
// Writes go to the connected descriptor with MSG_DONTWAIT: corelib's writes
// are whole and may wait, and the host must never wait on a terminal that has
// stopped reading one pipe (its output gate closed, say) while it sends on the
// other (a clipboard transaction), or both would hang.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

class NamedPipe;

namespace host {

class PipeChannel {
public:
    enum class Kind { Bytes, Messages };
    static constexpr ssize_t WouldBlock = -1;
    static constexpr ssize_t Closed = -2;

    PipeChannel(const char* name, Kind kind);
    ~PipeChannel();
    PipeChannel(const PipeChannel&) = delete;
    PipeChannel& operator=(const PipeChannel&) = delete;

    // Creates the pipe; false with error set when it cannot.
    bool Create(std::string& error);
    // Takes the terminal's connection when one is waiting; true once connected.
    bool TryConnect();
    bool Connected() const { return connected_; }
    // Valid while connected.
    int Descriptor() const;
    // Readable when the terminal connects; -1 once it has.
    int ListenDescriptor() const;

    // Bytes read, WouldBlock or Closed. On the message pipe one whole record
    // is taken, whatever its size, and its real size returned: 0 for an empty
    // one, more than room for one too long (only room bytes are kept).
    ssize_t Read(char* buffer, std::size_t room);
    // Bytes taken (a record is taken whole or not at all), WouldBlock or Closed.
    ssize_t Write(const char* buffer, std::size_t length);
    // Drops the connection and removes the pipe; the terminal's next read
    // sees the end.
    void Close();

private:
    ssize_t ReadRecord(char* buffer, std::size_t room);

    const char* name_;
    Kind kind_;
    std::unique_ptr<NamedPipe> pipe_;
    bool connected_ = false;
};

}  // namespace host
