// Settings kept by application and key in profile (INI) files: comm.ini, the
// protocol modules' settings and the user profile (handle -1). A profile is
// one file, or the same file of every place settings come from
// (config_search.h): then each key is read from the first place that holds
// it and every write goes to the user's file, so what the user saves never
// hides the rest of the system's profile.
//
// Platform: a text file of "[application]" lines followed by its keys. A value
// is a byte string: "key=text" holds a text value (what WriteString stores,
// the text and its terminating zero), "key:0A1B..." holds any other value in
// hexadecimal. In names and texts the bytes \, CR, LF, TAB and other control
// bytes are escaped as \\, \r, \n, \t and \xHH (in key names also '=' and ':',
// in application names ']'), so every value round-trips exactly. Lines
// starting with ';' or '#' are comments; a write rewrites the file without
// them.
//
// Every write is an atomic replace: under an exclusive flock on the file's
// directory (no lock file is left beside it) the file is read afresh, changed, written to a temporary file in the same
// directory, synced and renamed over the old one, so a crash leaves the old or
// the new file and concurrent writers of other keys keep each other's keys.
// A write that fails (full disk, unwritable directory) leaves the old file as
// it was and stores result 0 and the errno in `error`. Damaged lines of a
// profile are skipped, and reported once per file on standard error; the
// next write drops them. A file over 64 MiB is read in part and never
// rewritten (writes store EFBIG). Values are at most 256 KiB, names 1 KiB.
// A profile that another user owns or may write or replace, or whose
// directory is such (see config_search.h), is neither read nor rewritten:
// reads find nothing in it, writes store result 0 and EPERM, and it is
// reported once on standard error.
//
// Handles are numbers of this process's table of opened profiles; -1 (or
// 0xFFFFFFFF) is the user profile $XDG_CONFIG_HOME/kaltrix/user.ini (else
// ~/.config/kaltrix/user.ini), created with its directory on the first write.
// The system profile that Querry names is $XDG_CONFIG_DIRS' first entry (else
// /etc/xdg) + /kaltrix/system.ini.
#pragma once

#include "corelib/config_search.h"

inline constexpr unsigned long HINI_USERPROFILE = 0xFFFFFFFFUL;

// Names of the user and system profiles with the lengths they need (the
// terminating zero counted); the pointers stay null when asked with no room.
struct ProfileNames {
    unsigned long userNameLength;
    char* userName;
    unsigned long systemNameLength;
    char* systemName;
};

class ProfileFile {
public:
    ProfileFile(const char* fileName, unsigned long anchor);
    explicit ProfileFile(const corelib::ProfileLayers& layers, unsigned long anchor = 0);
    explicit ProfileFile(unsigned long handle);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    // A null text or data removes the key; a null key removes the application.
    unsigned long WriteString(const char* app, const char* key, const char* text);
    unsigned long WriteData(const char* app, const char* key, const void* data, unsigned long length);
    unsigned long WriteInt(const char* app, const char* key, long value);

    // The value's size in bytes (a text counts its zero); 0 when missing.
    unsigned long GetDataSize(const char* app, const char* key);
    // Copies at most `length` bytes; `length` becomes the count copied. A value
    // longer than the room is cut and result is 0.
    unsigned long GetData(const char* app, const char* key, void* buffer, unsigned long& length);
    // Copies the text (or the fallback when the key is missing, or "" when that
    // is null), cut to max - 1 bytes, with its zero; returns the bytes copied,
    // the zero included.
    unsigned long GetString(const char* app, const char* key, char* buffer, unsigned long max,
                            const char* fallback);
    // The value as a decimal integer, or the fallback when it is missing or not
    // a number.
    long GetInt(const char* app, const char* key, long fallback);

    ProfileNames Querry();

    unsigned long result = 0;  // 1 when the last write or query succeeded
    unsigned long handle = 0;
    unsigned long anchor = 0;
    const char* fileName = nullptr;
    char opened = 0;
    unsigned long error = 0;  // errno of the last failed call

private:
    void Register(const corelib::ProfileLayers& layers);
};
