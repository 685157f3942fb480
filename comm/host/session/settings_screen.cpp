/*
 * Shows a profile's settings as a menu on the text screen and writes each edit to the file at
 * once. EditSettingsOnScreen draws the menu, waits for a key, asks for a value, writes it and
 * reads the settings back through `inForce` to see what was kept. ShownValue and StoredValue turn
 * stored bytes into what the user reads and back again, so a change to one needs the matching
 * change in the other. The loop ends when the user leaves the menu, when there are no settings or
 * when a write fails.
 */
#include "host/session/settings_screen.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "charset/scan_codes.h"
#include "corelib/profile.h"
#include "vio/cell_canvas.h"
#include "vio/choice_menu.h"
#include "vio/bottom_line_prompt.h"
#include "vio/vio.h"

namespace host {

namespace {

// The prompt has a layer of its own, so it does not take the place of the menu's overlay.
constexpr unsigned kMenuLayer = 0, kPromptLayer = 1;
constexpr unsigned char kMenuAttribute = 0x1F, kSelectedAttribute = 0x70, kPromptAttribute = 0x70,
                        kInfoAttribute = 0x1F;

struct Setting {
    std::string app, key, value;
};

// A setting's place in this list is its row in the menu, so the order of applications and keys
// decides which row `selected` means after a reread.
std::vector<Setting> Flatten(const corelib::ProfileData& data) {
    std::vector<Setting> settings;
    for (const corelib::ProfileApp& app : data.apps)
        for (const auto& [key, value] : app.keys) settings.push_back({app.name, key, value});
    return settings;
}

bool IsText(const std::string& value) { return ShownValue(value).rfind("0x", 0) != 0 || value.empty(); }

// The new value typed on the bottom line, or nothing when the user backed out.
std::optional<std::string> EditValue(const Setting& setting, const std::string& info) {
    return AskOnBottomLine({"[" + setting.app + "] " + setting.key + " = ", ShownValue(setting.value), info,
                            kPromptLayer, kPromptAttribute, kInfoAttribute});
}

}  // namespace

// One final zero is dropped before the test, so "4" with its zero shows as "4". A control byte in
// the rest turns the whole value into hexadecimal: the bytes 04 00 show as "0x0400". Bytes from
// 0x80 up count as text.
std::string ShownValue(const std::string& value) {
    std::string text = value;
    if (!text.empty() && text.back() == '\0') text.pop_back();
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) {
            std::string hex = "0x";
            // Runs over `value`, not `text`, so that a final zero is shown and comes back when the
            // digits are typed again.
            for (unsigned char b : value) {
                const char digits[] = "0123456789ABCDEF";
                hex += digits[b >> 4];
                hex += digits[b & 15];
            }
            return hex;
        }
    return text;
}

// Over a binary value "0x0400" becomes the two bytes 04 00, while "0x040", with an odd number of
// digits, is stored as text with its zero.
std::string StoredValue(const std::string& before, const std::string& typed) {
    // strchr also finds the zero that ends its string, so a zero character has to be ruled out
    // separately.
    auto hexDigit = [](char c) { return std::strchr("0123456789abcdefABCDEF", c) != nullptr && c != '\0'; };
    bool hex = !IsText(before) && typed.size() > 2 && typed.size() % 2 == 0 && typed.rfind("0x", 0) == 0;
    for (std::size_t i = 2; hex && i < typed.size(); ++i) hex = hexDigit(typed[i]);
    if (!hex) return typed + '\0';
    std::string bytes;
    // Starts after "0x". Each pair was checked above, so stoi does not throw and its result fits a
    // byte.
    for (std::size_t i = 2; i < typed.size(); i += 2)
        bytes += static_cast<char>(std::stoi(typed.substr(i, 2), nullptr, 16));
    return bytes;
}

SettingsScreenResult EditSettingsOnScreen(const std::string& iniFile,
                                          const std::function<corelib::ProfileData()>& inForce) {
    SettingsScreenResult result;
    std::vector<Setting> settings = Flatten(inForce());
    std::size_t selected = 0;
    std::string info;  // what the last change did
    while (!settings.empty()) {
        std::vector<std::string> names;
        for (const Setting& s : settings)
            names.push_back("[" + s.app + "]  " + s.key + " = " + ShownValue(s.value));
        ChoiceMenu menu(names, selected);
        std::optional<std::size_t> chosen;
        for (bool choosing = true; choosing;) {
            // The size is asked again before each key, so the menu follows a screen that was
            // resized.
            unsigned rows = 0, columns = 0;
            VioGetSize(&rows, &columns);
            const std::string title = "Settings in " + iniFile;
            // With 25 rows the menu may use 22. With three or fewer it gets them all, since the
            // unsigned subtraction would leave nothing or wrap round.
            CellCanvas drawn = menu.Draw(title, "Enter changes, Esc leaves", rows > 3 ? rows - 3 : rows,
                                         kMenuAttribute, kSelectedAttribute);
            VioShowOverlay(kMenuLayer, drawn.Overlay(VioPlace::Centre));
            if (!info.empty()) VioShowNotice(info.c_str());
            switch (menu.Key(NextKeyPress())) {
                case ChoiceMenu::Outcome::Chosen:
                    chosen = menu.Selected();
                    choosing = false;
                    break;
                case ChoiceMenu::Outcome::Cancelled:
                    choosing = false;
                    break;
                case ChoiceMenu::Outcome::Choosing:
                    break;
            }
        }
        if (!chosen) break;
        selected = *chosen;
        // A copy, because `settings` is replaced after the write while this setting is still
        // needed.
        const Setting setting = settings[selected];
        std::optional<std::string> typed = EditValue(setting, "");
        info.clear();
        // Leaving the shown text as it was writes nothing, so a text stored without a zero is not
        // given one.
        if (!typed || *typed == ShownValue(setting.value)) continue;
        const std::string stored = StoredValue(setting.value, *typed);
        ProfileFile profile(iniFile.c_str(), 1);
        // WriteData returns 0 on failure. That ends the loop, and the changes counted before it
        // stay in the result.
        if (profile.WriteData(setting.app.c_str(), setting.key.c_str(), stored.data(), stored.size()) == 0) {
            result.failure =
                "cannot write " + iniFile + ": " + std::strerror(static_cast<int>(profile.error));
            break;
        }
        // Counts writes, including those after which the module keeps another value.
        ++result.changed;
        settings = Flatten(inForce());
        // Stays empty when the setting is no longer in the list; the loop that writes back then
        // finds nothing either.
        std::string kept;
        for (const Setting& s : settings)
            if (s.app == setting.app && s.key == setting.key) kept = ShownValue(s.value);
        if (kept == *typed) {
            info = setting.key + " is " + kept + ", saved in " + iniFile;
            continue;
        }
        // The module kept another value: the file says what is in force.
        info = setting.app + " keeps " + setting.key + " = " + kept + ": it does not take " + *typed;
        // Writes the bytes in force, not their shown form, so that they go back without
        // conversion.
        for (const Setting& s : settings)
            if (s.app == setting.app && s.key == setting.key)
                profile.WriteData(s.app.c_str(), s.key.c_str(), s.value.data(), s.value.size());
    }
    // Both the end of the loop and its breaks lead here, so a failed write takes the menu off the
    // screen too.
    VioHideOverlay(kMenuLayer);
    return result;
}

}  // namespace host
