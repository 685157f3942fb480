// The contract between a host (kaltrix) and a protocol module (xferint.so, and
// the modules that drive outside transfer programs): the records that cross,
// the seven exports a module offers by name, and the messages it sends back.
// Hosts and modules both include this header and nothing else of each other.
//
// Call order a module relies on: InitModule once, first; QueryProtocolAbilities
// any number of times; CreatePages and DestroyPages alternating (DestroyPages
// only after CreatePages), SaveSetup when the user saves; ProcessRequest per
// transfer, on a thread other than the one that owns notify_window; then
// UnloadModule, and the library is closed.
//
// Records keep their historic field order with native widths: handles are
// unsigned long (the window framework's, corelib's profile and module
// handles), pointers are pointers. Layout on a 64-bit build:
//   ProtocolModuleInit  reserved 0, profile 8, resource_module 16,
//                       host_window 24; 32 bytes.
//   ProtocolModuleInfo  reserved 0, protocol_count 4, protocol_names 8,
//                       page_count 16, reserved8a 18, reserved32 20,
//                       reserved8b 24, reserved16 26, display_name 32; 40 bytes.
//   ProtocolAbilities   is_send 0, send_many 1, is_receive 2,
//                       names_from_sender 3, reserved 4; 5 bytes.
//   TransferRequest     port_handle 0, bits_per_second 4, protocol 8,
//                       file_count 16, line_kind 18, files 24, unused 32,
//                       download_dir 40, notify_window 48,
//                       unread_input 56, unread_context 64; 72 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Handed to InitModule; read only, not kept.
struct ProtocolModuleInit {
    unsigned long reserved;
    unsigned long profile;          // the host's open profile (corelib ProfileFile handle)
    unsigned long resource_module;  // corelib module handle of this library: its dialog templates
    unsigned long host_window;      // receives UM_SETUP_CHANGED
};

// Filled by InitModule; the names stay valid while the module is loaded.
struct ProtocolModuleInfo {
    uint32_t reserved;
    uint16_t protocol_count;
    const char* const* protocol_names;  // protocol_count names, matched exactly
    uint16_t page_count;                // settings pages CreatePages makes
    uint8_t reserved8a;
    uint32_t reserved32;
    uint8_t reserved8b;
    uint16_t reserved16;
    const char* display_name;
};

// What InitModule writes into the host's description: every field, the
// reserved ones zero.
inline void FillModuleInfo(ProtocolModuleInfo& info, uint16_t protocol_count,
                           const char* const* protocol_names, uint16_t page_count, const char* display_name) {
    info = ProtocolModuleInfo{};
    info.protocol_count = protocol_count;
    info.protocol_names = protocol_names;
    info.page_count = page_count;
    info.display_name = display_name;
}

// What a protocol needs of a request.
struct ProtocolAbilities {
    uint8_t is_send;            // 1: the request carries the files to send
    uint8_t send_many;          // send protocols: 1 when every file is sent, 0 only the first
    uint8_t is_receive;         // 1 for a receive protocol
    uint8_t names_from_sender;  // receive: 1 the sender names the files (download_dir),
                                // 0 the host names the file (files[0])
    uint8_t reserved;
};

// One transfer; read only, owned by the host.
struct TransferRequest {
    uint32_t port_handle;      // the open, configured line (a file descriptor)
    uint32_t bits_per_second;  // line speed
    const char* protocol;      // one of the module's protocol names
    uint16_t file_count;
    uint16_t line_kind;  // what the line is: LINE_KIND_* below
    char** files;  // fully qualified names: the files to send, or the file to receive into
    void* unused;
    const char* download_dir;     // where received files go; may be null
    unsigned long notify_window;  // receives UM_PROGRAM_STARTED
    // May be null. Takes what the module read from the line beyond the
    // transfer's end (the far end's next output, no longer on the line),
    // before ProcessRequest returns, on any of the module's threads; the
    // host hands it on to whoever reads the line next.
    void (*unread_input)(void* unread_context, const char* data, uint32_t length);
    void* unread_context;
};

// TransferRequest::line_kind. A host that does not say (0) is taken to
// serve a serial line, whose bytes may be lost or damaged; a TCP connection
// and a program's pseudo-terminal deliver every byte in order.
enum TransferLineKind : uint16_t {
    LINE_KIND_NOT_SAID = 0,
    LINE_KIND_SERIAL = 1,
    LINE_KIND_TCP = 2,
    LINE_KIND_PROGRAM = 3,
};

// The exports, by name, C calling convention.
typedef int32_t (*InitModuleFn)(ProtocolModuleInit* init, ProtocolModuleInfo* info);
typedef int32_t (*QueryProtocolAbilitiesFn)(const char* protocol, ProtocolAbilities* out);
typedef int32_t (*CreatePagesFn)(unsigned long* pages, unsigned long parent, unsigned long owner);
typedef int32_t (*DestroyPagesFn)();
typedef int32_t (*SaveSetupFn)(unsigned long profile);
typedef int32_t (*ProcessRequestFn)(TransferRequest* request);
typedef int32_t (*UnloadModuleFn)();

}  // extern "C"

// True for the kinds of line that lose nothing.
inline bool LineIsReliable(uint16_t kind) { return kind == LINE_KIND_TCP || kind == LINE_KIND_PROGRAM; }

inline constexpr const char* InitModuleName = "InitModule";
inline constexpr const char* QueryProtocolAbilitiesName = "QueryProtocolAbilities";
inline constexpr const char* CreatePagesName = "CreatePages";
inline constexpr const char* DestroyPagesName = "DestroyPages";
inline constexpr const char* SaveSetupName = "SaveSetup";
inline constexpr const char* ProcessRequestName = "ProcessRequest";
inline constexpr const char* UnloadModuleName = "UnloadModule";

// Every module carries this description, as the data symbol ModuleDescription
// (a const char* naming it), so a host can tell a protocol module from any
// other library in its module directory.
inline constexpr const char* ModuleDescriptionName = "ModuleDescription";
inline constexpr char ProtocolModuleDescription[] = "NORVAcom external protocol Module";

// ProcessRequest's results, the same for every protocol of every module.
enum ProcessRequestResult : int32_t {
    RequestCompleted = 0,  // the transfer ran to a good end
    RequestNotOurs = 1,    // the protocol is not one of the module's; nothing was done
    RequestFailed = 2,     // the transfer failed, was aborted or could not be set up
};

// Messages from a module to the host.
// Posted to host_window once for every setting DestroyPages found changed;
// first parameter 1, second 0.
inline constexpr unsigned long UM_SETUP_CHANGED = 0x1016;
// Sent to notify_window when an outside transfer program was started: first
// parameter its process, second an event semaphore the host posts when it ends.
inline constexpr unsigned long UM_PROGRAM_STARTED = 0x11F4;
// Sent to notify_window just before an outside transfer program is started:
// first parameter its title, second the file name of its output log (both
// const char*, valid for the call). A host that shows the program's output
// answers with a descriptor + 1, which the module then owns, to take the
// program's standard output and error; 0 leaves them in the module's log in
// the session directory.
inline constexpr unsigned long UM_QUERY_PROGRAM_OUTPUT = 0x11F5;

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(offsetof(ProtocolModuleInit, profile) == 8);
static_assert(offsetof(ProtocolModuleInit, resource_module) == 16);
static_assert(offsetof(ProtocolModuleInit, host_window) == 24);
static_assert(sizeof(ProtocolModuleInit) == 32);
static_assert(offsetof(ProtocolModuleInfo, protocol_count) == 4);
static_assert(offsetof(ProtocolModuleInfo, protocol_names) == 8);
static_assert(offsetof(ProtocolModuleInfo, page_count) == 16);
static_assert(offsetof(ProtocolModuleInfo, reserved8a) == 18);
static_assert(offsetof(ProtocolModuleInfo, reserved32) == 20);
static_assert(offsetof(ProtocolModuleInfo, reserved8b) == 24);
static_assert(offsetof(ProtocolModuleInfo, reserved16) == 26);
static_assert(offsetof(ProtocolModuleInfo, display_name) == 32);
static_assert(sizeof(ProtocolModuleInfo) == 40);
static_assert(offsetof(TransferRequest, bits_per_second) == 4);
static_assert(offsetof(TransferRequest, protocol) == 8);
static_assert(offsetof(TransferRequest, file_count) == 16);
static_assert(offsetof(TransferRequest, line_kind) == 18);
static_assert(offsetof(TransferRequest, files) == 24);
static_assert(offsetof(TransferRequest, download_dir) == 40);
static_assert(offsetof(TransferRequest, notify_window) == 48);
static_assert(offsetof(TransferRequest, unread_input) == 56);
static_assert(offsetof(TransferRequest, unread_context) == 64);
static_assert(sizeof(TransferRequest) == 72);
#endif
static_assert(sizeof(ProtocolAbilities) == 5);
