// The list of protocols a transfer can use, as a modal dialog (template 20
// of the program): the default protocol is selected, Enter or a double
// click takes the selected one, Esc or Cancel backs out.
#pragma once

#include <cstddef>
#include <optional>

#include "tterm/host_link/protocol_offer.h"
#include "window/types.h"

class QWidget;

// The index of the protocol chosen, or null when the user backed out or the
// dialog cannot be made. The dialog is titled `title` and centred over
// `over`, whose frame `owner` it belongs to.
std::optional<std::size_t> ChooseProtocol(const ProtocolOffer& offer, const char* title, winlib::HWND owner,
                                          QWidget* over);
