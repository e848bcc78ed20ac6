// bench_poke: another program's POKEs into a label of 101 text fields that
// Tagdesk shows in print mode, its window up: the time of 100 POKEs over
// the pipe, each answered before the next is sent, then the label read
// back (ENUMFIELDS) so that a fast POKE that changed nothing cannot pass.
//
//   cmake --build build/x86_64 --target bench_poke
//   build/x86_64/wine-run build/x86_64/bin/bench_poke.exe [pokes]
// The goal: 100 POKEs within 2 s.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_process.h"
#include "program_folder.h"
#include "tg_files_no_program.h"
#include "tg_label_doc.h"
#include "tg_model_no_program.h"
#include "tg_model.h"
#include "tg_pipe.h"
#include "ui_driver.h"

namespace {

constexpr int kFields = 101;
constexpr int kDefaultPokes = 100;
constexpr int kRounds = 3;
constexpr int kWait = 30000;
constexpr double kGoalMs = 2000.0;

double NowMs() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// 101 Windows-font texts F0..F100 on a 100 x 100 mm label, ten a row.
bool WriteFieldsLabel(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::Model().settings.width = 1000;
    tg::Model().settings.height = 1000;
    for (int i = 0; i < kFields; ++i) {
        tg::KindData kd{};
        const std::string name = "F" + std::to_string(i);
        std::memcpy(kd.common.name, name.data(), name.size());
        std::strcpy(kd.text.value, "VALUE");
        kd.text.marker = ' ';
        kd.text.alignment = 1561;
        kd.text.style = 0x1000;
        kd.text.widthSize = 0x4000;
        kd.text.heightSize = 0x4000 | 30;
        kd.text.driverSizeCode = 400;
        const int x = (i % 10) * 100, y = (i / 10) * 90;
        tg::AddField(x, y, x + 90, y + 40, &kd, tg::kKindText, 0, 0, 0, 0);
    }
    const bool written = tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
}

std::string Request(tgcmd::PipeClient* c, const std::string& item) {
    std::vector<char> buf(tgcmd::kPipeRequestBlockSize);
    const int n = tgcmd::PipeRequest(c, item.c_str(), buf.data(), buf.size(), nullptr);
    return n > 0 ? std::string(buf.data(), strnlen(buf.data(), static_cast<std::size_t>(n))) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    const int pokes = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultPokes;
    // The label written here is written by the libraries alone.
    tg::NoProgramModel model;
    tg::NoProgramFiles files;
    const std::string name = cmdtest::UniqueName("tgpoke");
    tgtest_app::FolderOptions o;
    o.moreIni = "[DDEserver]\r\nServerName=" + name + "\r\nServerTopic=POKE\r\n";
    // The ZPL printer's own driver, as an installation prints with.
    o.driver = "KORMIN";
    const std::string dir = tgtest_app::MakeProgramFolder("bench_poke", o);
    if (!CopyFileA((tgtest_app::BinDir() + "\\LKORMIN.D32").c_str(), (dir + "\\LKORMIN.D32").c_str(), FALSE)) {
        std::fprintf(stderr, "bench_poke: LKORMIN.D32 could not be copied\n");
        return 1;
    }
    const std::string label = dir + "\\FIELDS.LBL";
    if (!WriteFieldsLabel(label)) {
        std::fprintf(stderr, "bench_poke: the label could not be written\n");
        return 1;
    }
    tgui::Process program;
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -P", dir)) {
        std::fprintf(stderr, "bench_poke: Tagdesk did not start\n");
        return 1;
    }
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kWait);
    std::string pipeName = name + "_POKE";
    CharUpperA(&pipeName[0]);
    tgcmd::PipeClient* c = nullptr;
    for (DWORD start = GetTickCount(); !c && GetTickCount() - start < static_cast<DWORD>(kWait);)
        if (!(c = tgcmd::PipeConnect(pipeName, 2000))) Sleep(100);
    if (!main || !c) {
        std::fprintf(stderr, "bench_poke: no %s (Tagdesk %lu)\n", main ? "pipe" : "window", program.Wait(0));
        for (HWND w : tgui::TopWindows(program.Id(), "", false))
            std::fprintf(stderr, "  window \"%s\"\n", tgui::TextOf(w).c_str());
        return 1;
    }
    // The label is open and shown once the pipe names it.
    for (DWORD start = GetTickCount(); Request(c, "GETLABELNAME") != label;) {
        if (GetTickCount() - start > static_cast<DWORD>(kWait)) {
            std::fprintf(stderr, "bench_poke: the label did not open\n");
            return 1;
        }
        Sleep(100);
    }
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);
    double best = 0;
    bool wrong = false;
    for (int round = 0; round < kRounds; ++round) {
        const double t0 = NowMs();
        for (int i = 0; i < pokes; ++i) {
            const std::string command = "POKE F" + std::to_string(i % kFields) + " R" + std::to_string(round) + "N" +
                                        std::to_string(i);
            if (tgcmd::PipeExecute(c, command.c_str()) != 0) wrong = true;
        }
        const double ms = NowMs() - t0;
        best = round == 0 ? ms : std::min(best, ms);
        std::printf("round %d: %d POKEs in %.0f ms (%.1f ms each)\n", round + 1, pokes, ms, ms / pokes);
        // The last POKE's value is the field's.
        const int last = (pokes - 1) % kFields;
        const std::string want = "R" + std::to_string(round) + "N" + std::to_string(pokes - 1);
        std::string field = Request(c, "ENUMFIELDS 1 1");
        for (int i = 1; i <= last; ++i) field = Request(c, "ENUMFIELDS 0 1");
        if (field.find(want) == std::string::npos) {
            std::fprintf(stderr, "bench_poke: F%d holds \"%s\", not %s\n", last, field.c_str(), want.c_str());
            wrong = true;
        }
    }
    std::printf("best: %.0f ms for %d POKEs into a shown label of %d fields (goal %.0f ms for 100)\n", best, pokes,
                kFields, kGoalMs);
    tgcmd::PipeExecute(c, "QUIT");
    tgcmd::PipeClose(c);
    program.Wait(kWait);
    return wrong ? 1 : 0;
}
