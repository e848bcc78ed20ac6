// bench_print: Tagdesk's print run printing 10,000 labels (a counter text,
// a Code 128 counter, a QR Code and a date macro) through the real ZPL
// driver to a file port, against writing the same bytes to a file label by
// label and at once. The first and the last label are rendered by the
// outside ZPL renderer and their barcodes decoded, so a fast wrong stream
// cannot pass.
//
//   cmake --build build/x86_64 --target bench_print
//   build/x86_64/wine-run build/x86_64/bin/bench_print.exe [labels]
// TAGMARO_BENCH_PRINT_STATUS=2 runs the jobs with the print-cancel window
// invisible (print status mode 2): under Wine without a window manager,
// taking down a shown window waits about 2 s, which then leaves the figures.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oracle.h"
#include "print_labels.h"
#include "print_bitmaps.h"
#include "print_progress.h"
#include "squarel.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_print_run.h"
#include "tg_files_no_program.h"
#include "tg_model_no_program.h"
#include "tg_print_run_no_program.h"
#include "tg_references_no_program.h"
#include "tg_refresh_no_program.h"
#include "tg_values_no_program.h"
#include "tg_view_bitmaps_no_program.h"
#include "tg_data_entry_no_program.h"
#include "tg_app_state.h"
#include "tg_print_output.h"
#include "tg_shell_state.h"
#include "tg_startup.h"
#include "tg_values_model.h"

namespace {

constexpr int kDefaultLabels = 10000;
constexpr int kWidth = 500, kLength = 300;  // 0.1 mm

double NowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

struct BenchShell : tgprint::NoProgramRunShell {
    int quantity = 0;
    tgprint::PrintRunSettings Settings() override {
        tgprint::PrintRunSettings s;
        s.quantity = quantity;
        if (const char* mode = std::getenv("TAGMARO_BENCH_PRINT_STATUS")) s.printStatusMode = std::atoi(mode);
        return s;
    }
};

// A QR Code field: model 2, level M, module size 4, its data in the long
// data block.
void AddBenchQrCode(int left, int top, int right, int bottom, const char* data) {
    tg::KindData qr{};
    std::memcpy(qr.common.name, "QR", 2);
    qr.qr.marker = static_cast<std::uint16_t>(' ');
    qr.qr.moduleSize = 4;
    qr.qr.moduleSize2 = 4;
    qr.qr.model = QR_MODEL_2;
    qr.qr.ecLevel = QR_LEVEL_M;
    qr.qr.asBitmap = 1;  // Kormin draws no QR Code of its own
    tg::AddField(left, top, right, bottom, &qr, tg::kKindQrCode, 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], data);
}

void BuildLabel() {
    tg::ResetModel();
    tg::ResetDoc();
    tg::NewLabel();
    tg::KindData counter = printtest::PrinterText("NO", "N000000", "*^^^^^^", 102);
    printtest::SetCounter(counter, printtest::kTextCounter);
    tg::AddField(20, 20, 250, 60, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    tg::KindData date = printtest::PrinterText("DAY", "<<dYYYY>>", "", 102);
    tg::AddField(260, 20, 480, 60, &date, tg::kKindText, 0, 0, 0, 0);
    tg::KindData bar = printtest::Code128("BAR", "000000", "^^^^^^");
    printtest::SetCounter(bar, printtest::kBarcodeCounter);
    tg::AddField(20, 80, 300, 180, &bar, tg::kKindCounterBarcode, 0, 0, 0, 0);
    AddBenchQrCode(320, 80, 480, 240, "TAGMARO LABEL BENCH");
    tg::LabelSettings& s = tg::Model().settings;
    s.width = kWidth;
    s.height = kLength;
    s.pitchX = kWidth;
    s.pitchY = kLength;
    s.across = 1;
    s.down = 1;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Writes the bytes as the pieces given, each one WriteFile; milliseconds.
double RawWrite(const std::string& path, const std::string& bytes,
                const std::vector<std::pair<std::size_t, std::size_t>>& pieces) {
    const double t0 = NowMs();
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    std::size_t from = 0;
    for (const auto& p : pieces) {
        DWORD put = 0;
        WriteFile(f, bytes.data() + from, static_cast<DWORD>(p.second - from), &put, nullptr);
        from = p.second;
    }
    DWORD put = 0;
    if (from < bytes.size()) WriteFile(f, bytes.data() + from, static_cast<DWORD>(bytes.size() - from), &put, nullptr);
    CloseHandle(f);
    return NowMs() - t0;
}

bool CheckLabel(const std::string& zpl, const std::string& dir, const char* name, const std::string& number) {
    const std::string png = dir + "\\" + name + ".png";
    if (!tgtest::RenderZpl(printtest::ZplForRenderer(zpl), kWidth / 10.0, kLength / 10.0, 8, png)) {
        std::printf("  %s: the ZPL renderer is not installed, not decoded\n", name);
        return true;
    }
    bool code128 = false, qr = false;
    for (const tgtest::Decoded& d : tgtest::ZXingRead(png, "-noscale")) {
        if (d.format == "Code128" && d.text == number) code128 = true;
        if (d.format == "QRCode" && d.text == "TAGMARO LABEL BENCH") qr = true;
    }
    std::printf("  %s: Code 128 %s %s, QR Code %s\n", name, number.c_str(), code128 ? "decoded" : "NOT decoded",
                qr ? "decoded" : "NOT decoded");
    return code128 && qr;
}

}  // namespace

int main(int argc, char** argv) {
    // The outside checkers of this build, as the tests find them.
    if (!std::getenv("TAGMARO_SRC")) _putenv_s("TAGMARO_SRC", TAGMARO_SRC_DIR);
    if (!std::getenv("TAGMARO_ORACLES")) _putenv_s("TAGMARO_ORACLES", TAGMARO_ORACLE_MODULES);
    const int labels = argc > 1 ? std::atoi(argv[1]) : kDefaultLabels;
    // The neighbours the run reaches besides the ones measured here: none
    // of the program's, as in the tests.
    tg::NoProgramModel model;
    tg::NoProgramFiles files;
    tg::NoProgramValues values;
    tg::NoProgramRefresh refresh;
    tg::NoProgramReferences references;
    tg::NoProgramViewBitmaps viewBitmaps;
    tgprint::NoProgramDataEntry entries;
    tagdesk::CancelWindowPrintHost host;
    tgprint::SetPrintHost(&host);
    BenchShell shell;
    shell.quantity = labels;
    tgprint::SetPrintRunShell(&shell);
    tg::ModelFieldTable table;
    tg::SetFieldTable(&table);
    // The driver's answers; the run reads no printer slot or picture here.
    struct DriverAnswers : tgprint::BoundDriverServices {
        tg::PtrWord ApplyPrinterEntry() override { return 0; }
        HBITMAP LoadFieldPicture(const char*, int, int) override { return nullptr; }
    } services;
    tg::SetModelPrint(&services);
    tagdesk::ViewPrintBitmaps bitmaps;
    tgprint::SetBitmapSource(&bitmaps);
    // The QR Code encoder, as Tagdesk's start-up loads it.
    tg::Shell().optionalLibs[tg::kLibQrCode] = LoadLibraryA("Squarel.dll");
    if (tgprint::LoadPrinterDriverByName("KORMIN") != 1) {
        std::printf("LKORMIN.D32 did not load\n");
        return 1;
    }
    BuildLabel();
    const std::string dir = tgtest::TempDir("bench_print");
    const std::string port = dir + "\\bench.prn";
    DeleteFileA(port.c_str());

    // One label first: fonts, tables and the driver warm; then a job of one
    // label gives a job's fixed cost (the cancel window shown and taken
    // down), and the best of five full runs counts, the machine being shared.
    auto run = [&](int quantity, const std::string& file) {
        shell.quantity = quantity;
        DeleteFileA(file.c_str());
        const double t0 = NowMs();
        tgprint::PrintLabels(file.c_str(), "BENCH.LBL", tg::Model().settings, 0, "");
        return NowMs() - t0;
    };
    run(1, dir + "\\warm.prn");
    const double fixedMs = run(1, dir + "\\one.prn");
    double runMs = 1e30;
    for (int round = 0; round < 5; ++round) runMs = std::min(runMs, run(labels, port));

    const std::string bytes = ReadAll(port);
    const auto pieces = printtest::ZplFormats(bytes);
    const std::vector<std::string> fieldLabels = printtest::ZplLabels(bytes);
    double byLabel = 1e30, atOnce = 1e30;
    for (int round = 0; round < 5; ++round) {
        byLabel = std::min(byLabel, RawWrite(dir + "\\raw.prn", bytes, pieces));
        atOnce = std::min(atOnce, RawWrite(dir + "\\raw1.prn", bytes, {}));
    }
    std::printf("bench_print: %d labels, %zu bytes, %zu labels in the stream\n", labels, bytes.size(),
                fieldLabels.size());
    std::printf("  print run through Kormin: %.1f ms, %.0f labels/s\n", runMs, labels * 1000.0 / runMs);
    std::printf("  a job of one label: %.1f ms; beyond it %.0f labels/s\n", fixedMs,
                (labels - 1) * 1000.0 / std::max(runMs - fixedMs, 0.001));
    std::printf("  raw write label by label: %.1f ms (run / raw %.2f)\n", byLabel, runMs / byLabel);
    std::printf("  raw write at once:        %.1f ms (run / raw %.2f)\n", atOnce, runMs / atOnce);
    bool ok = static_cast<int>(fieldLabels.size()) == labels;
    if (!fieldLabels.empty()) {
        char first[16], last[16];
        std::snprintf(first, sizeof first, "%06d", 0);
        std::snprintf(last, sizeof last, "%06d", labels - 1);
        ok = CheckLabel(fieldLabels.front(), dir, "first", first) && ok;
        // The last label reuses the graphics the first one downloaded.
        const std::string downloads = fieldLabels.front().substr(0, fieldLabels.front().find("^XA"));
        ok = CheckLabel(downloads + fieldLabels.back(), dir, "last", last) && ok;
    }
    tgprint::UnloadPrinterDriver();
    tgprint::SetPrintRunShell(nullptr);
    tgprint::SetBitmapSource(nullptr);
    tgprint::SetPrintHost(nullptr);
    std::printf(ok ? "  stream checked\n" : "  THE STREAM IS WRONG\n");
    return ok ? 0 : 1;
}
