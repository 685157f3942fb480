#include "setup/server_profile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/profile.h"

namespace setup {

namespace {

constexpr const char* ServerApp = "ComServer";
constexpr const char* M2zmodemApp = "M2Zmodem";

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

std::string WithoutSlash(const std::string& dir) {
    return dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

bool Missing(ProfileFile& profile, const char* key) { return profile.GetDataSize(ServerApp, key) == 0; }

void Check(ProfileFile& profile, const std::string& what, std::vector<std::string>& problems) {
    if (profile.result != 1)
        problems.push_back("cannot write " + what + ": " + std::strerror(static_cast<int>(profile.error)));
}

void WriteText(ProfileFile& profile, const char* key, const std::string& value, const std::string& iniFile,
               std::vector<std::string>& problems) {
    profile.WriteString(ServerApp, key, value.c_str());
    Check(profile, std::string("\"") + key + "\" in " + iniFile, problems);
}

// A location key written only when missing, with the directory it names.
void WriteLocation(ProfileFile& profile, const char* key, const std::string& dir, const std::string& iniFile,
                   std::vector<std::string>& problems) {
    if (!Missing(profile, key)) return;
    WriteText(profile, key, dir, iniFile, problems);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        problems.push_back("cannot make the directory " + dir + ": " + std::strerror(errno));
}

}  // namespace

std::string EncodeTerminalTable(const std::string& installDir) {
    std::string out(1, static_cast<char>(std::size(TerminalPrograms)));
    for (const TerminalProgram& t : TerminalPrograms) {
        std::string path = installDir + t.program;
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
    PutU32(out, sizeof protocol);
    PutU32(out, sizeof trigger);
    out.append(protocol, sizeof protocol);
    out.append(trigger, sizeof trigger);
    return out;
}

void WriteServerProfile(const std::string& installDir, const std::string& iniFile,
                        std::vector<std::string>& problems) {
    {
        ProfileFile user(HINI_USERPROFILE);
        user.WriteString("Kaltrix", "Install Dir", installDir.c_str());
        Check(user, "\"Install Dir\" in the user profile", problems);
    }
    ProfileFile profile(iniFile.c_str(), 0);
    std::string terminals = EncodeTerminalTable(installDir);
    profile.WriteData(ServerApp, "Terminals", terminals.data(), terminals.size());
    Check(profile, "\"Terminals\" in " + iniFile, problems);
    if (Missing(profile, "DialDirLoc"))
        WriteText(profile, "DialDirLoc", WithoutSlash(installDir), iniFile, problems);
    WriteLocation(profile, "DownloadLoc", installDir + "DownLoad", iniFile, problems);
    WriteLocation(profile, "ScriptFileLoc", installDir + "Script", iniFile, problems);
    WriteLocation(profile, "UploadLoc", installDir + "Upload", iniFile, problems);
    if (Missing(profile, "AutoDLStrings")) {
        std::string table = AutoDownloadTable();
        profile.WriteData(ServerApp, "AutoDLStrings", table.data(), table.size());
        Check(profile, "\"AutoDLStrings\" in " + iniFile, problems);
    }
    if (Missing(profile, "DefUploadProt"))
        WriteText(profile, "DefUploadProt", "ZModem Send", iniFile, problems);
    if (Missing(profile, "DefDownloadProt"))
        WriteText(profile, "DefDownloadProt", "ZModem Receive", iniFile, problems);
    // The m2z protocols' program lies beside the installer; without its path
    // the module looks only in the session's directory and on PATH.
    const std::string m2zmodem = installDir + "m2zmodem";
    if (profile.GetDataSize(M2zmodemApp, "Path") == 0 && ::access(m2zmodem.c_str(), X_OK) == 0) {
        profile.WriteString(M2zmodemApp, "Path", m2zmodem.c_str());
        Check(profile, "\"Path\" of " + std::string(M2zmodemApp) + " in " + iniFile, problems);
    }
    profile.WriteInt("Install", "FirstRun", 1);
    Check(profile, "\"FirstRun\" in " + iniFile, problems);
}

}  // namespace setup
