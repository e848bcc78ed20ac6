// Shared by the tests that print from Tagdesk.exe through Kormin to a file
// port: the program folder, label files built in the model, and the port
// file read once it holds the labels awaited.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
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
// with the encoder and symbol libraries beside it.
inline std::string KorminPrintFolder(const std::string& name, const std::string& moreIni = {}) {
    FolderOptions o;
    o.driver = "KORMIN";
    o.moreIni = moreIni;
    const std::string dir = MakeProgramFolder(name, o);
    for (const char* file :
         {"LKORMIN.D32", "Squarel.dll", "Gridello.dll", "Stackel.dll", "Octilo.dll", "rss.dll", "Codelet.dll"})
        EXPECT_TRUE(CopyFileA((BinDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    return dir;
}

// A program folder whose printer slot 0 is the driver of that slot name,
// its plug-in file beside it, writing folder\out.prn.
inline std::string DriverPrintFolder(const std::string& slot, const std::string& file, const std::string& name,
                                     const std::string& moreIni = {}) {
    if (slot == "KORMIN") return KorminPrintFolder(name, moreIni);
    FolderOptions o;
    o.driver = slot;
    o.moreIni = moreIni;
    const std::string dir = MakeProgramFolder(name, o);
    EXPECT_TRUE(CopyFileA((BinDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    return dir;
}

// The drivers that write a port, by slot name and plug-in file.
struct PortDriver {
    const char* slot;
    const char* file;
};
constexpr PortDriver kPortDrivers[] = {{"KORMIN", "LKORMIN.D32"}, {"VOSTEL", "LVOSTEL.D32"}, {"PELO", "LPELO.D32"}};

inline void BeginModelLabel() {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
}

// A label of width x length (0.1 mm), across x down a sheet, written to
// path; the model is left empty.
inline bool EndModelLabel(const std::string& path, int width, int length, int across = 1, int down = 1) {
    tg::LabelSettings& s = tg::Model().settings;
    s.width = static_cast<std::uint16_t>(width);
    s.height = static_cast<std::uint16_t>(length);
    s.pitchX = static_cast<std::int16_t>(width);
    s.pitchY = static_cast<std::int16_t>(length);
    s.across = static_cast<std::uint8_t>(across);
    s.down = static_cast<std::uint8_t>(down);
    const bool written = tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
}

// The GS1 mod-10 check digit of the digits before the last, worked here.
inline char Gs1Mod10(const std::string& digits) {
    int sum = 0;
    for (std::size_t i = 0; i + 1 < digits.size(); ++i)
        sum += (digits[digits.size() - 2 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The SSCC of company prefix 0012345 and that serial, with AI 00.
inline std::string SsccOf(int serial) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "00012345%09d0", serial);
    std::string s = digits;
    s.back() = Gs1Mod10(s);
    return "00" + s;
}

// A GS1-128 of application identifiers (type 120) named SSCC holding an
// SSCC of prefix 0012345 and serial 0, as the composer stores it.
inline tg::KindData SsccBarcode() {
    constexpr int kTypeAiEan128 = 120, kOptAiContent = 0x02;
    tg::KindData kd{};
    tg::BarcodeKindData& b = kd.barcode;
    std::memcpy(b.name, "SSCC", 4);
    const std::string value = "\xAA" + SsccOf(0);
    std::memcpy(b.value, value.data(), value.size());
    b.marker = ' ';
    b.barType = kTypeAiEan128;
    b.barHeight = 150;
    b.moduleWidth = 302;
    b.ratio = 202;
    b.options = 0x01;  // human readable
    b.symbologyOptions = kOptAiContent;
    return kd;
}

// A counter text in a printer font counting from N0001 (kept in the label
// file with options 0x01), across x down a sheet of 50 x 30 mm labels.
inline bool WriteCounterStock(const std::string& path, int across, int down, std::uint8_t options = 0) {
    BeginModelLabel();
    tg::KindData counter = printtest::PrinterText("NO", "N0001", "*^^^^", 102);
    printtest::SetCounter(counter, printtest::kTextCounter);
    counter.text.options = options;
    tg::AddField(20, 20, 250, 60, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    return EndModelLabel(path, 500, 300, across, down);
}

// How often each counter value N<from>..N<to> stands in a stream, as
// "N0001:1 N0002:1 ..."; with once, what a stream holding each once gives.
inline std::string ValueCounts(const std::string& stream, int from, int to, bool once = false) {
    std::string out;
    for (int n = from; n <= to; ++n) {
        char value[8];
        std::snprintf(value, sizeof value, "N%04d", n);
        int count = 0;
        for (std::size_t at = stream.find(value); at != std::string::npos; at = stream.find(value, at + 1)) ++count;
        out += (out.empty() ? "" : " ") + std::string(value) + ":" + std::to_string(once ? 1 : count);
    }
    return out;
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

// The port file once it holds needle (or the wait is over) and its writer
// has closed it, so that nothing written after the needle is missed.
inline std::string WaitForPortText(const std::string& port, const std::string& needle) {
    for (int waited = 0; waited < kPortWait && ReadText(port).find(needle) == std::string::npos; waited += kPortPoll)
        Sleep(kPortPoll);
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
