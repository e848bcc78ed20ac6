// In-process tests of the frame: the program records, model and document
// reset, the shipped English language file open, and a main window when a
// test asks for one. Tagdesk's resources are linked into the test program.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "oracle.h"
#include "program_folder.h"
#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_settings.h"
#include "tg_shell_dialogs.h"
#include "tg_startup.h"
#include "tg_utils.h"

namespace tgtest_app {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetProgramState();
        tg::ResetModel();
        tg::ResetDoc();
        tg::ProgramInfo& p = tg::Program();
        p.instance = GetModuleHandleA(nullptr);
        const std::string bin = BinDir();
        std::snprintf(p.programDir, sizeof p.programDir, "%s", bin.c_str());
        std::snprintf(p.displayName, sizeof p.displayName, "%s", "Tagmaro");
        ASSERT_TRUE(tg::OpenLanguageFile((bin + "\\eng.lng").c_str()));
        ASSERT_EQ(tg::LoadTextList(p.messageTable, tg::kMessageCount), 1);
        tg::BuildDialogColors();
        tg::UndoInit();
    }
    void TearDown() override {
        if (main_ && IsWindow(main_)) DestroyWindow(main_);
        main_ = nullptr;
        tg::App().mainWindow = nullptr;
        DrainQuit();
        tgprint::UnloadPrinterDriver();
        tg::UndoFree();
        tg::FreeDialogColors();
        tg::FreeTextList(tg::Program().messageTable, tg::kMessageCount);
        tg::CloseLanguageFile();
        tg::ResetModel();
        tg::ResetDoc();
    }

    // The main window in edit mode, hidden.
    HWND MainWindow() {
        static bool registered = false;
        if (!registered) registered = tg::RegisterMainWindowClass(tg::Program().instance) != 0;
        tg::App().mode = tg::kModeEdit;
        main_ = CreateWindowExA(0, tg::kMainWindowClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                                tg::Program().instance, nullptr);
        tg::App().mainWindow = main_;
        return main_;
    }

    // Runs the messages of this thread for ms milliseconds.
    static void Pump(DWORD ms) {
        const DWORD end = GetTickCount() + ms;
        MSG m;
        while (static_cast<LONG>(end - GetTickCount()) > 0) {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            Sleep(10);
        }
    }

    // A destroyed main window posts the quit message: it must not end the
    // next test's dialogs.
    static void DrainQuit() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message != WM_QUIT) DispatchMessageA(&m);
        }
    }

    HWND main_ = nullptr;
};

}  // namespace tgtest_app
