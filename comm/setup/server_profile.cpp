/*
 * Builds the terminal and automatic-download tables as byte strings and stores them, with two
 * protocol names and a first-run mark, through one ProfileFile. Both tables are put together by
 * the little-endian Put helpers, so their layout does not depend on the processor. The ProfileFile
 * holds the outcome of a write in its own fields, so Check has to follow each write before the
 * next call on the profile. Failures collect in the caller's list and the remaining keys are still
 * tried.
 */
#include "setup/server_profile.h"

#include <cerrno>
#include <cstring>

#include "corelib/profile.h"

namespace setup {

namespace {

constexpr const char* ServerApp = "ComServer";

struct TerminalProgram {
    const char* displayName;
    const char* program;
    unsigned char kind;  // 0 text mode, 2 windowed
    unsigned short rows, columns;
};

constexpr TerminalProgram TerminalPrograms[] = {
    {"VIO VT100", "viovtterm", 0, 24, 80},
    {"PM VT100", "pmvtterm", 2, 24, 80},
    {"VIO ANSI", "viobbsterm", 0, 25, 80},
    {"PM ANSI", "pmbbsterm", 2, 25, 80},
};

void PutU16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::string& out, unsigned v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A key stored with no data has size 0 too, so it counts as missing.
bool Missing(ProfileFile& profile, const char* key) { return profile.GetDataSize(ServerApp, key) == 0; }

void Check(ProfileFile& profile, const std::string& what, std::vector<std::string>& problems) {
    if (profile.result != 1)
        problems.push_back("cannot write " + what + ": " + std::strerror(static_cast<int>(profile.error)));
}

// The value goes in as a C string and ends at its first zero byte, so the binary tables use
// WriteData with a length instead.
void WriteText(ProfileFile& profile, const char* key, const std::string& value, const std::string& iniFile,
               std::vector<std::string>& problems) {
    profile.WriteString(ServerApp, key, value.c_str());
    Check(profile, std::string("\"") + key + "\" in " + iniFile, problems);
}

}  // namespace

// A count byte of 4, then one record per program. With programs "/usr/bin/" the first record has
// the lengths 10 and 19 (zeros counted), kind 0 and a 3, then 29 bytes of text and 8 of sizes: 43
// bytes.
std::string EncodeTerminalTable(const std::string& programs) {
    std::string out(1, static_cast<char>(std::size(TerminalPrograms)));
    for (const TerminalProgram& t : TerminalPrograms) {
        std::string path = programs + t.program;
        PutU16(out, static_cast<unsigned>(std::strlen(t.displayName) + 1));
        PutU16(out, static_cast<unsigned>(path.size() + 1));
        out.push_back(static_cast<char>(t.kind));
        out.push_back(3);
        out.append(t.displayName).push_back('\0');
        out.append(path).push_back('\0');
        for (int pair = 0; pair < 2; ++pair) {
            PutU16(out, t.rows);
            PutU16(out, t.columns);
        }
    }
    return out;
}

std::string AutoDownloadTable() {
    static const char protocol[] = "ZModem Receive";
    static const char trigger[] = {0x2A, 0x2A, 0x18, 0x42, 0x30, 0x30, 0x00};
    std::string out;
    PutU32(out, 1);
    // sizeof counts the closing zero, so the lengths are 15 and 7 and the table takes 12 + 15 + 7
    // = 34 bytes.
    PutU32(out, sizeof protocol);
    PutU32(out, sizeof trigger);
    out.append(protocol, sizeof protocol);
    out.append(trigger, sizeof trigger);
    return out;
}

void WriteServerProfile(const SetupTarget& target, std::vector<std::string>& problems) {
    const std::string iniFile = target.Profile();
    ProfileFile profile(target.system ? corelib::SingleProfile(iniFile) : corelib::SettingsProfile("comm.ini"));
    // The table holds full program paths, so a system run replaces one that is already there;
    // otherwise paths into another program directory would stay.
    if (target.system || Missing(profile, "Terminals")) {
        std::string terminals = EncodeTerminalTable(target.programs);
        profile.WriteData(ServerApp, "Terminals", terminals.data(), terminals.size());
        Check(profile, "\"Terminals\" in " + iniFile, problems);
    }
    if (Missing(profile, "AutoDLStrings")) {
        std::string table = AutoDownloadTable();
        profile.WriteData(ServerApp, "AutoDLStrings", table.data(), table.size());
        Check(profile, "\"AutoDLStrings\" in " + iniFile, problems);
    }
    if (Missing(profile, "DefUploadProt"))
        WriteText(profile, "DefUploadProt", "ZModem Send", iniFile, problems);
    if (Missing(profile, "DefDownloadProt"))
        WriteText(profile, "DefDownloadProt", "ZModem Receive", iniFile, problems);
    profile.WriteInt("Install", "FirstRun", 1);
    Check(profile, "\"FirstRun\" in " + iniFile, problems);
}

}  // namespace setup
