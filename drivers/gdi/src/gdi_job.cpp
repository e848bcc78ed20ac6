// Gdiva's printer, device context and job: options, the choice of printer,
// copies and label size in the device mode, documents and pages, trailer
// labels, the abort and the query answers.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gdi_driver.h"
#include "tg_driver_util.h"

namespace gdiva {

namespace {

HINSTANCE g_resources = nullptr;

constexpr const char kDriverName[] = "GDIVA";
constexpr const char kDocumentPrefix[] = "LAB";
constexpr const char kBlankText[] = "  ";  // the page of a blank trailer label
constexpr int kBlankTextAt = 10;
constexpr std::intptr_t kCaps = DC_WINDOWS_PRINTER;
constexpr std::intptr_t kCaps2 = DC2_HIDE_EXTRA_FILE | DC2_BARCODES_AS_BITMAPS | DC2_TRANSPARENT_TEXT;
constexpr int kMaxPaperDimension = 32767;  // device-mode paper sizes are 16-bit
constexpr int kAnswer55 = 100;
constexpr int kNoAlarm = -1;

int CALLBACK CollectPen(LPVOID object, LPARAM data) {
    const auto* pen = static_cast<const LOGPEN*>(object);
    if (pen->lopnStyle == PS_SOLID) reinterpret_cast<std::vector<COLORREF>*>(data)->push_back(pen->lopnColor);
    return 1;
}

struct InfoText {
    std::string device;
    std::vector<std::string> bins;
};

INT_PTR CALLBACK InfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* info = reinterpret_cast<const InfoText*>(lParam);
        SetDlgItemTextA(dialog, kInfoDeviceText, info->device.c_str());
        for (const std::string& line : info->bins)
            SendDlgItemMessageA(dialog, kInfoBinList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        tgdrv::CenterDialog(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The menu of a {menu, value} pair record; null unless it is a menu.
HMENU MenuOfPair(tg::PtrWord value) {
    if (!value) return nullptr;
    const auto* pair = reinterpret_cast<const std::int32_t*>(value);
    HMENU menu = static_cast<HMENU>(tg::SlotToHandle(static_cast<std::uint32_t>(pair[0])));
    return IsMenu(menu) ? menu : nullptr;
}

}  // namespace

void SetResourceModule(HINSTANCE module) { g_resources = module; }

Driver::BusyScope::~BusyScope() {
    if (--d_.busy_ == 0 && d_.abortPending_) {
        d_.abortPending_ = false;
        d_.EndJob(0);
    }
}

Driver::Driver() { BuildColors(); }

Driver::~Driver() {
    FreeLabelBitmap();
    if (dc_ && docOpen_) AbortDoc(dc_);
    DeleteContext();
}

// ---- Device context.

void Driver::DeleteContext() {
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    docOpen_ = false;
}

void Driver::Adopt(PrinterContext&& c, int copies, bool applySize) {
    DeleteContext();
    dc_ = c.dc;
    driverName_ = std::move(c.driver);
    device_ = std::move(c.device);
    port_ = std::move(c.port);
    mode_ = std::move(c.mode);
    if (c.dialogCopies) {
        dialogCopies_ = c.dialogCopies;
        copies = c.dialogCopies;
    }
    appliedCopies_ = mode_.get() ? mode_.get()->dmCopies : 1;
    bins_ = ReadPaperBins(device_, port_);
    printerCopies_ = PrinterMaxCopies(device_, port_);
    ReadDeviceSizes();
    ReadPrinterFonts();
    if (applySize) ApplyCopiesAndSize(copies);
    else ApplyCopies(copies);
}

bool Driver::MakeContext(int copies, bool takeDefault, bool applySize) {
    DeleteContext();
    PrinterContext c;
    bool made = false;
    if (opts_.choice == PrinterChoice::ByPort || !entry_.bracket.empty()) {
        const std::string& wanted =
            opts_.choice == PrinterChoice::ByPort && !jobPort_.empty() ? jobPort_ : entry_.printer;
        std::string port;
        const std::string name = FindPrinterByPort(wanted, entry_.bracket, &port);
        if (!name.empty()) made = ContextForPrinter(name, port, copies, &c);
    }
    if (!made) made = ContextFromPrintDialog(takeDefault, copies, &c);
    if (!made) return false;
    // Only a dialog the operator saw chooses the copies.
    if (opts_.choice != PrinterChoice::Dialog) c.dialogCopies = 0;
    Adopt(std::move(c), copies, applySize);
    return dc_ != nullptr;
}

bool Driver::EnsureContext(bool mayAsk) {
    if (dc_) return true;
    const bool takeDefault = opts_.choice != PrinterChoice::Dialog || setupDefault_;
    if (!takeDefault && !mayAsk) return false;
    return MakeContext(requestedCopies_, takeDefault, true);
}

bool Driver::Reset() {
    if (!dc_ || mode_.empty()) return false;
    if (!ResetDCA(dc_, mode_.get())) return false;
    ReadDeviceSizes();
    return true;
}

void Driver::ReadDeviceSizes() {
    if (!dc_) return;
    dpiX_ = GetDeviceCaps(dc_, LOGPIXELSX);
    dpiY_ = GetDeviceCaps(dc_, LOGPIXELSY);
    perX_ = PixelsPer10mm(dpiX_);
    perY_ = PixelsPer10mm(dpiY_);
    printableWidth_ = GetDeviceCaps(dc_, HORZSIZE) * 10;
    printableLength_ = GetDeviceCaps(dc_, VERTSIZE) * 10;
}

bool Driver::ApplyCopies(int copies) {
    DEVMODEA* m = mode_.get();
    if (!m) return false;
    m->dmCopies = static_cast<short>(opts_.fixedCopies ? 1 : std::max(1, copies));
    m->dmFields |= DM_COPIES;
    appliedCopies_ = m->dmCopies;
    return Reset();
}

bool Driver::ApplyCopiesAndSize(int copies) {
    DEVMODEA* m = mode_.get();
    if (!m) return false;
    m->dmCopies = static_cast<short>(opts_.fixedCopies ? 1 : std::max(1, copies));
    m->dmFields |= DM_COPIES | DM_FORMNAME;
    appliedCopies_ = m->dmCopies;
    if (opts_.keepPaper) return Reset();
    if (opts_.userPaper) {
        m->dmPaperSize = DMPAPER_USER;
        m->dmFields |= DM_PAPERSIZE;
    }
    // A label size the host has not sent yet leaves the paper alone.
    const bool sized = labelLength_ > 0 && labelWidth_ > 0;
    if (sized) {
        m->dmPaperLength = static_cast<short>(std::min(labelLength_, kMaxPaperDimension));
        m->dmPaperWidth = static_cast<short>(std::min(labelWidth_, kMaxPaperDimension));
        m->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
    if (!Reset()) return false;
    if (sized && printableWidth_ < labelWidth_) {
        // Widen the paper by what the printer keeps as margins.
        m->dmPaperWidth = static_cast<short>(std::min(2 * labelWidth_ - printableWidth_, kMaxPaperDimension));
        return Reset();
    }
    return true;
}

void Driver::BuildColors() {
    HDC screen = GetDC(nullptr);
    const bool paletteScreen = screen && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    std::vector<COLORREF> palette, pens;
    if (paletteScreen) {
        const int n = std::max(0, std::min(GetDeviceCaps(screen, SIZEPALETTE), 256));
        std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(n));
        const UINT got = n ? GetSystemPaletteEntries(screen, 0, static_cast<UINT>(n), entries.data()) : 0;
        for (UINT i = 0; i < got; ++i) palette.push_back(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
    } else if (screen) {
        EnumObjects(screen, OBJ_PEN, CollectPen, reinterpret_cast<LPARAM>(&pens));
    }
    if (screen) ReleaseDC(nullptr, screen);
    colors_ = BuildColorTable(paletteScreen, palette, pens);
}

int Driver::MaxCopies() {
    // Under "X" a document never carries copies: the host must send each label.
    if (opts_.fixedCopies) return 1;
    if (device_.empty()) EnsureContext(false);
    return std::max(1, printerCopies_);
}

// ---- Job.

bool Driver::StartDocument() {
    const std::string name = kDocumentPrefix + std::to_string(++documents_);
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name.c_str();
    if (StartDocA(dc_, &doc) <= 0) {
        DeleteContext();
        return false;
    }
    docOpen_ = true;
    StartPage(dc_);
    SetUpPage();
    return true;
}

void Driver::SetUpPage() {
    SetMapMode(dc_, MM_TEXT);
    SetROP2(dc_, R2_COPYPEN);
    ReadDeviceSizes();
}

int Driver::StartPrintLabel(const char* port, int copies) {
    BusyScope busy(*this);
    jobPort_ = port ? port : "";
    const int requested = std::max(1, copies);
    requestedCopies_ = requested;
    if (dc_ && docOpen_) EndJob(0);  // a job left open is closed first
    if (dc_ && (newContext_ || opts_.choice == PrinterChoice::Default)) DeleteContext();
    newContext_ = false;
    if (!dc_) {
        const bool takeDefault = opts_.choice != PrinterChoice::Dialog || setupDefault_;
        setupDefault_ = false;
        MakeContext(requested, takeDefault, true);
    }
    if (!dc_) return 0;
    int wanted = requested;
    if (dialogCopies_) {
        wanted = dialogCopies_;
        dialogCopies_ = 0;
    }
    if ((opts_.fixedCopies ? 1 : wanted) != appliedCopies_) ApplyCopies(wanted);
    if (opts_.paperBin > 0 && opts_.paperBin <= static_cast<int>(bins_.size()) && mode_.get()) {
        DEVMODEA* m = mode_.get();
        m->dmDefaultSource = static_cast<short>(bins_[static_cast<std::size_t>(opts_.paperBin - 1)].number);
        m->dmFields |= DM_DEFAULTSOURCE;
        if (wanted > 1) {
            m->dmCopies = static_cast<short>(opts_.fixedCopies ? 1 : wanted);
            m->dmFields |= DM_COPIES;
        }
        Reset();
    }
    if (!StartDocument()) return 0;
    jobOpen_ = true;
    colorKey_ = -1;
    if (opts_.labelBitmap) CreateLabelBitmap();
    return 1;
}

int Driver::NextLabel() {
    BusyScope busy(*this);
    if (!Drawable()) return 0;
    if (opts_.labelBitmap) PrintLabelBitmap();
    EndPage(dc_);
    StartPage(dc_);
    SetUpPage();
    if (opts_.labelBitmap) CreateLabelBitmap();
    return 1;
}

int Driver::EndPrintLabel(int trailer) {
    BusyScope busy(*this);
    return EndJob(trailer);
}

int Driver::EndJob(int trailer) {
    jobOpen_ = false;
    if (!dc_) return 0;
    PrintLabelBitmap();
    bool ended = false;
    if (docOpen_) {
        EndPage(dc_);
        ended = EndDoc(dc_) > 0;
        docOpen_ = false;
    }
    if (trailer > 0 && ended) PrintTrailer(trailer);
    return 1;
}

void Driver::PrintTrailer(int count) {
    const TrailerPlan plan = PlanTrailer(count, MaxCopies(), opts_.fixedCopies);
    if (plan.documents == 0) return;
    if ((opts_.fixedCopies ? 1 : plan.copies) != appliedCopies_) ApplyCopies(plan.copies);
    for (int i = 0; i < plan.documents && dc_; ++i) {
        if (!StartDocument()) return;
        TextOutA(dc_, kBlankTextAt, kBlankTextAt, kBlankText, static_cast<int>(sizeof kBlankText - 1));
        EndPage(dc_);
        EndDoc(dc_);
        docOpen_ = false;
    }
}

int Driver::Abort() {
    // Called from a message pump inside one of our own operations, waiting
    // would never end: the job ends when that operation does.
    if (busy_ > 0) {
        abortPending_ = true;
        return 1;
    }
    EndJob(0);
    return 1;
}

int Driver::PrintSetup(tg::PtrWord value) {
    auto* copies = reinterpret_cast<std::int32_t*>(value);
    int wanted = copies ? *copies : 1;
    if (wanted < 0) {
        setupDefault_ = true;
        return 1;
    }
    if (wanted == 0) wanted = 1;
    BusyScope busy(*this);
    if (jobOpen_) return 0;
    PrinterContext c;
    if (!ContextFromPrintDialog(false, wanted, &c)) return 0;
    const int chosen = c.dialogCopies ? c.dialogCopies : wanted;
    Adopt(std::move(c), chosen, true);
    if (copies) *copies = chosen;
    setupDefault_ = false;
    return 1;
}

int Driver::DefaultPrinterSize(int which) {
    BusyScope busy(*this);
    PrinterContext c;
    if (!ContextFromPrintDialog(true, 1, &c)) return 0;
    const int size = GetDeviceCaps(c.dc, which) * 10;
    DeleteDC(c.dc);
    return size;
}

int Driver::PrintMaxWidth() { return DefaultPrinterSize(HORZSIZE); }

int Driver::PrintMaxHeight() { return DefaultPrinterSize(VERTSIZE); }

void Driver::ShowInfoDialog() {
    if (device_.empty()) EnsureContext(false);
    InfoText info;
    info.device = device_ + " (" + port_ + ")";
    for (std::size_t i = 0; i < bins_.size(); ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%2d: %s", static_cast<int>(i + 1), bins_[i].name.c_str());
        info.bins.push_back(line);
    }
    DialogBoxParamA(g_resources, "DRIVERINFO", GetActiveWindow(), InfoDialogProc, reinterpret_cast<LPARAM>(&info));
}

// ---- Queries.

std::intptr_t Driver::Query(tg::PtrWord value, int code) {
    const int iv = PrnIntFromWord(value);
    switch (code) {
    case DQ_DRIVER_NAME:
        if (value) std::memcpy(reinterpret_cast<char*>(value), kDriverName, sizeof kDriverName);
        return static_cast<std::intptr_t>(sizeof kDriverName - 1);
    case DQ_CAPABILITIES: return kCaps;
    case DQ_SET_SERVICE_CALLBACK:
        service_ = reinterpret_cast<DriverServiceCallbackFn>(value);
        return 0;
    case DQ_NEXT_PASS: {
        if (!Drawable()) return 0;
        BusyScope busy(*this);
        band_ = RECT{};
        const int answer = Escape(dc_, NEXTBAND, 0, nullptr, &band_);
        if (answer <= 0) return answer;
        return IsRectEmpty(&band_) ? 0 : 1;
    }
    case DQ_CHECK_ROTATION:
        return CheckRotation(value, (textCaps_ & (TC_CR_90 | TC_CR_ANY)) != 0);
    case DQ_IS_SCALABLE_FONT:
        return FontListed(iv) && fonts_[static_cast<std::size_t>(iv - kFirstDeviceFont)].Scalable() ? 1 : 0;
    case DQ_DISABLE_MENU_ITEMS: {
        HMENU menu = reinterpret_cast<HMENU>(value);
        if (IsMenu(menu))
            for (UINT item : kTextMenuItems) EnableMenuItem(menu, item, MF_BYCOMMAND | MF_ENABLED);
        return 1;
    }
    case DQ_RECT_TO_DEVICE: {
        auto* r = reinterpret_cast<RECT*>(value);
        if (!r) return 0;
        if (!perX_) EnsureContext(false);
        r->right = r->left + Px(r->right - r->left);
        r->bottom = r->top + Py(r->bottom - r->top);
        return 1;
    }
    case DQ_CAPABILITY_PROBE: case DQ_PASS_COUNT: case DQ_SET_DATE_CHANGE: case DQ_INIT:
        return 1;
    case DQ_ADJUST_BARCODE_MENU:
        if (HMENU menu = MenuOfPair(value))
            for (UINT item = kFirstBarcodeWidthItem; item <= kLastBarcodeWidthItem; ++item)
                EnableMenuItem(menu, item, MF_BYCOMMAND | MF_ENABLED);
        return 1;
    case DQ_SET_LABEL_SIZE:
        labelLength_ = static_cast<int>(value & 0xFFFF);
        labelWidth_ = static_cast<int>((value >> 16) & 0xFFFF);
        return 0;
    case DQ_SET_OPTIONS: {
        BusyScope busy(*this);
        optionText_ = value ? reinterpret_cast<const char*>(value) : "";
        opts_ = ParseOptions(optionText_.c_str());
        BuildColors();
        if ((!optionsApplied_ || optionText_ != appliedOptions_) && !jobOpen_) {
            MakeContext(requestedCopies_, opts_.choice != PrinterChoice::Dialog || setupDefault_, true);
            appliedOptions_ = optionText_;
            optionsApplied_ = true;
        }
        return 1;
    }
    case DQ_SET_PRINTER_NAME:
        entry_ = SplitPrinterEntry(value ? reinterpret_cast<const char*>(value) : "");
        return 1;
    case DQ_SET_FIELD:
        fieldBlock_ = reinterpret_cast<const std::uint8_t*>(value);
        return 1;
    case DQ_SET_EXTRA_FILE:
        newContext_ = true;
        return 0;
    case DQ_DRIVER_INFO_DIALOG:
        ShowInfoDialog();
        return 1;
    case DQ_ADJUST_FONT_MENU: {
        if (HMENU menu = MenuOfPair(value)) {
            const int font = reinterpret_cast<const std::int32_t*>(value)[1];
            const bool scalable = FontListed(font) && fonts_[static_cast<std::size_t>(font - kFirstDeviceFont)].Scalable();
            EnableMenuItem(menu, kFontStyleMenuItem, MF_BYCOMMAND | (scalable ? MF_ENABLED : MF_GRAYED));
        }
        return 0;
    }
    case DQ_MAX_INTERSPACING: return kAnswer55;
    case DQ_ABORT: return Abort();
    case DQ_CAPABILITIES2: {
        // A context made and deleted only for this answer never shows the dialog.
        if (!dc_ && EnsureContext(false)) DeleteContext();
        return opts_.labelBitmap ? kCaps2 | DC2_NATIVE_BOXES : kCaps2;
    }
    case DQ_COLOR_TABLE:
        if (!opts_.colour) return 0;
        if (value) *reinterpret_cast<tg::PtrWord*>(value) = reinterpret_cast<tg::PtrWord>(colors_.rgb.data());
        return colors_.count;
    case DQ_SET_COLOR:
        colorIndex_ = iv;
        return 1;
    case DQ_COLOR_BITMAPS: return opts_.colour ? 1 : 0;
    case DQ_SET_BITMAP_PALETTE:
        palette_ = reinterpret_cast<HPALETTE>(value);
        return 0;
    case DQ_SELECT_COLOR_TABLE:
        tableSelector_ = value;
        return 0;
    case DQ_PRINT_SETUP: return PrintSetup(value);
    case DQ_MAX_COPIES: return MaxCopies();
    case DQ_MODEL_TABLE:
        if (value) *reinterpret_cast<const char* const**>(value) = ModelWordList();
        return 1;
    case DQ_GET_ALARM: return kNoAlarm;
    case DQ_BITMAP_COLOR_KEY:
        colorKey_ = iv;
        return 1;
    default:
        return 0;
    }
}

}  // namespace gdiva
