// Tagdesk.exe driven by other programs: the program directory's pipe and
// DDE clients (tgpipe, tgdde) against the command server of a Tagdesk the
// test started; QUIT over the pipe ends it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host_process.h"
#include "ui_driver.h"

namespace tgtest_app {

class RemoteTagdesk : public ::testing::Test {
protected:
    static constexpr int kRemoteWait = 30000;
    static constexpr int kRemotePoll = 100;

    void TearDown() override {
        if (!main_) return;
        Pipe({"-x", "QUIT"});
        EXPECT_EQ(program_.Wait(kRemoteWait), 0u) << "QUIT did not end the program";
    }
    cmdtest::ProgramResult Pipe(std::vector<std::string> args) {
        args.insert(args.begin(), {"-p", service_ + "_" + topic_});
        return cmdtest::RunClient("tgpipe.exe", args);
    }
    cmdtest::ProgramResult Dde(std::vector<std::string> args) {
        args.insert(args.begin(), {"-s", service_, "-t", topic_});
        return cmdtest::RunClient("tgdde.exe", args);
    }
    // Tagdesk of dir started in edit mode ("-E") or print mode ("-P"), once
    // its main window is up and its pipe answers.
    void StartAndWaitForPipe(const std::string& dir, const char* mode = "-E") {
        ASSERT_TRUE(tgui::Start(program_, dir + "\\Tagdesk.exe", mode, dir));
        main_ = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kRemoteWait);
        ASSERT_NE(main_, nullptr);
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT"}).output != "READY\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kRemoteWait)) << "the pipe does not answer";
            Sleep(kRemotePoll);
        }
    }

    std::string service_, topic_;
    tgui::Process program_;
    HWND main_ = nullptr;
};

}  // namespace tgtest_app
