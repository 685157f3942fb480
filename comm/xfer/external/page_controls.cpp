#include "xfer/external/page_controls.h"

#include <charconv>

namespace xfer_external {

long ReadNumber(winlib::HWND page, unsigned long id, long minimum, long maximum, long fallback) {
    const std::string text = winlib::QueryWindowText(winlib::WindowFromId(page, id));
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        return fallback;
    return value;
}

}  // namespace xfer_external
