// Shared by the tests that print from Tagdesk.exe through Kormin to a file
// port: the program folder, label files built in the model, and the port
// file read once it holds the labels awaited.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "oracle.h"
#include "print_labels.h"
#include "program_folder.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {

constexpr int kPortWait = 30000;
constexpr int kPortPoll = 100;

// A program folder whose printer slot 0 is Kormin writing folder\out.prn,
// with the encoder libraries beside it.
inline std::string KorminPrintFolder(const std::string& name, const std::string& moreIni = {}) {
    FolderOptions o;
    o.driver = "KORMIN";
    o.moreIni = moreIni;
    const std::string dir = MakeProgramFolder(name, o);
    for (const char* file : {"LKORMIN.D32", "Squarel.dll", "Gridello.dll"})
        EXPECT_TRUE(CopyFileA((BinDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    return dir;
}

inline void BeginModelLabel() {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
}

// One label a sheet of width x length (0.1 mm), written to path; the model
// is left empty.
inline bool EndModelLabel(const std::string& path, int width, int length) {
    tg::LabelSettings& s = tg::Model().settings;
    s.width = static_cast<std::uint16_t>(width);
    s.height = static_cast<std::uint16_t>(length);
    s.pitchX = static_cast<std::int16_t>(width);
    s.pitchY = static_cast<std::int16_t>(length);
    s.across = 1;
    s.down = 1;
    const bool written = tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
}

// The port file once it holds that many labels (or the wait is over) and
// its writer has closed it.
inline std::string WaitForZplLabels(const std::string& port, std::size_t labels) {
    std::string zpl = ReadText(port);
    for (int waited = 0; waited < kPortWait && printtest::ZplLabels(zpl).size() < labels; waited += kPortPoll) {
        Sleep(kPortPoll);
        zpl = ReadText(port);
    }
    tgtest::WaitForClosedFile(port, kPortWait);
    return ReadText(port);
}

// The Print command of a Tagdesk started in a Kormin folder whose port
// file was removed before; the program is ended afterwards; the port file
// once it holds that many labels.
inline std::string PrintAndClose(tgui::Process& program, HWND main, const std::string& dir, const char* copies,
                                 std::size_t labels) {
    const std::string out = dir + "\\out.prn";
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program.Id(), IDC_PS_PRINTERS, kPortWait);
    if (setup) {
        if (copies) tgui::SetItemText(setup, IDC_PS_COPIES, copies);
        tgui::Press(setup, IDOK);
    }
    if (setup) WaitForZplLabels(out, labels);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kPortWait), 0u);
    // Read once the program has ended: nothing it wrote after the labels is missed.
    return ReadText(out);
}

// Tagdesk started on the label in a folder whose printer slot 0 is Kormin
// writing out.prn; copies printed with the Print command; the file once
// it holds that many labels.
inline std::string PrintThroughKormin(const std::string& dir, const std::string& label, const char* copies,
                                      std::size_t labels) {
    DeleteFileA((dir + "\\out.prn").c_str());
    tgui::Process program;
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir)) return {};
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kPortWait);
    if (!main) return {};
    return PrintAndClose(program, main, dir, copies, labels);
}

}  // namespace tgtest_app
