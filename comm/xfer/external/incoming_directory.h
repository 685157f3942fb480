// Where an outside program (rz, rb, C-Kermit) receives the files a sender
// names: a fresh private directory inside the download directory, so
// whatever the sender asks of the program (a name with a path, an existing
// name to replace or extend, a mode with execute bits) can touch nothing
// but what it sends. Afterwards each regular file is moved into the
// download directory as the kit names received files: the last component
// of its name with control characters replaced and a leading dot made '_',
// never over a file that is there ("NAME.1", "NAME.2" ... instead), and
// without execute bits. What cannot be moved stays in the private
// directory, which is then kept and named.
#pragma once

#include <string>
#include <vector>

namespace xfer_external {

class IncomingDirectory {
public:
    // Makes <download_dir>/.kaltrix-incoming-XXXXXX (0700).
    explicit IncomingDirectory(const std::string& download_dir);
    // Removes the directory when it is empty (it is after Deliver).
    ~IncomingDirectory();
    IncomingDirectory(const IncomingDirectory&) = delete;
    IncomingDirectory& operator=(const IncomingDirectory&) = delete;

    bool Made() const { return !path_.empty(); }
    // Why it could not be made, one line.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

    enum class Outcome { Delivered, Skipped, Kept };
    struct File {
        std::string received;   // the name the program gave it
        std::string delivered;  // its name in the download directory; "" unless Delivered
        Outcome outcome;
        std::string kept_in;       // the incoming directory, for a file left there
        std::string Line() const;  // what became of it, for the transfer's outcome
    };
    // Moves the received files out, in the order of their names.
    // `skip_existing`: a file whose name is taken is dropped, not renamed.
    std::vector<File> Deliver(bool skip_existing);

private:
    std::string downloadDir_;
    std::string path_;
    std::string error_;
};

}  // namespace xfer_external
