// A base for the tests' fakes of the frame around the file commands: the
// common dialogs, no wait cursor and no frame after a load. A test installs
// it itself; the commands have no fallback.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <type_traits>

#include "tg_file_commands.h"
#include "tg_installed.h"

namespace tgtest_files {

struct NullFileCommandShell : tg::FileCommandShell {
    BOOL ChooseOpenFile(OPENFILENAMEA* ofn) override { return GetOpenFileNameA(ofn); }
    BOOL ChooseSaveFile(OPENFILENAMEA* ofn) override { return GetSaveFileNameA(ofn); }
    void WaitCursor(bool) override {}
    void AfterLoadFrame() override {}
};

// The file commands' shell, installed for a test's life.
struct NoProgramFileCommands {
    tgtest::Installed<NullFileCommandShell, &tg::SetFileCommandShell> shell;
};

// The program must provide every one of these calls itself.
static_assert(std::is_abstract_v<tg::FileCommandShell>, "unwired calls");

}  // namespace tgtest_files
