/*
 * Turns modem line states and serial settings into short texts, and reads such settings back from
 * what a user typed. The parser takes blank-separated words in whatever order they come and tells
 * a speed, a framing and a flow control apart by their form. What DescribeSerialSettings writes
 * for valid settings can be parsed again.
 */
#include "host/lines/line_controls.h"

#include <charconv>
#include <sstream>

namespace host {

std::string DescribeModemLines(const ModemOutputs& out, const std::optional<ModemInputs>& in) {
    // A line that is off is shown with a minus, as in -DTR.
    auto name = [](bool on, const char* line) { return std::string(on ? "" : "-") + line; };
    std::string text = name(out.dtr, "DTR") + " " + name(out.rts, "RTS") + " | ";
    if (!in) return text + "inputs unknown";
    return text + name(in->cts, "CTS") + " " + name(in->dsr, "DSR") + " " + name(in->dcd, "DCD") + " " +
           name(in->ri, "RI");
}

std::string DescribeSerialSettings(const SerialSettings& s) {
    std::string text = std::to_string(s.speed) + " " + std::to_string(s.dataBits) +
                       static_cast<char>(std::toupper(static_cast<unsigned char>(s.parity))) +
                       std::to_string(s.stopBits);
    if (s.flow == SerialSettings::Flow::RtsCts) text += " rtscts";
    if (s.flow == SerialSettings::Flow::XonXoff) text += " xonxoff";
    return text;
}

bool ParseSerialSettings(const std::string& text, SerialSettings& settings, std::string& error) {
    // Changes go to a copy, so a bad word leaves the caller's settings as they were. Parts not
    // named keep their value: 9600 over 115200 8N1 rtscts gives 9600 8N1 rtscts.
    SerialSettings parsed = settings;
    std::istringstream words(text);
    std::string word;
    bool any = false;
    while (words >> word) {
        any = true;
        unsigned speed = 0;
        // Only a word that is a number to its end counts as a speed; 8N1 stops at the N and goes
        // on to the framing test.
        auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), speed);
        if (failed == std::errc() && end == word.data() + word.size()) {
            if (speed == 0) {
                error = "the bit rate must be above 0";
                return false;
            }
            parsed.speed = speed;
        } else if (word.size() == 3 && word[0] >= '5' && word[0] <= '8' && std::string("NEOMSneoms").find(word[1]) != std::string::npos &&
                   (word[2] == '1' || word[2] == '2')) {
            parsed.dataBits = static_cast<unsigned>(word[0] - '0');
            // Lower case is the form SerialLine::Configure compares with, so 7E1 and 7e1 mean the
            // same.
            parsed.parity = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
            parsed.stopBits = static_cast<unsigned>(word[2] - '0');
        } else if (word == "none") {
            parsed.flow = SerialSettings::Flow::None;
        } else if (word == "rtscts") {
            parsed.flow = SerialSettings::Flow::RtsCts;
        } else if (word == "xonxoff") {
            parsed.flow = SerialSettings::Flow::XonXoff;
        } else {
            error = "not a bit rate, framing (8N1) or flow control (none, rtscts, xonxoff): " + word;
            return false;
        }
    }
    if (!any) {
        error = "nothing given: write, for example, 115200 8N1";
        return false;
    }
    settings = parsed;
    return true;
}

}  // namespace host
