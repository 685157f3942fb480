/*
 * Drives the pipe classes end to end through local sockets in a private directory. Most tests
 * construct a server, open a client, let the server's Connect accept it, and then use both ends
 * from one thread; that works because Open succeeds before the accept and small writes wait in the
 * kernel's buffers. Results come back as return codes and in members such as rc and bytesRead.
 * Further tests cover the choice of directory, semaphores served by a watcher thread, and message
 * pipes that keep record bounds. KALTRIX_PIPE_DIR belongs to the whole process, so the tests that
 * change it put it back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "corelib/pipe_peer.h"
#include "corelib/pipes.h"
#include "testsupport/param_name.h"
#include "testsupport/temp_dir.h"

namespace {

// Writable arrays, because TerminalEnd and ServerOf take a plain char*, to which a string literal
// does not convert.
char dataPipe[] = "CommPipe";
char messagePipe[] = "CommMsgPipe";

// Each test gets a pipe directory of its own, removed afterwards.
class PipeTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // private directory.
    void SetUp() override { ASSERT_TRUE(pipes_.Made()); }
    testsupport::PrivatePipeDirectory pipes_{"kaltrix-pipetest"};
    // Refers into pipes_, which therefore has to be declared before it.
    const std::string& directory_ = pipes_.Path();
};

// The terminal's side of the data pipe, as the emulations open it.
struct TerminalEnd : NamedPipe {
    // The 0 after the name makes this the client's end, where ServerOf passes 1. Constructing it
    // does not connect; that takes a call to Open.
    TerminalEnd(char* name = dataPipe) : NamedPipe(name, 0, 0x4082, 1, 1024, 1024, 1000) {}
};

// The caller owns the result. The name can be opened as soon as the constructor returns, before
// Connect is called, and a failure to create it shows only in rc.
NamedPipe* ServerOf(char* name = dataPipe, unsigned long pipeMode = 1) {
    return new NamedPipe(name, 1, NP_ACCESS_DUPLEX, pipeMode, 1024, 1024, 1000);
}

TEST_F(PipeTest, ClientAndServerCallsOfTheOtherSideDoNothing) {
    std::unique_ptr<NamedPipe> server(ServerOf());
    ASSERT_EQ(server->rc, 0u);
    // An odd value is planted so that a call that does nothing can be told from one that succeeds:
    // it has to hand back the 77, where a working call would store its own result.
    server->rc = 77;
    EXPECT_EQ(server->Open(), 77u);
    EXPECT_EQ(server->Close(), 77u);
    EXPECT_EQ(server->handle, 0u);

    TerminalEnd client;
    client.rc = 55;
    EXPECT_EQ(client.Create(), 55u);
    EXPECT_EQ(client.Connect(), 55u);
    EXPECT_EQ(client.Disconnect(), 55u);
    EXPECT_EQ(client.handle, 0u);
}

TEST_F(PipeTest, BytesFlowBothWaysAndWriteBufOfZeroStopsAtTheTerminatingZero) {
    std::unique_ptr<NamedPipe> server(ServerOf());
    TerminalEnd client;
    ASSERT_EQ(client.Open(), 0u);
    ASSERT_EQ(server->Connect(), 0u);
    EXPECT_EQ(server->GetStatus(), NP_STATE_CONNECTED);

    char text[] = "ATDT555\0hidden";
    // Length 0 means "up to the first zero", so 7 bytes go out and "hidden" stays behind. With the
    // carriage return that follows, the server finds 8 bytes waiting.
    EXPECT_EQ(client.WriteBuf(text, 0), 0u);
    EXPECT_EQ(client.bytesWritten, 7u);
    EXPECT_EQ(client.WriteCharacter('\r'), 0u);
    char buffer[32] = {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server->GetCharWaitRead(), 8u);
    EXPECT_EQ(server->ReadBuf(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer, server->bytesRead), "ATDT555\r");

    char reply[] = "CONNECT";
    // With an explicit length only "CON" is sent. ReadCharacter takes the C, and the next read
    // returns the two bytes that are there without waiting to fill its 32-byte buffer.
    EXPECT_EQ(server->WriteBuf(reply, 3), 0u);
    EXPECT_EQ(client.ReadCharacter(), 'C');
    EXPECT_EQ(client.rc, 0u);
    EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer, client.bytesRead), "ON");
    EXPECT_EQ(server->WaitForRead(), 0u);
}

TEST_F(PipeTest, ADroppedServerTurnsReadsAndWritesIntoOne) {
    std::unique_ptr<NamedPipe> server(ServerOf());
    TerminalEnd client;
    ASSERT_EQ(client.Open(), 0u);
    ASSERT_EQ(server->Connect(), 0u);
    char last[] = "bye";
    server->WriteBuf(last, 0);
    server.reset();

    // What the server wrote before it left is still read, then the drop shows.
    char buffer[8];
    // The status stays connected while unread bytes remain and turns to closing once they are
    // taken. From then on reads and writes return 1, and bytesRead is 0.
    EXPECT_EQ(client.GetStatus(), NP_STATE_CONNECTED);
    EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 0u);
    EXPECT_EQ(client.bytesRead, 3u);
    EXPECT_EQ(client.GetStatus(), NP_STATE_CLOSING);
    EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 1u);
    EXPECT_EQ(client.bytesRead, 0u);
    client.ReadCharacter();
    EXPECT_EQ(client.rc, 1u);
    char more[] = "x";
    EXPECT_EQ(client.WriteBuf(more, 0), 1u);
    EXPECT_EQ(client.WriteCharacter('y'), 1u);
    // An idle pipe in no-wait mode answers ERROR_NO_DATA, but a dropped one still answers 1, so a
    // polling caller can tell "nothing yet" from "gone".
    client.SetState(NP_NOWAIT);
    EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 1u);
}

// A server that drops a terminal which sent more than it read (a flood of
// requests): the kernel resets the terminal's end, and the first read after
// the drop failed, though the server's last words were still there.
TEST_F(PipeTest, WhatADroppedServerWroteIsReadThoughItLeftRequestsUnread) {
    for (bool message : {false, true}) {
        SCOPED_TRACE(message ? "message pipe" : "data pipe");
        std::unique_ptr<NamedPipe> server(
            message ? new NamedDuplexMessagePipe(messagePipe, 1, NP_ACCESS_DUPLEX, NP_READMODE_MESSAGE, 1024,
                                                 1024, 1000)
                    : ServerOf());
        NamedPipe client(message ? messagePipe : dataPipe, 0, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000);
        ASSERT_EQ(client.Open(), 0u);
        ASSERT_EQ(server->Connect(), 0u);
        char request[] = "paste";
        ASSERT_EQ(client.WriteBuf(request, 0), 0u);
        char last[] = "bye";
        ASSERT_EQ(server->WriteBuf(last, 0), 0u);
        server.reset();

        char buffer[8];
        // Unlike the test above, nothing is asked of the client between the drop and this read, so
        // the read itself is the first call to meet the reset.
        EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 0u);
        EXPECT_EQ(std::string(buffer, client.bytesRead), "bye");
        EXPECT_EQ(client.GetStatus(), NP_STATE_CLOSING);
        EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 1u);
    }
}

TEST_F(PipeTest, NoWaitReadsReturnAtOnceAndNoWaitConnectWithoutClient) {
    std::unique_ptr<NamedPipe> server(ServerOf(dataPipe, NP_NOWAIT | 1));
    // In no-wait mode Connect reports the lack of a client at once, and it can simply be called
    // again after one has opened the pipe.
    EXPECT_EQ(server->Connect(), ERROR_PIPE_NOT_CONNECTED);
    TerminalEnd client;
    ASSERT_EQ(client.Open(), 0u);
    ASSERT_EQ(server->Connect(), 0u);
    char buffer[4];
    EXPECT_EQ(server->ReadBuf(buffer, sizeof buffer), ERROR_NO_DATA);
    EXPECT_EQ(server->bytesRead, 0u);
    EXPECT_EQ(client.SetState(NP_NOWAIT), 0u);
    // ReadCharacter returns 0 here just as it would for a zero byte in the data, so only rc tells
    // the two apart.
    EXPECT_EQ(client.ReadCharacter(), 0);
    EXPECT_EQ(client.rc, ERROR_NO_DATA);
}

TEST_F(PipeTest, OpenWithoutServerFailsAndAStaleSocketIsReplaced) {
    TerminalEnd client;
    EXPECT_EQ(client.Open(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(client.handle, 0u);

    // A socket file left behind by a dead server: bound, never listened on.
    std::string path = directory_ + "/CommPipe";
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing a bound socket does not remove its file, so the name now exists with nobody behind
    // it. A new server has to recognise that state and bind in its place.
    close(stale);
    std::unique_ptr<NamedPipe> server(ServerOf());
    EXPECT_EQ(server->rc, 0u);

    // A live one is never taken over.
    std::unique_ptr<NamedPipe> second(ServerOf());
    EXPECT_EQ(second->rc, ERROR_PIPE_BUSY);
    // The refused server must not take the live server's socket file with it when it is destroyed;
    // the Open that follows would fail if it did.
    second.reset();
    EXPECT_EQ(client.Open(), 0u);
    server.reset();
    struct stat info;
    EXPECT_NE(lstat(path.c_str(), &info), 0);  // the server removed its socket file
}

// The terminal in a process of its own: it writes and leaves; the server
// reads what it wrote and then sees the drop.
TEST_F(PipeTest, AClientInAnotherProcessIsAcceptedAndItsExitSeen) {
    // Made before the fork, so the child finds the pipe at once. No-wait mode keeps Connect from
    // hanging if the child fails before it opens.
    std::unique_ptr<NamedPipe> server(ServerOf(dataPipe, NP_NOWAIT | 1));
    ASSERT_EQ(server->rc, 0u);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalEnd client;
        char text[] = "from the terminal";
        // _exit runs no destructors, so the child's copy of the server cannot remove the socket
        // file the parent still uses. The kernel closes the client's end, which the parent sees as
        // the drop.
        _exit(client.Open() == 0 && client.WriteBuf(text, 0) == 0 ? 0 : 1);
    }
    unsigned long connected = 1;
    // At most 500 tries, 10 ms apart, so a child that never opens the pipe costs about five
    // seconds.
    for (int i = 0; i < 500 && (connected = server->Connect()) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Has to come before the assertion, which would return and leave the child running.
    if (connected != 0) kill(child, SIGKILL);
    ASSERT_EQ(connected, 0u);
    // Back to waiting reads: in no-wait mode the loop below would stop with ERROR_NO_DATA as soon
    // as it got ahead of the child, not at the drop.
    server->SetState(0);
    char buffer[64];
    std::string received;
    while (server->ReadBuf(buffer, sizeof buffer) == 0) received.append(buffer, server->bytesRead);
    EXPECT_EQ(server->rc, 1u);
    EXPECT_EQ(received, "from the terminal");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PipeTest, PeerCheckRejectsAnotherUid) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_TRUE(corelib::PeerUidAllowed(ends[0], geteuid()));
    EXPECT_FALSE(corelib::PeerUidAllowed(ends[0], geteuid() + 1));
    close(ends[0]);
    close(ends[1]);
    // A socket that was never connected has no peer to identify, and the answer for it has to be
    // no.
    int lone = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_FALSE(corelib::PeerUidAllowed(lone, geteuid()));
    close(lone);
}

TEST_F(PipeTest, TwoPipeDirectoriesDoNotClash) {
    std::unique_ptr<NamedPipe> first(ServerOf());
    ASSERT_EQ(first->rc, 0u);
    testsupport::TempDir otherDirectory("kaltrix-pipetest");
    ASSERT_TRUE(otherDirectory.Made());
    std::string other = otherDirectory.path().string();
    // The directory is read from the environment when a pipe is made, so this redirects later
    // pipes only. The first server keeps its socket in the old directory while the same name is
    // used again in the new one.
    setenv("KALTRIX_PIPE_DIR", other.c_str(), 1);
    EXPECT_EQ(std::string(corelib::PipeDirectory()), other);
    {
        std::unique_ptr<NamedPipe> second(ServerOf());
        EXPECT_EQ(second->rc, 0u);
        TerminalEnd client;
        ASSERT_EQ(client.Open(), 0u);
        ASSERT_EQ(second->Connect(), 0u);
        EXPECT_EQ(client.WriteCharacter('2'), 0u);
        EXPECT_EQ(second->ReadCharacter(), '2');
    }
    setenv("KALTRIX_PIPE_DIR", directory_.c_str(), 1);
}

TEST_F(PipeTest, PipeDirectoryFallsBackAndIsPrivate) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the pointer from getenv may no longer hold after the environment changes.
    // Later on, saved only tells whether there was a value to restore.
    std::string savedRuntime = saved ? saved : "";
    unsetenv("KALTRIX_PIPE_DIR");
    std::string runtime = directory_ + "/run";
    mkdir(runtime.c_str(), 0755);
    mkdir((runtime + "/kaltrix").c_str(), 0755);  // left open by someone: closed again
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(std::string(corelib::PipeDirectory()), runtime + "/kaltrix");
    struct stat info;
    ASSERT_EQ(stat((runtime + "/kaltrix").c_str(), &info), 0);
    // In a directory the lookup chooses itself, the mode is tightened from 0755 to 0700. One named
    // by KALTRIX_PIPE_DIR is left as it is, as the next test shows.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    unsetenv("XDG_RUNTIME_DIR");
    std::string fallback = "/tmp/kaltrix-" + std::to_string(geteuid());
    // This path is shared by everything the user runs, so the test removes it only if it was not
    // there before, and rmdir in any case refuses a directory that still holds files.
    bool existed = stat(fallback.c_str(), &info) == 0;
    EXPECT_EQ(std::string(corelib::PipeDirectory()), fallback);
    if (!existed) rmdir(fallback.c_str());
    if (saved) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);

    // A symbolic link in place of the directory is not followed.
    std::string link = directory_ + "/link";
    ASSERT_EQ(symlink(runtime.c_str(), link.c_str()), 0);
    setenv("KALTRIX_PIPE_DIR", link.c_str(), 1);
    // Refusal is an empty string, and a server made in that state reports ERROR_PATH_NOT_FOUND.
    EXPECT_STREQ(corelib::PipeDirectory(), "");
    std::unique_ptr<NamedPipe> server(ServerOf());
    EXPECT_EQ(server->rc, ERROR_PATH_NOT_FOUND);
    setenv("KALTRIX_PIPE_DIR", directory_.c_str(), 1);
}

// A directory the session names was made by someone else: its mode is never
// changed, and one that others may write to is not used.
TEST_F(PipeTest, NamedPipeDirectoryIsUsedAsItIsOrNotAtAll) {
    // Write permission for group or others rules a directory out, and the sticky bit in 01777 does
    // not redeem it. Read and search permission, as in 0755, does no harm.
    struct Case {
        mode_t mode;
        bool used;
    } cases[] = {{01777, false}, {0770, false}, {0755, true}, {0700, true}};
    for (const Case& c : cases) {
        std::string named = directory_ + "/named";
        ASSERT_EQ(mkdir(named.c_str(), 0700), 0);
        // The mode given to mkdir is filtered by the umask, so chmod sets the exact bits of the
        // case.
        ASSERT_EQ(chmod(named.c_str(), c.mode), 0);
        setenv("KALTRIX_PIPE_DIR", named.c_str(), 1);
        EXPECT_EQ(std::string(corelib::PipeDirectory()), c.used ? named : "") << std::oct << c.mode;
        std::unique_ptr<NamedPipe> server(ServerOf());
        EXPECT_EQ(server->rc, c.used ? 0u : ERROR_PATH_NOT_FOUND) << std::oct << c.mode;
        server.reset();
        struct stat info;
        ASSERT_EQ(lstat(named.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        std::filesystem::remove_all(named);
    }
    setenv("KALTRIX_PIPE_DIR", directory_.c_str(), 1);
}

// The write loop's use: data and a close post the attached semaphore, and
// the records are laid out as it reads them.
TEST_F(PipeTest, SemaphoreStateAfterDataAndAfterClose) {
    std::unique_ptr<NamedPipe> server(ServerOf());
    TerminalEnd client;
    ASSERT_EQ(client.Open(), 0u);
    ASSERT_EQ(server->Connect(), 0u);
    EventSemaphore event(static_cast<char*>(nullptr), Semaphore::Create, 0, 2000);
    ASSERT_EQ(client.SetEventSemaphore(event, 0), 0u);

    _PIPESEMSTATE records[4];
    EXPECT_EQ(client.QuerySemState(records, sizeof records), 0u);
    // Records come in a fixed order: write space, then data if some is waiting, then the end
    // marker. An idle pipe therefore fills two records, and one with data fills three.
    EXPECT_EQ(records[0].fStatus, NPSS_WSPACE);
    EXPECT_EQ(records[1].fStatus, NPSS_EOI);

    // Clears whatever attaching may have posted, so that the Wait below can only be satisfied by
    // the data.
    event.Reset();
    char text[] = "hello, world";
    server->WriteBuf(text, 0);
    ASSERT_EQ(event.Wait(), 0u);
    EXPECT_EQ(client.QuerySemState(records, sizeof records), 0u);
    EXPECT_EQ(records[0].fStatus, NPSS_WSPACE);
    EXPECT_EQ(records[1].fStatus, NPSS_RDATA);
    EXPECT_EQ(records[1].usAvail, 12u);
    EXPECT_EQ(records[1].usKey, 0u);
    EXPECT_EQ(records[2].fStatus, NPSS_EOI);
    event.Reset();
    char buffer[800];
    // Takes all 12 waiting bytes, so the next posting can only come from the close.
    EXPECT_EQ(client.ReadBuf(buffer, records[1].usAvail), 0u);

    server.reset();
    ASSERT_EQ(event.Wait(), 0u);
    // Asks through the semaphore and not through the pipe. After the drop no write space is
    // offered: the close record comes first, followed by the end marker.
    EXPECT_EQ(Pipes::QuerySemState(event, records, sizeof records), 0u);
    EXPECT_EQ(records[0].fStatus, NPSS_CLOSE);
    EXPECT_EQ(records[1].fStatus, NPSS_EOI);
}

// Data that arrives between the query and the reset must not be stranded:
// after the reader reads, the semaphore is posted again for what is left.
TEST_F(PipeTest, DataLeftAfterAReadPostsAgain) {
    std::unique_ptr<NamedPipe> server(ServerOf());
    TerminalEnd client;
    ASSERT_EQ(client.Open(), 0u);
    ASSERT_EQ(server->Connect(), 0u);
    EventSemaphore event(static_cast<char*>(nullptr), Semaphore::Create, 0, 2000);
    client.SetEventSemaphore(event, 5);
    char text[] = "0123456789";
    server->WriteBuf(text, 0);
    ASSERT_EQ(event.Wait(), 0u);
    event.Reset();
    char buffer[4];
    EXPECT_EQ(client.ReadBuf(buffer, 4), 0u);
    // Nothing more is written, so this Wait succeeds only if the 10 - 4 = 6 bytes left over cause
    // a new posting. The 5 given when attaching comes back as usKey.
    EXPECT_EQ(event.Wait(), 0u);
    _PIPESEMSTATE records[4];
    client.QuerySemState(records, sizeof records);
    EXPECT_EQ(records[1].fStatus, NPSS_RDATA);
    EXPECT_EQ(records[1].usAvail, 6u);
    EXPECT_EQ(records[1].usKey, 5u);
}

// Linux keeps one entry per thread in this directory, and a default-constructed iterator marks its
// end.
size_t ThreadsOfThisProcess() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

// One watcher serves every attached pipe and ends with the last of them.
TEST_F(PipeTest, OneWatcherThreadServesAllPipesAndEndsWithTheLast) {
    size_t before = ThreadsOfThisProcess();
    {
        std::unique_ptr<NamedPipe> server(ServerOf());
        char otherName[] = "OtherPipe";
        std::unique_ptr<NamedPipe> otherServer(ServerOf(otherName));
        TerminalEnd first, second(otherName);
        ASSERT_EQ(first.Open(), 0u);
        ASSERT_EQ(second.Open(), 0u);
        EventSemaphore firstEvent(static_cast<char*>(nullptr), Semaphore::Create, 0, 2000);
        EventSemaphore secondEvent(static_cast<char*>(nullptr), Semaphore::Create, 0, 2000);
        first.SetEventSemaphore(firstEvent, 1);
        second.SetEventSemaphore(secondEvent, 2);
        EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
        ASSERT_EQ(otherServer->Connect(), 0u);
        otherServer->WriteCharacter('!');
        EXPECT_EQ(secondEvent.Wait(), 0u);
        // The byte went to the second pipe, so the first semaphore must still be clear. A timeout
        // of 0 checks that without waiting.
        EXPECT_EQ(corelib::WaitEventSem(firstEvent.handle, 0), ERROR_TIMEOUT);
    }
    // The count is taken right after the block, so the watcher has to be gone by the time the
    // pipes and semaphores are destroyed.
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

struct MessageCase {
    const char* name;
    unsigned long requestSize;
    unsigned long replySize;
};

class MessagePipeTest : public PipeTest, public ::testing::WithParamInterface<MessageCase> {};

// Short (12-byte) and long (912-byte) records travel whole, one per read.
TEST_P(MessagePipeTest, TransactCarriesWholeRecords) {
    MessageCase sizes = GetParam();
    NamedDuplexMessagePipe server(messagePipe, 1, NP_ACCESS_DUPLEX, NP_READMODE_MESSAGE, 1024, 1024, 1000);
    ASSERT_EQ(server.rc, 0u);
    NamedDuplexMessagePipe client(messagePipe, 0, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000);
    ASSERT_EQ(client.Open(), 0u);
    ASSERT_EQ(server.Connect(), 0u);
    // From here on the client's plain reads take one record each and do not wait; the last read of
    // the test relies on that to get ERROR_NO_DATA. Transact still waits for its reply.
    ASSERT_EQ(client.SetState(0x8100), 0u);

    // Transact sends the request and then waits for the answer on the calling thread, so the
    // server has to reply from another one.
    std::thread host([&] {
        std::vector<char> request(1024);
        server.ReadBuf(request.data(), 1024);
        std::vector<char> reply(sizes.replySize, 'r');
        // Sends back the request size the server saw, cut to one byte: 912 arrives as 144, which
        // the check below allows for with % 256.
        reply[0] = static_cast<char>(server.bytesRead);
        server.WriteBuf(reply.data(), reply.size());
    });
    std::vector<char> request(sizes.requestSize, 'q');
    std::vector<char> reply(1024);
    // Holds the room in the buffer going in and the length of the reply coming out.
    unsigned long replySize = reply.size();
    EXPECT_EQ(client.Transact(request.data(), request.size(), reply.data(), replySize), 0u);
    host.join();
    EXPECT_EQ(replySize, sizes.replySize);
    EXPECT_EQ(static_cast<unsigned char>(reply[0]), sizes.requestSize % 256);

    // Two records written back to back are read as two.
    char first[12] = {1}, second[912] = {7};
    server.WriteBuf(first, sizeof first);
    server.WriteBuf(second, sizeof second);
    // The client's reads do not wait, so both records have to be there before the first one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    char buffer[1024];
    EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 0u);
    EXPECT_EQ(client.bytesRead, 12u);
    EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), 0u);
    EXPECT_EQ(client.bytesRead, 912u);
    EXPECT_EQ(client.ReadBuf(buffer, sizeof buffer), ERROR_NO_DATA);
}

INSTANTIATE_TEST_SUITE_P(ShortAndLong, MessagePipeTest,
                         ::testing::Values(MessageCase{"ShortToShort", 12, 12},
                                           MessageCase{"ShortToLong", 12, 912},
                                           MessageCase{"LongToShort", 912, 12}),
                         testsupport::ParamName());

TEST_F(PipeTest, AShortMessageReadKeepsTheRest) {
    NamedDuplexMessagePipe server(messagePipe, 1, NP_ACCESS_DUPLEX, NP_READMODE_MESSAGE, 1024, 1024, 1000);
    NamedPipe client(messagePipe, 0, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000);
    ASSERT_EQ(client.Open(), 0u);  // a byte-pipe client reaches a message server
    ASSERT_EQ(server.Connect(), 0u);
    client.SetState(NP_READMODE_MESSAGE);
    char record[912];
    for (int i = 0; i < 912; ++i) record[i] = static_cast<char>(i);
    server.WriteBuf(record, sizeof record);
    char part[500];
    // A buffer that is too small gets what fits, with ERROR_MORE_DATA as the sign. The other 912 -
    // 500 = 412 bytes stay queued, and the next read returns them with 0.
    EXPECT_EQ(client.ReadBuf(part, sizeof part), ERROR_MORE_DATA);
    EXPECT_EQ(client.bytesRead, 500u);
    EXPECT_EQ(client.GetCharWaitRead(), 412u);
    EXPECT_EQ(client.ReadBuf(part, sizeof part), 0u);
    EXPECT_EQ(client.bytesRead, 412u);
    // Byte i of the record holds i modulo 256, so the rest has to begin with 244. Another value
    // would mean bytes lost or repeated at the seam.
    EXPECT_EQ(static_cast<unsigned char>(part[0]), 500 % 256);
}

// WaitForRead returns once the other end has taken everything, on both
// kinds of pipe.
TEST_F(PipeTest, WaitForReadWaitsUntilThePeerHasRead) {
    for (bool message : {false, true}) {
        std::unique_ptr<NamedPipe> owned(
            message ? new NamedDuplexMessagePipe(messagePipe, 1, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000)
                    : ServerOf());
        NamedPipe& server = *owned;
        NamedPipe client(message ? messagePipe : dataPipe, 0, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000);
        ASSERT_EQ(client.Open(), 0u);
        ASSERT_EQ(server.Connect(), 0u);
        char record[12] = {2};
        server.WriteBuf(record, sizeof record);
        std::thread reader([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            char buffer[12];
            client.ReadBuf(buffer, sizeof buffer);
        });
        auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(server.WaitForRead(), 0u);
        // The reader sleeps for 50 ms but may start before the clock is read, so 10 ms are allowed
        // for that.
        EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(40));
        reader.join();
    }
}

TEST_F(PipeTest, AServerTakesANewClientAfterDisconnect) {
    std::unique_ptr<NamedPipe> server(ServerOf());
    for (char c : {'a', 'b'}) {
        TerminalEnd client;
        ASSERT_EQ(client.Open(), 0u);
        ASSERT_EQ(server->Connect(), 0u);
        client.WriteCharacter(c);
        EXPECT_EQ(server->ReadCharacter(), c);
        // Disconnect drops this client and zeroes the handle, but the pipe's name stays in
        // service: the second pass opens it again without a new server. The dropped client sees
        // the usual 1.
        EXPECT_EQ(server->Disconnect(), 0u);
        EXPECT_EQ(server->handle, 0u);
        char buffer[2];
        EXPECT_EQ(client.ReadBuf(buffer, 2), 1u);
    }
}

TEST_F(PipeTest, BadNamesAreRefused) {
    // A slash would lead out of the pipe directory, so such a name is refused.
    char escape[] = "../CommPipe";
    std::unique_ptr<NamedPipe> server(ServerOf(escape));
    EXPECT_EQ(server->rc, ERROR_INVALID_NAME);
    // On Linux a socket address has room for 108 bytes of path, so 200 characters cannot fit
    // whatever the directory.
    std::string longName(200, 'n');
    std::unique_ptr<NamedPipe> tooLong(ServerOf(longName.data()));
    EXPECT_EQ(tooLong->rc, ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
