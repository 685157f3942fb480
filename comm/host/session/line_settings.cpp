/*
 * Merges one line's profile section into options that are already parsed. The section's name comes
 * from the device or the host and port, so those must be set first. Bad values do not stop the
 * merge; each adds a reason to the problems.
 */
#include "host/session/line_settings.h"

#include <charconv>

#include "corelib/profile.h"
#include "host/lines/host_port.h"
#include "host/lines/line_maps.h"

namespace host {

std::string LineSettingsApplication(const Options& options) {
    if (options.line == Options::LineKind::Serial) return "Line " + options.device;
    if (options.line == Options::LineKind::Tcp) return "Line " + JoinHostPort(options.host, options.port);
    return "";
}

void ApplyLineSettings(Options& options, const corelib::ProfileLayers& layers, std::string& problems) {
    const std::string app = LineSettingsApplication(options);
    if (app.empty()) return;
    ProfileFile profile(layers);
    auto text = [&](const char* key) {
        char value[1024];
        profile.GetString(app.c_str(), key, value, sizeof value, "");
        return std::string(value);
    };
    auto tell = [&](const std::string& why) { problems += (problems.empty() ? "" : "; ") + ("[" + app + "] " + why); };
    auto flag = [&](const char* key) { return text(key) == "1"; };
    // The flags are joined with "or", so the profile can switch one on but cannot switch off what
    // the command line set.
    options.localEcho = options.localEcho || flag("LocalEcho");
    if (options.line == Options::LineKind::Serial) options.reconnect = options.reconnect || flag("Reconnect");
    for (auto [key, map] : {std::pair{"IMap", &options.inputMap}, std::pair{"OMap", &options.outputMap}}) {
        const std::string value = text(key);
        // An empty map, like a delay of 0 below, counts as not given and lets the profile's value
        // in.
        if (!map->empty() || value.empty()) continue;
        LineMap parsed;
        std::string why;
        if (LineMap::Parse(value, parsed, why))
            *map = value;
        else
            tell(std::string(key) + ": " + why);
    }
    for (auto [key, delay] : {std::pair{"CharDelay", &options.charDelayMs}, std::pair{"LineDelay", &options.lineDelayMs}}) {
        const std::string value = text(key);
        if (*delay != 0 || value.empty()) continue;
        unsigned ms = 0;
        auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), ms);
        // The number must fill the whole value: "250" is taken, while "250ms" stops at the m and
        // is refused, as is 10001.
        if (failed == std::errc() && end == value.data() + value.size() && ms <= 10000)
            *delay = ms;
        else
            tell(std::string(key) + " wants milliseconds from 0 to 10000, not " + value);
    }
}

}  // namespace host
