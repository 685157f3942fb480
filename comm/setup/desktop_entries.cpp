#include "setup/desktop_entries.h"

#include "corelib/user_directories.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

namespace {

constexpr const char* FolderTitle = "Farlight";

struct ProgramObject {
    const char* objectId;
    std::string title;
    std::vector<std::string> exec;
    bool terminal;
    std::string icon;
};

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Where the suite's shared files are: beside the programs in a build or an
// unpacked directory, under ../share/kaltrix in an installed tree.
std::string DataFile(const std::string& installDir, const std::string& name) {
    std::string installed = installDir + "../share/kaltrix/" + name;
    return Exists(installed) ? installed : installDir + name;
}

std::string WithoutSlash(const std::string& dir) {
    return dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

std::string EntryText(const ProgramObject& object, const std::string& installDir) {
    std::string exec;
    for (const std::string& arg : object.exec) {
        if (!exec.empty()) exec += ' ';
        exec += ExecArgument(arg);
    }
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + StringValue(object.title) + "\n";
    text += "Exec=" + StringValue(exec) + "\n";
    text += "Path=" + StringValue(WithoutSlash(installDir)) + "\n";
    text += "Icon=" + StringValue(object.icon) + "\n";
    text += std::string("Terminal=") + (object.terminal ? "true" : "false") + "\n";
    text += "X-Kaltrix-Object-Id=" + std::string(object.objectId) + "\n";
    return text;
}

// Replaces `path` with `text` through a fresh temporary file in the same
// directory, so a second run never leaves a torn or doubled entry.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0755) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool SafeForExec(const std::string& s) { return s.find_first_of("\n\r") == std::string::npos; }

}  // namespace

std::string DesktopDirectory() { return corelib::UserDirectory("DESKTOP", "Desktop"); }

std::string ExecArgument(const std::string& argument) {
    static const char reserved[] = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    return quote ? "\"" + out + "\"" : out;
}

std::string StringValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string WriteDesktopObjects(const std::string& installDir, const std::string& desktop,
                                std::vector<std::string>& problems, void (*status)(const char*, void*),
                                void* context) {
    auto tell = [&](const char* text) {
        if (status) status(text, context);
    };
    tell("Creating Folder");
    std::string folder = desktop + "/" + FolderTitle;
    for (const std::string& dir : {desktop, folder}) {
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            problems.push_back("cannot make the folder " + dir + ": " + std::strerror(errno));
    }
    tell("Creating Program Object");
    if (!SafeForExec(installDir)) {
        problems.push_back("the install directory's name holds a line break; no program entries are made");
        return folder;
    }
    const std::string icon = DataFile(installDir, "kaltrix.svg");
    const std::vector<ProgramObject> objects = {
        {"NORVA_COM", "Kaltrix", {installDir + "kaltrix"}, false, icon},
        {"NORVA_TEL", "KXTel", {installDir + "kxtel"}, true, icon},
        {"NORVA_INFO",
         "Kaltrix Info",
         {"xdg-open", DataFile(installDir, "kxmanual.html")},
         false,
         DataFile(installDir, "kxinfo.svg")},
    };
    for (const ProgramObject& object : objects) {
        std::string path = folder + "/" + object.objectId + ".desktop";
        std::string error;
        if (!ReplaceFile(path, EntryText(object, installDir), error))
            problems.push_back("cannot write " + path + ": " + error);
    }
    return folder;
}

}  // namespace setup
