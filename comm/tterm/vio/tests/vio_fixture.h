// What the VIOTerm tests share: a working directory of their own for the files
// the terminal makes, and a VIOTerm over the model-only ANSI engine with the
// test's handles on its input and selection.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testsupport/in_directory.h"
#include "testsupport/scoped_environment.h"
#include "testsupport/temp_dir.h"
#include "tterm/emulation/ansub_term.h"
#include "tterm/vio/vio_term.h"

namespace vio_fixture {

// The terminal makes "VIOError.log" in the user's state directory:
// registered as a global environment, it moves the test process into a
// directory of its own, which is its state directory too ("kaltrix/" in it
// holds the log), and removes it at the end.
class TerminalFiles : public ::testing::Environment {
public:
    void SetUp() override {
        directory_ = std::make_unique<testsupport::TempDir>("termvio-files");
        ASSERT_TRUE(directory_->Made());
        here_ = std::make_unique<testsupport::InDirectory>(directory_->path());
        state_ = std::make_unique<testsupport::ScopedEnvironment>();
        state_->Set("XDG_STATE_HOME", directory_->path().string());
    }
    void TearDown() override {
        state_.reset();
        here_.reset();
        directory_.reset();
    }

private:
    std::unique_ptr<testsupport::TempDir> directory_;
    std::unique_ptr<testsupport::InDirectory> here_;
    std::unique_ptr<testsupport::ScopedEnvironment> state_;
};

inline char termName[] = "vt100";

// The text-mode front end with the bare engine driving it.
class TestTerm : public VIOTerm {
public:
    TestTerm(ScreenSize visibleSize, ScreenSize totalSize)
        : VIOTerm(visibleSize, totalSize, termName, "VIO TEST", 100), engine(*this, 0) {}

    void Feed(const std::string& bytes) {
        engine.ProcessChunk(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned>(bytes.size()));
    }
    void Select(ScreenSize anchor, ScreenSize end) {
        selectAnchor = anchor;
        selectEnd = end;
    }
    ScreenSize& SelectionEnd() { return selectEnd; }

    ANSUBTerm engine;
};

}  // namespace vio_fixture
