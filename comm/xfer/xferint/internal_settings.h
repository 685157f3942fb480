// The module's three settings, kept in the host's profile under the
// application "Internal Protocols", and the settings page that edits them.
#pragma once

#include <string>

struct InternalSettings {
    bool zmodem_resume = true;    // "ZMRes"
    bool auto_close = true;       // "Auto Close"
    bool skip_duplicates = true;  // "SkipDup"; else the old file is kept under a new name

    // Missing keys keep their defaults.
    static InternalSettings Read(unsigned long profile);
    void Write(unsigned long profile) const;
};

// The page (template 2 of the module's resources) shown in the host's setup
// notebook: made from the settings, read back into them.
class SettingsPage {
public:
    // 0 when the template cannot be loaded.
    static unsigned long Create(unsigned long module, unsigned long parent, unsigned long owner,
                                const InternalSettings& settings);
    // The settings the page's controls show; the number of them that differ
    // from `before` is `changed`. Destroys the page.
    static InternalSettings Close(unsigned long page, const InternalSettings& before, int& changed);
};
