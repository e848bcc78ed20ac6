#include "fake_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tg_command.h"
#include "tg_command_interp.h"
#include "tg_driver_contract.h"

namespace cmdtest {

namespace {

// Takes a long long so that unsigned 32-bit values, such as a COLORREF or a tick count, print
// without turning negative.
std::string Num(long long v) { return std::to_string(v); }
std::string B(bool v) { return v ? "1" : "0"; }
std::string RectText(const RECT& r) {
    return Num(r.left) + " " + Num(r.top) + " " + Num(r.right) + " " + Num(r.bottom);
}

// Returns null for an empty size; otherwise the caller owns the bitmap. The positive biHeight
// makes the rows run bottom-up, so y = 0 of the pattern is the lowest row of the picture.
HBITMAP PatternBitmap(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) return bmp;
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives a stride of 16.
    const int stride = (w * 3 + 3) & ~3;
    auto* p = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Wraps at 256: x = 40, y = 10 gives 280 + 30 = 310, which is stored as 54.
            std::uint8_t v = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
            std::uint8_t* px = p + y * stride + x * 3;
            px[0] = px[1] = px[2] = v;
        }
    GdiFlush();
    return bmp;
}

// Tells the kinds whose value is reached through kd.text from those whose text is in a long-data
// block. Barcodes and counters go the same way as plain text, which relies on their marker and
// value lying where the text kind has them.
bool IsTextKind(int kind) {
    return kind == tg::kKindText || kind == tg::kKindBarcode || kind == tg::kKindCounterText ||
           kind == tg::kKindCounterBarcode;
}

}  // namespace

// ---- Recorder

void Recorder::Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(lock_);
    lines_.push_back(line);
    if (!file_.empty()) {
        // Opened and closed again for the one line, so earlier lines are already in the file if
        // the program dies later. Binary mode keeps the line end a bare "\n".
        std::ofstream f(file_, std::ios::app | std::ios::binary);
        f << line << "\n";
    }
}

std::vector<std::string> Recorder::Lines() {
    std::lock_guard<std::mutex> lock(lock_);
    return lines_;
}

std::vector<std::string> Recorder::Since(std::size_t mark) {
    std::lock_guard<std::mutex> lock(lock_);
    // A mark is a position, not a handle: with 5 lines at Mark and 2 added since, Since(5) returns
    // those 2. After Clear an old mark usually lies past the end and gives an empty list until
    // enough new lines have come.
    if (mark >= lines_.size()) return {};
    return std::vector<std::string>(lines_.begin() + static_cast<long>(mark), lines_.end());
}

std::size_t Recorder::Mark() {
    std::lock_guard<std::mutex> lock(lock_);
    return lines_.size();
}

bool Recorder::Has(const std::string& line) {
    std::lock_guard<std::mutex> lock(lock_);
    // Compares whole lines, so "show 1" does not find "show 10".
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void Recorder::Clear() {
    std::lock_guard<std::mutex> lock(lock_);
    lines_.clear();
}

// ---- Shell

void FakeShell::SetLabelOpen(bool open) {
    labelOpen = open;
    log.Add("labelOpen " + B(open));
}
void FakeShell::SetLabelChanged(bool changed) {
    labelChanged = changed;
    log.Add("labelChanged " + B(changed));
}
void FakeShell::SetRemoteControl(bool on) {
    remoteControl = on;
    log.Add("remote " + B(on));
}
void FakeShell::SetLabelLoading(bool on) {
    labelLoading = on;
    log.Add("loading " + B(on));
}
void FakeShell::SetLabelFileName(const std::string& path) {
    labelFileName = path;
    log.Add("fileName " + path);
}
// Mode and view rectangle leave no line of their own when set; they show in the "renderLabel"
// line, which prints the mode and the view's size.
void FakeShell::SetMode(int m) { mode = m; }
void FakeShell::SetViewRect(const RECT& rect) { viewRect = rect; }
void FakeShell::SetClientName(const std::string& s, const std::string& t) { log.Add("client " + s + "|" + t); }
void FakeShell::SetPrefixedPrint(bool prefixed) { log.Add("prefixed " + B(prefixed)); }
void FakeShell::SetPrintReturnWindow(HWND) { log.Add("returnWindow"); }
void FakeShell::SetNoMaximize(int value) { log.Add("noMaximize " + Num(value)); }
void FakeShell::SetDriverCommandPort(const std::string& p) { log.Add("driverPort " + p); }
void FakeShell::SetPrintStatusClickProperty(int value) {
    clickProperty = value;
    log.Add("clickProperty " + Num(value));
}
// Kept in the fields only, without a line in the log, whereas SetClientName above is logged and
// not kept.
void FakeShell::StoreServerNames(const std::string& s, const std::string& t) {
    service = s;
    topic = t;
}
void FakeShell::SetNoSameCount(std::uint16_t count) { log.Add("noSame " + Num(count)); }
void FakeShell::SetCutAfterCount(std::uint16_t count) { log.Add("cut " + Num(count)); }
void FakeShell::MarkPrintRequest() { log.Add("markPrint"); }
int FakeShell::StartPrintRequest(int copies, int autoFlag) {
    log.Add("startPrint " + Num(copies) + " " + Num(autoFlag));
    return startPrintAnswer;
}
int FakeShell::OpenLabelRequest(const std::string& name) {
    log.Add("openLabel " + name);
    return 0;
}
void FakeShell::LoadLabelAndRefresh() { log.Add("loadLabel"); }
int FakeShell::RestoreFromIcon() {
    log.Add("restoreFromIcon");
    return 1;
}
void FakeShell::SelectPrinterDevice(const std::string& device) { log.Add("device " + device); }
int FakeShell::DrvEndJob() {
    log.Add("endJob");
    return 1;
}
void FakeShell::AlignFieldToField(const std::string& f, const std::string& r, int edge, int offset) {
    log.Add("align " + f + " " + r + " " + Num(edge) + " " + Num(offset));
}
int FakeShell::ReadConfigFile() {
    log.Add("readConfig");
    return 0;
}
void FakeShell::SelectPrinterForLabel() { log.Add("selectPrinter"); }
int FakeShell::EnumPrintersText3(std::string& out, int first) {
    // A nonzero first restarts the list; each further call hands out the next entry. With the two
    // default printers the calls 1, 0, 0 return the first, the second, and then 0 with out left as
    // it was.
    if (first) printerCursor = 0;
    if (printerCursor >= printers.size()) return 0;
    out = printers[printerCursor++];
    return 1;
}
int FakeShell::EnumPrintersText4(std::string& out, int first) {
    // Advances the same cursor as EnumPrintersText3, so mixing the two walks through one list
    // rather than two.
    int r = EnumPrintersText3(out, first);
    if (r) out += "[ALIAS]";
    return r;
}
void FakeShell::SetViewRotation(int q) {
    viewRotation = q;
    log.Add("viewRotation " + Num(q));
}
void FakeShell::ShowMainWindow(int state) { log.Add("show " + Num(state)); }
void FakeShell::DestroyPrintModeWindows() { log.Add("destroyPrintMode"); }
void FakeShell::SetMainCaption(const std::string& path) { log.Add("caption " + path); }

bool FakeShell::PostCommand(int id, LPARAM lParam) {
    log.Add("post " + Num(id) + " " + Num(static_cast<long long>(lParam)));
    // Without a window the post counts as a success, so the calling command carries on as if it
    // had been delivered.
    return window ? CommandShell::PostCommand(id, lParam) : true;
}
void FakeShell::SendCommand(int id) {
    log.Add("send " + Num(id));
    if (window) CommandShell::SendCommand(id);
}
void FakeShell::PostClose() {
    log.Add("close");
    if (window) CommandShell::PostClose();
}
HWND FakeShell::ActiveWindow() { return window; }
bool FakeShell::MainWindowMinimised() { return window ? CommandShell::MainWindowMinimised() : minimised; }
bool FakeShell::MainWindowVisible() { return window ? CommandShell::MainWindowVisible() : visible; }
void FakeShell::ShowOrHideMainWindow(bool show) {
    log.Add("showHide " + B(show));
    // Remembered here because MainWindowVisible answers from this field while there is no window.
    visible = show;
    if (window) CommandShell::ShowOrHideMainWindow(show);
}
void FakeShell::FocusMainWindow() {
    if (window) CommandShell::FocusMainWindow();
}
void FakeShell::RepaintMainWindow() {
    log.Add("repaint");
    if (window) CommandShell::RepaintMainWindow();
}
void FakeShell::UpdateMainWindow() {
    log.Add("update");
    // Copies what the field holds at the moment of the paint. A command may change the field again
    // afterwards, so reading it at the end would not tell what the window showed.
    int shown = tg::FindFieldByName("__DBFAKE__");
    if (shown >= 0) {
        tg::FieldRecord r = Field(shown);
        paintedValues.push_back(IsTextKind(r.kind) ? FieldValue(shown) : FieldData(shown));
    }
    if (window) CommandShell::UpdateMainWindow();
}
void FakeShell::SetActive(HWND) { log.Add("activate"); }
void FakeShell::PumpPendingMessages(HWND printCancelWindow) {
    // Signalled before any message is handled, and without a window too, so another thread can
    // wait until a command has reached its message loop.
    if (pumpSignal) SetEvent(pumpSignal);
    if (window) CommandShell::PumpPendingMessages(printCancelWindow);
}
// Only records; no time passes, so tests do not slow down by the waits a command asks for.
void FakeShell::WaitMilliseconds(DWORD ms) { log.Add("wait " + Num(ms)); }
// The real wait is shortened by the factor by which TickCount is sped up, so the two agree: with
// tickScale 100, a wait of 30000 lasts at most 300 ms, during which TickCount advances by 30000.
void FakeShell::WaitForMessages(DWORD ms) { CommandShell::WaitForMessages(ms / tickScale); }
DWORD FakeShell::TickCount() { return GetTickCount() * tickScale; }

// ---- Print engine

int FakePrint::DrvQuery(tg::PtrWord value, int code) {
    // What value means depends on the code: the address of integers, a record, a text or a
    // pointer, a window handle, or a plain number. i32 may therefore be read only in the cases
    // that are given integers.
    auto* i32 = reinterpret_cast<std::int32_t*>(value);
    switch (code) {
    case DQ_SPEED_RANGE:
    case DQ_DENSITY_RANGE: log.Add("query " + Num(code)); return range;
    case DQ_SPEED_CHECK:
    case DQ_DENSITY_CHECK:
        log.Add("query " + Num(code) + " {" + Num(i32[0]) + "}");
        // Overwrites the caller's number, after the log line has shown the original: 4 comes back
        // as 100.
        i32[0] *= 25;
        return 1;
    case DQ_SPEED_LIMITS:
    case DQ_DENSITY_LIMITS:
        log.Add("query " + Num(code) + " {" + Num(i32[0]) + "}");
        // The caller must pass room for three integers. The second and third receive the limits 1
        // and 10, and the first is capped from above only: 15 becomes 10, while 0 stays 0.
        i32[1] = 1;
        i32[2] = 10;
        i32[0] = std::min(i32[0], 10);
        return 1;
    case tgcmd::DQ_NO_BATCH_LABELS:
        log.Add("query " + Num(code) + " {" + Num(i32[0]) + "," + Num(i32[1]) + "}");
        return 0;
    case tgcmd::DQ_ADJUST_X_POSITION:
    case tgcmd::DQ_ADJUST_Y_POSITION:
        log.Add("query " + Num(code) + " {" + Num(i32[0]) + "}");
        // The caller's position is changed in place, so 20 comes back as 25.
        i32[0] += 5;
        return 1;
    case DQ_GET_ALARM:
    case DQ_GET_RIBBON_LENGTH:
    case DQ_GET_MAX_RIBBON_LENGTH:
        log.Add("query " + Num(code) + " \"" + std::string(reinterpret_cast<const char*>(value)) + "\"");
        // Looks with count first because operator[] would insert a 0 for a code the test never
        // set.
        return answers.count(code) ? answers[code] : 7;
    case DQ_PRINTER_REQUEST: {
        auto* r = reinterpret_cast<DriverPrinterRequest*>(value);
        std::string text = r->text ? reinterpret_cast<const char*>(r->text) : "";
        // For this sub-code the value is itself the address of the text. It is logged as text and
        // the number printed as 0, since an address differs from run to run and could not be
        // compared.
        if (r->kind == 13) text = reinterpret_cast<const char*>(r->value);
        log.Add("query 185 sub=" + Num(r->kind) + " value=" + Num(r->kind == 13 ? 0 : r->value) + " text=" + text +
                " size=" + Num(r->textSize));
        // Written after the log line, which thus still shows the value the caller sent in.
        if (r->kind == 3 || r->kind == 4) r->value = 42;
        if (r->kind == 12 && r->text) {
            lastTextSize = r->textSize;
            char* out = reinterpret_cast<char*>(r->text);
            if (fillWholeText) {
                std::memset(out, 'A', r->textSize);  // all the room, no NUL
            } else {
                // Cuts the answer to the room given and terminates it: "ANSWER" with a textSize of
                // 4 comes back as "ANS" and a NUL.
                std::size_t n = std::min<std::size_t>(printerAnswer.size(), r->textSize - 1);
                std::memcpy(out, printerAnswer.c_str(), n);
                out[n] = 0;
            }
        }
        return answers.count(code) ? answers[code] : 1;
    }
    case tgcmd::DQ_OUTPUT_GROUP: {
        auto* r = reinterpret_cast<tgcmd::OutputGroupRecord*>(value);
        std::string name = r->name ? reinterpret_cast<const char*>(r->name) : "";
        log.Add("query 202 op=" + Num(r->operation) + " name=" + name);
        return answers.count(code) ? answers[code] : 1;
    }
    case DQ_COLOR_TABLE:
        // The caller gets the address of the vector's own storage, so colours must not be resized
        // while that is in use. The result counts triplets: 6 bytes give 2 colours.
        log.Add("query 92");
        *reinterpret_cast<tg::PtrWord*>(value) = reinterpret_cast<tg::PtrWord>(colours.data());
        return static_cast<int>(colours.size() / 3);
    case DQ_RECT_TO_DEVICE: {
        auto* r = reinterpret_cast<RECT*>(value);
        // The rectangle is recorded and left as it was.
        log.Add("query 19 " + RectText(*r));
        return 0;
    }
    case DQ_FILL_PRINT_MODES: {
        HWND combo = reinterpret_cast<HWND>(value);
        log.Add("query 124");
        for (const auto& m : printModes) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.c_str()));
        return 1;
    }
    default:
        // Going through intptr_t keeps the sign, so a value of -1 is logged as -1 and not as a
        // huge number.
        log.Add("query " + Num(code) + " " + Num(static_cast<long long>(static_cast<std::intptr_t>(value))));
        return answers.count(code) ? answers[code] : 0;
    }
}

int FakePrint::DrvActualToPrinter(RECT* out, const RECT* in) {
    // Scales each edge by 8/10 in whole numbers, dropping the fraction: 125 gives 100, and 101
    // gives 80. Input and output differ, so a test can tell which of the two a command went on to
    // use.
    log.Add("actualToPrinter " + RectText(*in));
    *out = RECT{in->left * 8 / 10, in->top * 8 / 10, in->right * 8 / 10, in->bottom * 8 / 10};
    return 1;
}
void FakePrint::SheetPrintHold(HWND) { log.Add("sheetHold"); }
void FakePrint::SheetPrintFlush(HWND) { log.Add("sheetFlush"); }
void FakePrint::ClosePrintDataLinks() { log.Add("closeLinks"); }
void FakePrint::SetSheetSkipCount(int n) {
    skipCount = n;
    log.Add("skipCount " + Num(n));
}
void FakePrint::SetSheetStartOffset(int n) {
    startOffset = n;
    log.Add("startOffset " + Num(n));
}
void FakePrint::SetSheetOption(int n) {
    sheetOption = n;
    log.Add("sheetOption " + Num(n));
}
void FakePrint::SetBatchKey(std::uint8_t key, std::uint16_t value) { log.Add("batchKey " + Num(key) + " " + Num(value)); }
void FakePrint::SetPrintCancelled(bool c) {
    cancelled = c;
    log.Add("cancelled " + B(c));
}
void FakePrint::SetPrintedLabelCount(std::uint32_t count) {
    printed = count;
    log.Add("printed " + Num(count));
}
void FakePrint::SetKeepOpenValue(int value) {
    keepOpen = value;
    log.Add("keepOpen " + Num(value));
}
void FakePrint::SetKeepCancel(bool keep) {
    keepCancel = keep;
    log.Add("keepCancel " + B(keep));
}
void FakePrint::SetNoEmptyValue(std::uint16_t value) {
    noEmpty = value;
    log.Add("noEmpty " + Num(value));
}
void FakePrint::SetNoDbErrorMessages(bool silent) {
    noDbErrors = silent;
    log.Add("noDbErrors " + B(silent));
}
void FakePrint::ForgetPrintCancelWindow() {
    // From here on PrintCancelWindow answers null.
    cancelWindow = nullptr;
    log.Add("forgetCancelWindow");
}
void FakePrint::RestoreSavedPrintCursor() { log.Add("restoreCursor"); }
int FakePrint::FillPrintModes(HWND parent, std::vector<std::string>& modes) {
    // With a parent the base class does the work; without one the list is handed over directly and
    // no window is needed.
    if (parent) return CommandPrintEngine::FillPrintModes(parent, modes);
    modes = printModes;
    return 1;
}

// ---- View

HBITMAP FakeView::RenderLabelToBitmap(const RECT& labelRect) {
    // The bitmap takes its size from the shell's view rectangle, not from labelRect, so a command
    // must set the view before it renders. The nesting in the line shows whether AddRenderNesting
    // was called around the rendering.
    int w = shell.viewRect.right - shell.viewRect.left, h = shell.viewRect.bottom - shell.viewRect.top;
    log.Add("renderLabel " + RectText(labelRect) + " view " + Num(w) + "x" + Num(h) + " mode " + Num(shell.mode) +
            " nesting " + Num(nesting));
    return PatternBitmap(w, h);
}

HBITMAP FakeView::RenderFieldToBitmap(int index, const RECT& rect, COLORREF background) {
    log.Add("renderField " + Num(index) + " " + RectText(rect) + " colour " + Num(background) + " mode " +
            Num(shell.mode) + " nesting " + Num(nesting));
    // Unlike the whole label, a field is drawn at the size of the rectangle passed in.
    return PatternBitmap(rect.right - rect.left, rect.bottom - rect.top);
}

void FakeView::InvalidateFieldRect(const RECT& r, bool erase) { log.Add("invalidate " + RectText(r) + " " + B(erase)); }

void FakeView::RecalcView() { log.Add("recalcView"); }

SIZE FakeView::MeasureText(const tgcmd::TextMeasure& t) {
    log.Add("measure kind=" + Num(t.kind) + " font=" + Num(t.font) + " w=" + Num(t.widthWord) + " h=" +
            Num(t.heightWord) + " style=" + Num(t.styleWord) + " index=" + Num(t.heightIndex) + " rot=" +
            Num(t.rotation) + " face=" + t.face + " text=" + t.text);
    // The low 14 bits are the height; the bits above are masked off. For 0x4000 | 40 the height is
    // 40, and a text of 5 characters measures 5 * 40 / 2 = 100 by 40.
    int h = t.heightWord & 0x3FFF;
    return SIZE{static_cast<LONG>(t.text.size()) * h / 2, h};
}

// ---- Label

int FakeLabel::CloseLabel() {
    // The shell's labelOpen is not touched; that changes only through SetLabelOpen.
    log.Add("closeLabel");
    tg::DeleteField(-1);
    return 1;
}

void FakeLabel::RefreshVariableFields(int goToTop) {
    log.Add("refresh " + Num(goToTop));
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& r = t[i];
        // Comparing 14 bytes takes in the terminator after the 10 characters, so the match is
        // exact: "__DBFAKE__2" is passed over.
        if (!r.inUse || std::strncmp(r.kd.common.name, "__DBFAKE__", 14) != 0) continue;
        if (IsTextKind(r.kind)) {
            // Text kinds change only when marked as fed by a database; the block kinds below
            // change whatever their marker.
            if (r.kd.text.marker != tg::kSourceDatabase) continue;
            std::memset(r.kd.text.value, 0, sizeof r.kd.text.value);
            // The field was zeroed just before, so a shorter new value leaves no rest of the old
            // one. Longer values are cut to 77 bytes.
            std::memcpy(r.kd.text.value, fakeValue.c_str(), std::min<std::size_t>(fakeValue.size(), 77));
        } else {
            // The record holds the only key to its block, so the old block is freed before the key
            // is replaced.
            if (r.longData) tg::FreeKeyedGlobal(r.longData);
            r.longData = TextBlock(fakeValue);
        }
        // Adds up over refreshes: a right edge of 300 is 320 after two. A test can thus count
        // refreshes, or see whether a command put the old rectangle back.
        r.right += 10;  // the value's size
    }
    tg::FieldTableUnlock(m.table);
}

void FakeLabel::SetFakeDbValue(const std::string& value) {
    fakeValue = value;
    log.Add("fakeValue " + value);
}

void FakeLabel::SetFieldFontOverride(int index, const std::string& face) {
    log.Add("fontOverride " + Num(index) + " " + face);
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return;
    // A name as long as the field fills it without a terminator, which is why FieldFontName reads
    // it with a bounded length. The index must be that of an existing slot.
    std::memset(t[index].fontName, 0, sizeof t[index].fontName);
    std::memcpy(t[index].fontName, face.data(), std::min(face.size(), sizeof t[index].fontName));
    t[index].overrideFlags |= 1;
    tg::FieldTableUnlock(m.table);
}

std::string FakeLabel::FieldFontName(int index) {
    tg::FieldRecord r = Field(index);
    return std::string(r.fontName, strnlen(r.fontName, sizeof r.fontName));
}

void FakeLabel::FitDriverFontSizes(int font, std::uint16_t& w, std::uint16_t& h) {
    // Leaves both sizes as they came, so a command goes on with the values it asked for.
    log.Add("fitSizes " + Num(font) + " " + Num(w) + " " + Num(h));
}

// ---- Labels

void NewLabel() {
    // The model is global and shared by the tests of one program, so this comes before any field
    // is added.
    tg::ResetModel();
    tg::ModelState& m = tg::Model();
    m.settings.width = 800;
    m.settings.height = 500;
    m.settings.pitchY = 500;
}

tg::KindData TextKind(const char* name, const char* value, int font) {
    tg::KindData kd{};
    // One byte less than the field is copied into a zeroed record, so a name or value that is too
    // long is cut but still terminated.
    std::strncpy(kd.text.name, name, sizeof kd.text.name - 1);
    std::strncpy(kd.text.value, value, sizeof kd.text.value - 1);
    kd.text.marker = tg::kSourceFixed;
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.widthSize = 0x4000;
    // MeasureText masks off the 0x4000 and takes 40 as the height.
    kd.text.heightSize = 0x4000 | 40;
    kd.text.fontNumber = static_cast<std::int16_t>(font);
    kd.text.driverSizeCode = 440;
    return kd;
}

int AddText(const char* name, const char* value, RECT r, int font) {
    tg::KindData kd = TextKind(name, value, font);
    tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindText, 0, 0, 0, 0);
    // AddField leaves the new field's index in the model; it must be read before another field is
    // added.
    return tg::Model().lastAdded;
}

int AddBarcode(const char* name, const char* value) {
    tg::KindData kd{};
    std::strncpy(kd.barcode.name, name, sizeof kd.barcode.name - 1);
    std::strncpy(kd.barcode.value, value, sizeof kd.barcode.value - 1);
    kd.barcode.marker = tg::kSourceFixed;
    kd.barcode.barType = 100;
    tg::AddField(100, 200, 400, 300, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    return tg::Model().lastAdded;
}

int AddBlockField(int kind, const char* name, const char* data, char marker) {
    tg::KindData kd{};
    std::strncpy(kd.common.name, name, sizeof kd.common.name - 1);
    switch (kind) {
    case tg::kKindMultiText:
        kd.multi.marker = marker;
        kd.multi.alignment = 1561;
        kd.multi.style = 0x1000;
        kd.multi.heightSize = 0x4000 | 30;
        kd.multi.widthSize = 0x4000;
        break;
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    // These four kinds have their marker set through the pdf417 member. Kinds not listed in the
    // switch get a name and data but no marker.
    case tg::kKindQrCode: kd.pdf417.marker = static_cast<std::uint8_t>(marker); break;
    case tg::kKindRfid: kd.rfid.marker = static_cast<std::uint8_t>(marker); break;
    default: break;
    }
    // Null data gives key 0, a field without a block; an empty string still gets a block holding
    // just the terminator.
    std::uint32_t key = data ? TextBlock(data) : 0;
    tg::AddField(50, 300, 250, 450, &kd, static_cast<std::uint16_t>(kind), 0, key, 0, 0);
    return tg::Model().lastAdded;
}

int AddShape(int kind, const char* name) {
    tg::KindData kd{};
    std::strncpy(kd.common.name, name, sizeof kd.common.name - 1);
    tg::AddField(10, 10, 60, 60, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
    return tg::Model().lastAdded;
}

std::uint32_t TextBlock(const std::string& text) {
    // One byte more than the text, for the terminator. The result is a key and not a pointer; 0
    // means the allocation failed. Once the key is in a field, the block goes with that field.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!mem) return 0;
    if (char* p = static_cast<char*>(GlobalLock(mem))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
    }
    return tg::KeyFromGlobal(mem);
}

tg::FieldRecord Field(int index) {
    // Works on a copy of the table, so changing the result does not change the label. An index out
    // of range gives an empty record, and with it FieldValue an empty string. The copy's longData
    // still names the live block.
    std::vector<tg::FieldRecord> t = tg::TableCopy();
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : tg::FieldRecord{};
}

std::string FieldValue(int index) {
    tg::FieldRecord r = Field(index);
    return std::string(r.kd.text.value, strnlen(r.kd.text.value, sizeof r.kd.text.value));
}

std::string FieldData(int index) {
    tg::FieldRecord r = Field(index);
    HGLOBAL mem = tg::GlobalFromKey(r.longData);
    const char* p = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr;
    if (!p) return {};
    // GlobalSize bounds the search for the terminator, so a block without one is read to its end
    // and no further.
    std::string s(p, strnlen(p, GlobalSize(mem)));
    GlobalUnlock(mem);
    return s;
}

}  // namespace cmdtest
