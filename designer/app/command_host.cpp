/*
 * Answers the command server's calls by reading and writing the program's shared records: the app
 * state, document, model, options and print engine. Many methods are thin adapters that turn
 * strings into fixed buffers and flags into integers; others do more, such as aligning a field,
 * turning the view or rendering a bitmap. TagdeskCommandServer owns the adapters, hands their
 * addresses to the server in Start and passes the main window's jobs on to it. WindowCreated and
 * Stop have no effect until Start has run.
 */
#include "command_host.h"

#include "tg_data_links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tg_app_state.h"
#include "tg_command_interp.h"
#include "tg_dib.h"
#include "tg_file_commands.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_print_run.h"
#include "tg_refresh.h"
#include "tg_server_links.h"
#include "tg_settings.h"
#include "tg_shell_state.h"
#include "tg_units.h"
#include "tg_view.h"

namespace tagdesk {

namespace {

constexpr std::size_t kRequesterTextMax = 199;   // AppState's requester fields
constexpr std::size_t kServerNameSlot = 80;      // OptionsRecord's service and topic
constexpr std::size_t kPrinterTextMax = 1024;    // one printer slot's enumeration text
constexpr int kMinimise = 2;
constexpr int kMinimiseNoActivate = 6;

// Cuts the text to size - 1 bytes and still writes the terminator, so size must be the real room
// at the target and not zero. The "%s" format keeps percent signs in the text from being read as
// format codes.
void CopyText(char* to, std::size_t size, const std::string& from) { std::snprintf(to, size, "%s", from.c_str()); }

RECT ToRect(const tg::Rect32& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

HWND TagdeskMainWindow() { return tg::App().mainWindow; }

// ---- The shell ----

HWND ShellCommandShell::MainWindow() { return tg::App().mainWindow; }
bool ShellCommandShell::LabelOpen() { return tg::Doc().labelOpen; }
// The open mark is held in two records, which are written together here because LabelOpen reads
// only the document's.
void ShellCommandShell::SetLabelOpen(bool open) {
    tg::Doc().labelOpen = open;
    tg::App().labelOpen = open ? 1 : 0;
}
// Either mark is enough: an accepted barcode edit, for one, sets only the model's.
bool ShellCommandShell::LabelChanged() { return tg::App().labelChanged != 0 || tg::Model().labelChanged; }
void ShellCommandShell::SetLabelChanged(bool changed) { tg::SetLabelChanged(changed); }
// The model's loading mark is the one the posted open clears.
bool ShellCommandShell::LabelLoading() { return tg::Model().loading; }
void ShellCommandShell::SetLabelLoading(bool on) { tg::Model().loading = on; }
std::string ShellCommandShell::LabelFileName() { return tg::Doc().fileName; }
// The document's copy is cut to the length the app's buffer can hold, so that both names stay
// equal for a path that is too long.
void ShellCommandShell::SetLabelFileName(const std::string& path) {
    tg::Doc().fileName = path.substr(0, sizeof tg::App().labelFileName - 1);
    CopyText(tg::App().labelFileName, sizeof tg::App().labelFileName, path);
}
// Only the low two bits count, which keeps the result at 0 to 3 quarter turns.
int ShellCommandShell::ViewRotation() { return static_cast<int>(tg::App().viewRotation & 3); }
int ShellCommandShell::Mode() { return tg::App().mode; }
void ShellCommandShell::SetMode(int mode) { tg::App().mode = static_cast<std::uint16_t>(mode); }
RECT ShellCommandShell::ViewRect() { return ToRect(tg::App().viewRect); }
void ShellCommandShell::SetViewRect(const RECT& r) { tg::App().viewRect = tg::Rect32{r.left, r.top, r.right, r.bottom}; }
unsigned ShellCommandShell::CommandNestingDepth() { return tg::Shell().commandDepth; }
unsigned ShellCommandShell::RepaintCount() { return tg::App().print.redrawCounter; }
// Each name is cut to 199 characters and then to its field's size less the terminator, so the
// smaller limit decides.
void ShellCommandShell::SetClientName(const std::string& service, const std::string& topic) {
    tg::AppState& app = tg::App();
    CopyText(app.requesterService, sizeof app.requesterService, service.substr(0, kRequesterTextMax));
    CopyText(app.requesterTopic, sizeof app.requesterTopic, topic.substr(0, kRequesterTextMax));
}
void ShellCommandShell::SetDriverCommandPort(const std::string& port) {
    CopyText(tg::App().driverCommandPort, sizeof tg::App().driverCommandPort, port);
}
void ShellCommandShell::SetPrintReturnWindow(HWND window) { tg::App().requesterWindow = window; }
void ShellCommandShell::SetNoMaximize(int value) { tg::App().print.noMaximize = static_cast<std::uint32_t>(value); }
int ShellCommandShell::PrintStatusClickProperty() { return static_cast<int>(tg::App().printStatusClickProperty); }
void ShellCommandShell::SetPrintStatusClickProperty(int value) {
    tg::App().printStatusClickProperty = static_cast<std::uint32_t>(value);
}
// At most 79 bytes of each name are kept. The slot size is a constant here and not taken from the
// record, so it must not exceed the room of the record's fields.
void ShellCommandShell::StoreServerNames(const std::string& service, const std::string& topic) {
    CopyText(tg::Options().serverName, kServerNameSlot, service);
    CopyText(tg::Options().serverTopic, kServerNameSlot, topic);
}

void ShellCommandShell::SetNoSameCount(std::uint16_t count) { tg::SetNoSameCount(count); }
void ShellCommandShell::SetCutAfterCount(std::uint16_t count) { tg::SetCutAfterCount(count); }
void ShellCommandShell::MarkPrintRequest() { tg::MarkPrintRequest(); }
int ShellCommandShell::StartPrintRequest(int copies, int autoFlag) { return tg::StartPrintRequest(copies, autoFlag); }
int ShellCommandShell::OpenLabelRequest(const std::string& name) { return tg::OpenLabelRequest(name.c_str()); }
void ShellCommandShell::LoadLabelAndRefresh() { tg::LoadLabelAndRefresh(MainWindow()); }
int ShellCommandShell::RestoreFromIcon() { return tg::RestoreFromIcon(); }
void ShellCommandShell::SelectPrinterDevice(const std::string& device) { tg::SelectPrinterDevice(device.c_str()); }
int ShellCommandShell::DrvEndJob() { return tg::DrvEndJob(); }

// Puts one edge of a field at offset from the same edge of the reference field, as the operator
// sees them in the turned view. Both rectangles are turned into view orientation, the edge is set
// there with the field's size kept, and the result is turned back. With edge 0, a reference left
// of 100, an offset of 20 and a width of 50, the field runs from 120 to 170.
void ShellCommandShell::AlignFieldToField(const std::string& field, const std::string& reference, int edge,
                                          int offset) {
    tg::ModelState& m = tg::Model();
    const int at = tg::FindFieldByName(field.c_str()), ref = tg::FindFieldByName(reference.c_str());
    // Without a table, or with a negative index for either name, nothing is moved and the
    // selection stays.
    if (!m.table || at < 0 || ref < 0) return;
    // Locked directly: the alignment is no undo step.
    auto* t = static_cast<tg::FieldRecord*>(GlobalLock(m.table));
    if (!t) return;
    // The two turns add up to a full circle: a view at 1 is undone by 3. The mask keeps an
    // unturned view at 0 instead of 4.
    const int turns = ViewRotation(), inverse = (4 - turns) & 3;
    const int width = m.settings.width, length = m.settings.height;
    RECT r{t[at].left, t[at].top, t[at].right, t[at].bottom};
    // Kept in label orientation, so that the field's old place can be redrawn as well as its new
    // one.
    RECT before = r;
    RECT base{t[ref].left, t[ref].top, t[ref].right, t[ref].bottom};
    tgcmd::RotateRectQuarterTurns(r, width, length, inverse);
    tgcmd::RotateRectQuarterTurns(base, width, length, inverse);
    // Measured after the turn, because a quarter turn exchanges width and height.
    const int w = r.right - r.left, h = r.bottom - r.top;
    switch (edge) {
    case 0: r.left = base.left + offset; r.right = r.left + w; break;
    case 1: r.top = base.top + offset; r.bottom = r.top + h; break;
    case 2: r.right = base.right + offset; r.left = r.right - w; break;
    case 3: r.bottom = base.bottom + offset; r.top = r.bottom - h; break;
    // An unknown edge has to release the lock as well; it leaves the field and the selection as
    // they were.
    default: GlobalUnlock(m.table); return;
    }
    // Back to label orientation; the view's area has its sides swapped in turns 1 and 3.
    const bool swapped = (turns & 1) != 0;
    tgcmd::RotateRectQuarterTurns(r, swapped ? length : width, swapped ? width : length, turns);
    tg::Ports().view->InvalidateFieldRect(before);
    tg::Ports().view->InvalidateFieldRect(r);
    // Written before the unlock, since t may not be used after it.
    t[at].left = r.left;
    t[at].top = r.top;
    t[at].right = r.right;
    t[at].bottom = r.bottom;
    GlobalUnlock(m.table);
    // The count and the index list are emptied together, as one must not outlast the other.
    m.selection.count = 0;
    m.selection.indices.clear();
}

int ShellCommandShell::ReadConfigFile() { return tg::ReadProgramConfigFile(); }
void ShellCommandShell::SelectPrinterForLabel() { tg::SelectPrinterForLabel(); }
// The buffer starts zeroed, so a call that writes nothing gives an empty string. The driver and
// enumeration texts below rely on the same.
std::string ShellCommandShell::CurrentPrinterPort() {
    char port[kPrinterTextMax] = {};
    tg::GetCurrentPrinterPort(port);
    return port;
}
std::string ShellCommandShell::CurrentPrinterDriver() {
    char driver[kPrinterTextMax] = {};
    tg::GetCurrentPrinterDriver(driver);
    return driver;
}
int ShellCommandShell::CurrentPrinterSlot() { return tg::App().print.currentSlot; }
int ShellCommandShell::EnumPrintersText3(std::string& out, int first) {
    char text[kPrinterTextMax] = {};
    const int r = tg::EnumPrintersText3(text, first);
    out = text;
    return r;
}
int ShellCommandShell::EnumPrintersText4(std::string& out, int first) {
    char text[kPrinterTextMax] = {};
    const int r = tg::EnumPrintersText4(text, first);
    out = text;
    return r;
}

// Brings the view to q quarter turns through the quarter and half turns the view port offers. The
// step is the difference modulo 4: from 3 to 0 it is (0 - 3 + 4) & 3 = 1, a single quarter turn
// rather than three back.
void ShellCommandShell::SetViewRotation(int q) {
    tg::AppState& app = tg::App();
    // Takes any number into 0 to 3: 5 becomes 1 and -1 becomes 3.
    q &= 3;
    const int now = static_cast<int>(app.viewRotation & 3);
    // With no label open the stored rotation is left alone too, so the request is dropped and not
    // kept for the next label.
    if (q == now || !tg::Doc().labelOpen) return;
    tg::ViewPort& view = *tg::Ports().view;
    switch ((q - now + 4) & 3) {
    case 1: view.TurnLabelQuarter(1); break;
    case 2: view.TurnLabelHalf(1); break;
    // Only a difference of 3 arrives here, since 0 has returned above. It is made of a half and a
    // quarter turn, and only the last of the two passes 1, as the single turns do.
    default:
        view.TurnLabelHalf(0);
        view.TurnLabelQuarter(1);
        break;
    }
    // AlignFieldToField works from this value, so it must agree with how the view has been turned.
    app.viewRotation = static_cast<std::uint32_t>(q);
    tg::RefreshCaption();
}

// Goes through WM_SYSCOMMAND rather than ShowWindow, so the main window's own handling of minimise
// and restore runs, and it has finished when SendMessageA returns. States 2 and 6 minimise; any
// other state restores, so 3 does not maximise.
void ShellCommandShell::ShowMainWindow(int state) {
    HWND main = MainWindow();
    if (!main) return;
    const WPARAM command = state == kMinimise || state == kMinimiseNoActivate ? SC_MINIMIZE : SC_RESTORE;
    SendMessageA(main, WM_SYSCOMMAND, command, 0);
}

void ShellCommandShell::DestroyPrintModeWindows() { tg::DestroyPrintModeWindows(); }
void ShellCommandShell::SetMainCaption(const std::string& path) { tg::SetMainCaption(path.c_str()); }
// Numbers within the table are answered from it, a null entry as empty text. All others, negative
// ones included, go to the language file.
std::string ShellCommandShell::MessageText(int number) {
    if (number >= 0 && number < tg::kMessageCount) {
        const char* text = tg::MessageText(number);
        return text ? text : "";
    }
    // Beyond the message table (the server links' messages, say) the text
    // comes from the language file itself.
    constexpr int kLanguageTextRoom = 1024;
    char text[kLanguageTextRoom] = {};
    // A result of zero or less counts as no text, whatever the buffer then holds.
    if (tg::LoadDisplayString(nullptr, number, text, sizeof text) <= 0) return {};
    return text;
}

bool ServerSheetDatabase::CurrentValue(int link, const std::string& column, std::string& out, int max) {
    return tgcmd::RequestServerItemOnce(link, column.c_str(), out, max) != 0;
}

// ---- The print engine ----

int EngineCommandPrint::DrvQuery(tg::PtrWord value, int code) { return tgprint::DrvQuery(value, code); }
int EngineCommandPrint::DrvActualToPrinter(RECT* out, const RECT* in) { return tgprint::DrvActualToPrinter(out, in); }
int EngineCommandPrint::DrvGetPrintMaxWidth() { return tgprint::DrvGetPrintMaxWidth(); }
int EngineCommandPrint::DrvGetPrintMaxHeight() { return tgprint::DrvGetPrintMaxHeight(); }
void EngineCommandPrint::SheetPrintHold(HWND) { tgprint::SheetPrintHold(); }
void EngineCommandPrint::SheetPrintFlush(HWND window) { tgprint::SheetPrintFlush(window); }
int EngineCommandPrint::GetSheetSkipCount() { return tgprint::GetSheetSkipCount(); }
void EngineCommandPrint::SetSheetSkipCount(int n) { tgprint::SetSheetSkipCount(n); }
int EngineCommandPrint::GetSheetStartOffset() { return tgprint::GetSheetStartOffset(); }
void EngineCommandPrint::SetSheetStartOffset(int n) { tgprint::SetSheetStartOffset(n); }
void EngineCommandPrint::SetSheetOption(int n) { tgprint::SetTrimFlushedSheet(n != 0); }
void EngineCommandPrint::ClosePrintDataLinks() { tg::DataLinkServices().ClosePrintLinks(); }
// COLUMN_EXTRAOFFSET column offset.
void EngineCommandPrint::SetBatchKey(std::uint8_t key, std::uint16_t value) { tgprint::SetColumnExtraOffset(key, value); }
// Either mark alone makes the engine busy, so the job start guard counts even while the printing
// mark is still clear.
bool EngineCommandPrint::PrintBusy() { return tg::App().printing != 0 || tg::App().jobStartGuard != 0; }
std::uint32_t EngineCommandPrint::PrintedLabelCount() { return tg::App().printedLabelCount; }
void EngineCommandPrint::SetPrintedLabelCount(std::uint32_t count) { tg::App().printedLabelCount = count; }
bool EngineCommandPrint::PrintCancelled() { return tg::App().print.cancel != 0; }
void EngineCommandPrint::SetPrintCancelled(bool cancelled) { tg::App().print.cancel = cancelled ? 1 : 0; }
// The number itself is kept in the print state, while the data links are told only on or off: 2 is
// stored as 2 and passed on as true.
void EngineCommandPrint::SetKeepOpenValue(int value) {
    tg::App().print.keepChannelOpen = static_cast<std::uint32_t>(value);
    tgprint::JobDataLinks().SetKeptOpen(value != 0);
}
HWND EngineCommandPrint::PrintCancelWindow() { return tg::Ports().print->PrintCancelWindow(); }
// KILLCANCEL: a kept abort flag ends with the keeping, unless a job runs.
void EngineCommandPrint::SetKeepCancel(bool keep) {
    tg::App().keepCancel = keep ? 1 : 0;
    // While a job runs the flag is left alone, because clearing it could lose a cancel the job has
    // not yet acted on. The interlocked write makes the change atomic for other threads.
    if (!keep && !tgprint::RunState().printing) InterlockedExchange(&tgprint::RunState().abort, 0);
}
void EngineCommandPrint::ForgetPrintCancelWindow() { tgprint::ForgetPrintCancelWindow(); }
void EngineCommandPrint::RestoreSavedPrintCursor() { tgprint::RestoreSavedPrintCursor(); }

// ---- The view ----

// The label fitted into the view rectangle with its own aspect, fields on white.
HBITMAP PortCommandView::RenderLabelToBitmap(const RECT& labelRect) {
    HWND main = tg::App().mainWindow;
    HDC dc = GetDC(main);
    if (!dc) return nullptr;
    HBITMAP bitmap = tgview::RenderLabelToBitmap(main, dc, labelRect, 1);
    // The window's DC is borrowed for the render only and given back whether or not a bitmap came
    // out.
    ReleaseDC(main, dc);
    return bitmap;
}

HBITMAP PortCommandView::RenderFieldToBitmap(int index, const RECT& rect, COLORREF background) {
    return tgview::RenderFieldToBitmap(index, rect, background);
}

// Fills dib with the bitmap as a packed 24-bit DIB and returns true only if that gave any bytes.
// The bitmap is not deleted here, so it remains the caller's to free.
bool PortCommandView::DibFromBitmap(HBITMAP bitmap, std::vector<std::uint8_t>& dib) {
    constexpr WORD kReplyBitCount = 24;
    HGLOBAL block = bitmap ? tg::DibFromBitmap(bitmap, BI_RGB, kReplyBitCount, nullptr) : nullptr;
    dib = tg::PackedDibBytes(block);
    // The vector has its own bytes by now, so the intermediate block can go.
    if (block) GlobalFree(block);
    return !dib.empty();
}

// With erase set, the redraw grows from labelRect to the whole client area, background included.
void PortCommandView::InvalidateFieldRect(const RECT& labelRect, bool erase) {
    tg::Ports().view->InvalidateFieldRect(labelRect);
    if (erase && tg::App().mainWindow) InvalidateRect(tg::App().mainWindow, nullptr, TRUE);
}

void PortCommandView::RecalcView() { tg::Ports().view->RecalcView(); }

// ---- The label ----

int ModelCommandLabel::CloseLabel() { return tg::CloseLabel(); }
void ModelCommandLabel::RefreshVariableFields(int goToTop) { tg::RefreshVariableFields(goToTop); }
void ModelCommandLabel::SetFakeDbValue(const std::string& value) { tg::Refresh().fakeDbValue = value; }
std::string ModelCommandLabel::FieldFontName(int index) {
    // The index is checked against this copy and used on the same one, so the check holds even if
    // the label's table changes meanwhile.
    const std::vector<tg::FieldRecord> t = tg::TableCopy();
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return tg::BarcodeLayoutServices().FieldFontName(t[index]);
}

// ---- The port ----

void TagdeskCommandServer::Start() {
    // A repeated Start is ignored until Stop has cleared the mark, so the server is not started
    // twice.
    if (started_) return;
    started_ = true;
    tgcmd::StartCommandServer(tgcmd::CommandHost{&shell_, &print_, &view_, &label_}, tg::LabelIniPath(),
                              tg::App().mainWindow);
}

void TagdeskCommandServer::WindowCreated(HWND main) {
    // Before Start the window need not be passed on, because Start hands over whatever main window
    // the app state holds by then.
    if (started_) tgcmd::SetCommandWindow(main);
}

void TagdeskCommandServer::Stop() {
    if (!started_) return;
    // Cleared before the server is stopped, so a second Stop or a WindowCreated that comes in
    // during the shutdown does nothing.
    started_ = false;
    tgcmd::StopCommandServer();
}

void TagdeskCommandServer::CloseAllServerLinks() { tgcmd::CloseAllServerLinks(); }

// The job is passed on untouched; the message number alone tells the server's handler whether it
// is a request or, as in RunCommandOnMainThread, a command to execute.
void TagdeskCommandServer::RequestItemOnMainThread(LPARAM job) {
    tgcmd::HandleCommandJobMessage(tgcmd::kCmdPipeRequest, job);
}

void TagdeskCommandServer::RunCommandOnMainThread(LPARAM job) {
    tgcmd::HandleCommandJobMessage(tgcmd::kCmdPipeExecute, job);
}

// The link calls go straight to the server's code without looking at started_, and their results
// are returned unchanged.
int TagdeskCommandServer::OpenServerLink(int link) { return tgcmd::OpenServerLink(link); }
int TagdeskCommandServer::SendServerExecute(int link, const char* text) {
    return tgcmd::SendServerExecute(link, text);
}
int TagdeskCommandServer::CloseServerLink(int link) { return tgcmd::CloseServerLink(link); }

}  // namespace tagdesk
