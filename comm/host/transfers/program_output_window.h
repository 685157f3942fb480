// With a display, what an outside transfer program writes shows in a window
// of ours while it runs: a read-only list of its lines (a carriage return
// starts its line afresh, as the programs' progress counters expect), fed
// from a pipe the program writes its standard output and error to. All of it
// is appended to the program's log in the session directory as well, as it
// is without a display. The window stays, titled as ended, until the next
// outside program or the end of kaltrix, or until the user closes it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "window/window.h"

namespace host {

class ProgramOutputWindow : public winlib::BaseWindow {
public:
    // Made on the toolkit's thread. `programEnd` becomes the descriptor the
    // program is to write to (the caller passes it on), -1 when none could
    // be made.
    ProgramOutputWindow(const std::string& title, const std::string& logName, int& programEnd);
    ~ProgramOutputWindow() override;

private:
    void ReadOutput();
    winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);
    void Show(const std::string& text);
    void ReplaceLastLine();

    std::string title_;
    winlib::WinEventHandler handler_;
    winlib::HWND frame_ = 0;
    winlib::HWND list_ = 0;
    int output_ = -1;  // the pipe's end we read
    int stop_ = -1;    // an eventfd that ends the reader
    int log_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::string arrived_;  // read, not shown yet
    bool ended_ = false;
    // The line being written, the last of the list, and whether a carriage
    // return has come since its last character.
    std::string line_;
    bool lineShown_ = false;
    bool returned_ = false;
};

}  // namespace host
