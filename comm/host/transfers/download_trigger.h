// Automatic downloads: the "AutoDLStrings" table of comm.ini (a u32 count,
// then per entry a u32 name length, a u32 trigger length, the protocol's
// name and the trigger's bytes, both as the installer writes them with their
// terminating zero, all little-endian) and the watch that finds a trigger in
// the stream received from the line, however the reads cut it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DownloadTrigger {
    std::string protocol;  // empty: the default download protocol
    std::string bytes;
};

// The Zmodem start, "ZModem Receive": what a session watches for when the
// profile has no table.
std::vector<DownloadTrigger> DefaultDownloadTriggers();

// The table's entries; a table that ends early or holds more than it says
// gives nullopt and why in `error`. Entries with an empty trigger are left out.
std::optional<std::vector<DownloadTrigger>> ParseAutoDownloadTable(std::string_view table,
                                                                   std::string& error);

class TriggerWatch {
public:
    explicit TriggerWatch(std::vector<DownloadTrigger> triggers);

    struct Hit {
        std::size_t end;  // offset in the data just past the trigger's last byte
        const DownloadTrigger* trigger;
    };
    // Looks at the next bytes of the stream; the first trigger completed in
    // them, if any. The watch starts afresh after a hit.
    std::optional<Hit> Scan(std::string_view data);
    void Reset();

private:
    std::vector<DownloadTrigger> triggers_;
    std::vector<std::size_t> matched_;  // per trigger, the length of its prefix that ends the stream
};

}  // namespace host
