// A session in a tmux pane for the transfer tests, as a user sees it: kaltrix
// with viovtterm in an 80x24 pane, downloads going to a directory of the
// test's own, the files offered by the far end in another.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/wait_for.h"
#include "testsupport/files.h"
#include "testsupport/tmux_server.h"

using testsupport::WaitFor;

class TransferPane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_.Made());
        std::filesystem::create_directory(downloads_);
        std::filesystem::create_directory(outgoing_);
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << Screen() << "\n" << testsupport::ReadFile(dir_ / "kaltrix.log");
    }

    // kaltrix on the line that `line` names (--exec PROG..., --tcp ..., --line ...).
    void StartComm(const std::vector<std::string>& line) {
        std::vector<std::string> args = {"new-session",
                                         "-d",
                                         "-x",
                                         "80",
                                         "-y",
                                         "24",
                                         "-s",
                                         "t",
                                         "-c",
                                         outgoing_.string(),
                                         Bin() + "/kaltrix",
                                         "--log",
                                         (dir_ / "kaltrix.log").string(),
                                         "--term",
                                         Bin() + "/viovtterm",
                                         "--download-dir",
                                         downloads_.string()};
        args.insert(args.end(), line.begin(), line.end());
        tmux_.Run(args);
    }
    // kaltrix with a shell on its line running `script` in the outgoing directory.
    void Start(const std::string& script) { StartComm({"--exec", "/bin/sh", "-c", script}); }
    std::string Screen() { return tmux_.Run({"capture-pane", "-p", "-t", "t"}).out; }
    bool ScreenHas(const std::string& text) { return Screen().find(text) != std::string::npos; }
    void Key(const std::string& key) { tmux_.Run({"send-keys", "-t", "t", key}); }
    // Esc during a download from `sz ...; echo $? > sz.code; exec cat`: the
    // sender ends with a failure within 5 s, the screen says the download
    // failed, and the line is the session's again: typed text reaches the
    // program and comes back (sz left the line without echo).
    void ExpectEscAbortsAndTheSessionGoesOn() {
        Key("Escape");
        std::string code;
        EXPECT_TRUE(
            WaitFor([&] { return !(code = testsupport::ReadFile(outgoing_ / "sz.code")).empty(); }));
        EXPECT_NE(code, "0\n");
        EXPECT_TRUE(WaitFor([&] { return ScreenHas("[ZModem Receive: failed"); }));
        // What the sender still had in flight is dropped until the line has
        // been quiet, and cat's echo of text typed meanwhile with it: the
        // text is typed again, half a second apart, until its echo shows.
        int polls = 0;
        EXPECT_TRUE(WaitFor([&] {
            if (polls++ % 25 == 0) {
                Key("typed-after");
                Key("Enter");
            }
            return ScreenHas("typed-after");
        }));
    }
    // A file of `size` random bytes that the far end offers.
    std::string Offer(const std::string& name, std::size_t size) {
        std::mt19937 random(17);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        testsupport::WriteFile(outgoing_ / name, bytes);
        return bytes;
    }
    static std::string Bin() { return KALTRIX_BIN_DIR; }

    TmuxServer tmux_{"xfere2e"};
    std::filesystem::path dir_ = tmux_.Directory();
    std::filesystem::path downloads_ = dir_ / "down";
    std::filesystem::path outgoing_ = dir_ / "out";
};
