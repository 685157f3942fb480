// The description every module that runs an outside program gives the host.
#pragma once

#include "xfer/protocol_module.h"

namespace xfer_external {

inline constexpr uint16_t kExternalPageCount = 2;  // the path page and the options page

inline void FillModuleInfo(ProtocolModuleInfo& info, uint16_t protocol_count,
                           const char* const* protocol_names, const char* display_name) {
    info = ProtocolModuleInfo{};
    info.protocol_count = protocol_count;
    info.protocol_names = protocol_names;
    info.page_count = kExternalPageCount;
    info.display_name = display_name;
}

}  // namespace xfer_external
