/*
 * Maps each requested action to a call on the line's controls and packs the outcome into a
 * LineReply. The status is text for a person: the line's new state after a change, or the error.
 * The result is a short value for a program, by default 1 or 0, but the modem inputs and the speed
 * set their own and return early. The service keeps nothing between requests except its default
 * lengths.
 */
#include "host/session/line_control_service.h"

#include <algorithm>

#include "host/lines/line.h"
#include "host/lines/line_controls.h"

namespace host {

namespace {

// A break or pulse holds the loop; longer ones are cut to this.
constexpr std::chrono::milliseconds LongestHold{5000};

const char* Flag(bool yes) { return yes ? "1" : "0"; }

}  // namespace

std::string LineControlService::Describe(Line* line) {
    LineControls* controls = line ? line->Controls() : nullptr;
    if (!controls) return "this line has no modem lines";
    std::string ignored;
    // A failed read of the inputs does not stop the description: its reason is dropped and the
    // empty value is passed on.
    return DescribeModemLines(controls->Outputs(), controls->Inputs(ignored)) + "  " +
           DescribeSerialSettings(controls->Settings());
}

LineReply LineControlService::Carry(Line* line, const LineRequest& request) const {
    using Action = LineRequest::Action;
    LineControls* controls = line ? line->Controls() : nullptr;
    LineReply reply;
    if (!controls) {
        reply.status = line ? "this line has no break, DTR or RTS (only a serial line has)" : "the line is away";
        // A failed Inputs request gives an empty result, because its normal result is four flags
        // and a lone 0 could be taken for one of them.
        reply.result = request.action == Action::Inputs ? "" : "0";
        return reply;
    }
    std::string error;
    auto length = [&](std::chrono::milliseconds fallback) {
        // With the default lengths, a break without a length lasts 250 ms; a request for 8000 ms
        // is cut to 5000, and a negative one becomes 0.
        return std::clamp(request.length.value_or(fallback), std::chrono::milliseconds(0), LongestHold);
    };
    switch (request.action) {
        case Action::Break:
            reply.done = controls->SendBreak(length(lengths_.breakLength), error);
            reply.status = reply.done ? "break sent" : error;
            break;
        case Action::PulseDtr:
            reply.done = controls->PulseDtr(length(lengths_.pulseLength), error);
            reply.status = reply.done ? "DTR pulsed" : error;
            break;
        case Action::ToggleDtr:
        case Action::SetDtr: {
            // A toggle takes the opposite of the output's present state, so the two actions share
            // the code from here on.
            const bool on = request.action == Action::SetDtr ? request.on : !controls->Outputs().dtr;
            reply.done = controls->SetDtr(on, error);
            reply.status = reply.done ? Describe(line) : error;
            break;
        }
        case Action::ToggleRts:
        case Action::SetRts: {
            const bool on = request.action == Action::SetRts ? request.on : !controls->Outputs().rts;
            reply.done = controls->SetRts(on, error);
            reply.status = reply.done ? Describe(line) : error;
            break;
        }
        case Action::ShowState:
            reply.done = true;
            reply.status = Describe(line);
            break;
        case Action::SetSerial: {
            SerialSettings settings = controls->Settings();
            // Parsing starts from a copy of the present settings, and Reconfigure runs only if it
            // succeeds, so text that does not parse leaves the device as it was.
            reply.done = ParseSerialSettings(request.serial, settings, error) && controls->Reconfigure(settings, error);
            reply.status = reply.done ? Describe(line) : error;
            break;
        }
        case Action::Inputs: {
            std::optional<ModemInputs> in = controls->Inputs(error);
            reply.done = in.has_value();
            if (in)
                reply.result = std::string(Flag(in->cts)) + " " + Flag(in->dsr) + " " + Flag(in->dcd) + " " + Flag(in->ri);
            reply.status = reply.done ? Describe(line) : error;
            // Returning here keeps the four flags, in the order CTS, DSR, DCD, RI; the common
            // ending would overwrite them with a single one. CTS and DCD alone on give "1 0 1 0".
            return reply;
        }
        case Action::StartCapture:
        case Action::StopCapture:
            reply.status = "the session's capture is not a control of the line";
            break;
        case Action::Speed: {
            if (request.speed) {
                SerialSettings settings = controls->Settings();
                settings.speed = *request.speed;
                // A speed of 0 never reaches Reconfigure, so error stays empty, and that is how
                // the next line knows to give the message about the bit rate.
                reply.done = *request.speed > 0 && controls->Reconfigure(settings, error);
                reply.status = reply.done ? Describe(line) : (error.empty() ? "the bit rate must be above 0" : error);
                // The speed is read back from the controls after the change, not copied from the
                // request.
                reply.result = reply.done ? std::to_string(controls->Settings().speed) : "0";
            } else {
                reply.done = true;
                reply.status = Describe(line);
                reply.result = std::to_string(controls->Settings().speed);
            }
            return reply;
        }
    }
    reply.result = Flag(reply.done);
    return reply;
}

}  // namespace host
