// What the VIOTerm tests share: a working directory of their own for the files
// the terminal makes, and a VIOTerm over the model-only ANSI engine with the
// test's handles on its input and selection.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "tterm/ansub_term.h"
#include "tterm/vio_term.h"

namespace vio_fixture {

// The terminal makes "VIOError.log" and "VT100.log" in the current directory:
// registered as a global environment, it moves the test process into a
// directory of its own and removes it at the end.
class TerminalFiles : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/termvio-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        ASSERT_EQ(chdir(directory_.c_str()), 0);
    }
    void TearDown() override {
        unlink("VIOError.log");
        unlink("VT100.log");
        if (chdir("/") == 0) rmdir(directory_.c_str());
    }

private:
    std::string directory_;
};

inline char termName[] = "vt100";

class TestTerm : public VIOTerm, public ANSUBTerm {
public:
    TestTerm(ScreenSize visibleSize, ScreenSize totalSize)
        : Terminal(visibleSize, totalSize, 100),
          VIOTerm(visibleSize, totalSize, termName),
          ANSUBTerm(0, visibleSize, totalSize) {}
    const char* GetFrontEndName() override { return "VIO TEST"; }

    void Feed(const std::string& bytes) {
        std::string copy = bytes;
        ProcessChunk(reinterpret_cast<unsigned char*>(copy.data()), static_cast<unsigned>(copy.size()),
                     &escState_);
    }
    void Select(ScreenSize anchor, ScreenSize end) {
        selectAnchor = anchor;
        selectEnd = end;
    }
    ScreenSize& SelectionEnd() { return selectEnd; }

private:
    unsigned escState_ = 0;
};

}  // namespace vio_fixture
