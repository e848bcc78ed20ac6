/*
 * Checks that each label field lands in the same place in the program's on-screen view as in its
 * printed output. ShowAndPrint starts the program on one label, fetches the view through a named
 * pipe as a bitmap, then prints and renders the resulting ZPL to a second picture. Both pictures
 * use the same dots per millimetre, so PositionDisagreements can cut the same region out of each
 * and compare the ink found there. A step that fails leaves its picture empty rather than
 * throwing, and an empty picture later reads as "no ink".
 */
#include "field_positions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host_process.h"
#include "kormin_print.h"
#include "oracle.h"
#include "print_labels.h"
#include "program_folder.h"
#include "tg_command_interp.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

// A BMP file is this header followed by a packed DIB, so dropping 14 bytes gives what
// PixelsOfPackedDib takes.
constexpr std::size_t kBmpFileHeader = 14;
constexpr int kPipePoll = 100;
constexpr int kUnitsPerMm = 10;  // label units are 0.1 mm
constexpr char kViewTopic[] = "VIEW";

std::string Box(const std::optional<RECT>& r) {
    if (!r) return "no ink";
    std::ostringstream s;
    s << "(" << r->left << "," << r->top << ")-(" << r->right << "," << r->bottom << ")";
    return s.str();
}

bool Near(LONG a, LONG b, int tolerance) { return std::abs(a - b) <= tolerance; }

}  // namespace

tgtest::Pixels PixelsOfPng(const std::string& pngWinPath) {
    const std::string bmp = pngWinPath + ".bmp";
    const tgtest::UnixResult r =
        tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(pngWinPath)) + " -type truecolor BMP3:" +
                        tgtest::ShellQuote(tgtest::UnixPath(bmp)));
    if (r.exitCode != 0) return {};
    const std::string file = ReadText(bmp);
    return file.size() > kBmpFileHeader ? tgtest::PixelsOfPackedDib(file.substr(kBmpFileHeader)) : tgtest::Pixels{};
}

// The region is first clipped to the picture, so one that lies partly or wholly outside is
// harmless and may give no box. Right and bottom are one past the last ink: a single dot at (3,5)
// gives (3,5)-(4,6).
std::optional<RECT> InkBounds(const tgtest::Pixels& p, const RECT& region) {
    const int left = std::max<int>(region.left, 0), top = std::max<int>(region.top, 0);
    const int right = std::min<int>(region.right, p.width), bottom = std::min<int>(region.bottom, p.height);
    std::optional<RECT> box;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!p.At(x, y)) continue;
            if (!box) {
                box = RECT{x, y, x + 1, y + 1};
                continue;
            }
            box->left = std::min<LONG>(box->left, x);
            box->top = std::min<LONG>(box->top, y);
            box->right = std::max<LONG>(box->right, x + 1);
            box->bottom = std::max<LONG>(box->bottom, y + 1);
        }
    return box;
}

// Multiplies before dividing to keep the fraction as long as possible, then truncates: 13 units at
// 8 dots per mm is 104 / 10, so 10 dots.
RECT UnitsToDots(const RECT& units, int dotsPerMm) {
    return RECT{units.left * dotsPerMm / kUnitsPerMm, units.top * dotsPerMm / kUnitsPerMm,
                units.right * dotsPerMm / kUnitsPerMm, units.bottom * dotsPerMm / kUnitsPerMm};
}

// Returns one line per field that disagrees, so an empty string means all agree. The tolerance is
// in dots and applies to each edge separately. A field blank in both pictures still counts as a
// disagreement, because nothing was there to compare.
std::string PositionDisagreements(const tgtest::Pixels& view, const tgtest::Pixels& print,
                                  const std::vector<FieldRegion>& fields, int dotsPerMm, int tolerance) {
    std::string out;
    for (const FieldRegion& f : fields) {
        const RECT region = UnitsToDots(f.region, dotsPerMm);
        const std::optional<RECT> shown = InkBounds(view, region), printed = InkBounds(print, region);
        const bool agree = shown && printed && Near(shown->left, printed->left, tolerance) &&
                           Near(shown->top, printed->top, tolerance) &&
                           Near(shown->right, printed->right, tolerance) &&
                           Near(shown->bottom, printed->bottom, tolerance);
        if (!agree) out += f.name + ": view " + Box(shown) + ", printed " + Box(printed) + "\n";
    }
    return out;
}

tgtest::Pixels ViewOverPipe(const std::string& pipe, int width, int height, const std::string& scratchFile) {
    // Removed first so that a failed request can't leave an older reply to be read as this one.
    DeleteFileA(scratchFile.c_str());
    const cmdtest::ProgramResult first = cmdtest::RunClient(
        "tgpipe.exe", {"-p", pipe, "-o", scratchFile, "-r", "EXSCREEN2DIB " + std::to_string(width) + " " +
                                                             std::to_string(height)});
    std::string bytes = ReadText(scratchFile);
    if (first.exitCode != 0 || bytes.size() < tgcmd::kDibChunkHeader) return {};
    tgcmd::DibChunkHeader h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    std::string dib = bytes.substr(tgcmd::kDibChunkHeader, h.chunk);
    // Kept apart because h is overwritten by the later chunk headers.
    const std::size_t total = h.total;
    std::vector<std::string> more = {"-p", pipe, "-o", scratchFile};
    // One request per further chunk, rounded up: if two and a half full chunks remain, three
    // requests go out in a single client run.
    for (std::size_t sent = dib.size(); sent < total; sent += tgcmd::kDibChunkMax)
        more.insert(more.end(), {"-r", "MORE_SCREEN2DIB"});
    // The four fixed arguments alone mean the first chunk held the whole picture.
    if (more.size() > 4) {
        DeleteFileA(scratchFile.c_str());
        if (cmdtest::RunClient("tgpipe.exe", more).exitCode != 0) return {};
        bytes = ReadText(scratchFile);
        // The replies lie back to back, each with its own header. A cut-off chunk adds fewer bytes
        // than its header says, and the size check at the end then rejects the picture.
        for (std::size_t at = 0; at + tgcmd::kDibChunkHeader <= bytes.size();) {
            std::memcpy(&h, bytes.data() + at, sizeof h);
            dib += bytes.substr(at + tgcmd::kDibChunkHeader, h.chunk);
            at += tgcmd::kDibChunkHeader + h.chunk;
        }
    }
    return dib.size() == total ? tgtest::PixelsOfPackedDib(dib) : tgtest::Pixels{};
}

// The unique service name becomes part of the pipe name, which ShowAndPrint rebuilds from this ini
// section.
std::string KorminViewFolder(const std::string& name) {
    const std::string service = cmdtest::UniqueName("TGPOS");
    return KorminPrintFolder(name, "[DDEserver]\r\nServerName=" + service + "\r\nServerTopic=" + kViewTopic + "\r\n");
}

ShownAndPrinted ShowAndPrint(const std::string& dir, const std::string& label, int width, int length, int dotsPerMm) {
    ShownAndPrinted out;
    std::string service = Ini(dir, "DDEserver", "ServerName");
    CharUpperA(&service[0]);
    const std::string pipe = service + "_" + kViewTopic;
    DeleteFileA((dir + "\\out.prn").c_str());
    tgui::Process program;
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir)) return out;
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kPortWait);
    if (!main) return out;
    // The label is open once the pipe names it.
    std::string open;
    // Only the sleeps are counted, so the real wait can exceed kPortWait by the time the client
    // runs take. On a timeout the view stays empty but printing still goes ahead.
    for (int waited = 0; waited < kPortWait; waited += kPipePoll) {
        open = cmdtest::RunClient("tgpipe.exe", {"-p", pipe, "-r", "GETLABELNAME"}).output;
        if (open == label + "\n") break;
        Sleep(kPipePoll);
    }
    if (open == label + "\n")
        out.view = ViewOverPipe(pipe, width * dotsPerMm / kUnitsPerMm, length * dotsPerMm / kUnitsPerMm,
                                dir + "\\view.bin");
    // Kept beside the printed picture for a look when a check fails.
    if (!out.view.Empty()) tgtest::SaveFramed(out.view, 0, dir + "\\view.bmp");
    const std::vector<std::string> labels = printtest::ZplLabels(PrintAndClose(program, main, dir, nullptr, 1));
    if (labels.size() != 1) return out;
    out.zpl = labels[0];
    // Set before rendering, so a path here doesn't prove success; a filled out.print does.
    out.png = dir + "\\printed.png";
    if (tgtest::RenderZpl(printtest::ZplForRenderer(out.zpl), width / static_cast<double>(kUnitsPerMm),
                          length / static_cast<double>(kUnitsPerMm), dotsPerMm, out.png))
        out.print = PixelsOfPng(out.png);
    return out;
}

}  // namespace tgtest_app
