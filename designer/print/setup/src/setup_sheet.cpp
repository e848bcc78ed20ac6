// The label set-up sheet: its run on working copies, the commit and cancel
// rules, the defaults from the bound driver, the binding of the chosen
// printer's driver and the start of the port configuration program.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "setup_internal.h"
#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_seam.h"
#include "tg_units.h"

namespace tgprint {

namespace {

// Runs the label set-up sheet on working copies and moves them into the model only after OK.
// RunSetupPropertySheet copies settings and links out, shows the pages and then commits or
// restores, depending on the accepted mark that OnApply sets last. Driver queries made through
// DriverQuerySetup set one shared mark while they run, and HandleSheetNotify uses it to refuse OK
// and Cancel. The defaults depend on the bound driver, so ComputeDriverDefaults binds it before
// asking anything. The state is one global object, so a single sheet can be open at a time.
SetupSheetState g_state;
tg::Seam<SetupSheetShell> g_shell{"SetupSheetShell"};

// The sheet's pages, in page index order.
SetupPage g_pages[] = {
    {"Printer Select", "PRINTER_SELECT", PrinterSelectPageProc, kTextPrinterSelect},
    {"Label Size", "LABEL_SIZE", LabelSizePageProc, kTextLabelSize},
    {"Label Properties", "LABEL_PROPERTIES", LabelPropertiesPageProc, kTextLabelProperties},
    {"Extra Info", "EXTRA_INFO", ExtraInfoPageProc, kTextExtraInfo},
    {"", nullptr, nullptr, 0},
};

constexpr int kMaxDefaultWidth = 3000;   // label units
constexpr int kMaxDefaultLength = 1000;

// The link block's own defaults on the working copy: server link 1 is the
// label server, links 2 to 4 are empty.
void ResetWorkingLinks(tg::LinkBlock& links) {
    // Clears just the links array; the stock part of the same block keeps its values, which lets
    // ComputeDriverDefaults call this after filling them.
    std::memset(links.links, 0, sizeof links.links);
    std::strcpy(links.links[0].service, "LabelServer");
    std::strcpy(links.links[0].topic, "LabelData");
}

// The range and default of the speed (or the density).
std::uint8_t DriverStepDefault(int rangeCode, int defaultCode, std::uint8_t& low, std::uint8_t& high) {
    // A stored value of 0 together with force asks for the driver's default, regardless of what
    // the working copy holds.
    const DriverStepChoice choice = ChooseDriverStep(DriverQuerySetup(0, rangeCode), 0, true,
                                                     [&] { return DriverQuerySetup(0, defaultCode); });
    low = choice.minimum;
    high = choice.maximum;
    return choice.value;
}

// Returns the name up to the first dot, so "ABC.DRV" becomes "ABC". The buffer starts zeroed, so a
// driver that writes nothing gives an empty name, which callers treat as none bound.
std::string BoundDriverName() {
    char name[100] = {};
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME);
    name[sizeof name - 1] = '\0';
    std::string s = name;
    return s.substr(0, s.find('.'));
}

void SetWorkingDriver(const std::string& name) {
    tg::LabelSettings& s = WorkingSettings();
    std::memset(s.driverName, 0, sizeof s.driverName);
    // Copies at most one byte less than the field; after the clearing above, the last byte stays a
    // terminator.
    std::memcpy(s.driverName, name.data(), std::min(name.size(), sizeof s.driverName - 1));
}

// A driver is a file of the program directory: a name that would reach
// another folder is not loaded.
bool PlainDriverName(const std::string& name) { return name.find_first_of("\\/:") == std::string::npos; }

}  // namespace

SetupSheetState& SheetState() { return g_state; }
SetupSheetShell& SheetShell() { return g_shell.Get(); }
void SetSetupSheetShell(SetupSheetShell* shell) { g_shell.Install(shell); }
tg::LabelSettings& WorkingSettings() { return tg::Doc().setup; }

std::string WorkingDriverName() {
    const tg::LabelSettings& s = WorkingSettings();
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    return std::string(s.driverName, strnlen(s.driverName, sizeof s.driverName));
}

int DriverQuerySetup(tg::PtrWord value, int code) {
    SetupSheetState& st = g_state;
    // Queries can nest, for example when a driver window lets messages through that lead to
    // another query. The inner call finds the mark set and leaves it, so it is cleared when the
    // outermost query returns.
    const bool outer = !st.setupQueryActive;
    st.setupQueryActive = true;
    const int answer = DrvQuery(value, code);
    if (outer) st.setupQueryActive = false;
    return answer;
}

int ApplyPrinterEntry() {
    tg::ConfigRecord& config = tg::Program().config;
    // The modulo keeps the index inside the table, whatever slot number is current.
    const int slot = tg::App().print.currentSlot % tg::kConfigSlots;
    // The texts stay in the program's record while the driver holds them.
    config.device[slot][tg::kSlotTextSize - 1] = '\0';
    config.params[slot][tg::kSlotTextSize - 1] = '\0';
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(config.device[slot]), DQ_SET_PRINTER_NAME);
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(config.params[slot]), DQ_SET_OPTIONS);
    // The caller gets the answer of this last query; those for the name and the options are
    // dropped.
    return DriverQuerySetup(config.driver[slot].charTable, DQ_SET_CODE_PAGE);
}

// Binds the driver named in the working settings. Returns 1 when that driver is bound, 0 when no
// name was set or loading failed; in both 0 cases the working settings take the name of the driver
// bound before. With a page window the printer entry is applied too.
int SelectLabelPrinter(HWND page) {
    SetupSheetState& st = g_state;
    if (page) DriverQuerySetup(reinterpret_cast<tg::PtrWord>(page), kQueryPrinterPageSelect);
    const std::string bound = BoundDriverName();
    const std::string wanted = WorkingDriverName();
    if (wanted.empty()) {
        SetWorkingDriver(bound);
        return 0;
    }
    // Module names are compared, so two spellings that lead to the same module need no reload.
    // This way out leaves the slot, the entry and sameDriverChosen untouched.
    if (!bound.empty() && tg::DriverModuleName(bound) == tg::DriverModuleName(wanted)) return 1;
    if (!PlainDriverName(wanted) || !LoadPrinterDriverByName(wanted.c_str())) {
        g_shell->ShowDriverNotFound(wanted.c_str());
        // A failed load may have left no driver bound. The earlier one is then loaded again, so
        // that the following queries have a driver to answer them.
        if (!Binding().module && !bound.empty()) LoadPrinterDriverByName(bound.c_str());
        SetWorkingDriver(bound);
        return 0;
    }
    // The current slot follows the driver now bound, from the chosen slot on.
    tg::AppState& app = tg::App();
    // Slot 0 without an explicit choice means the operator picked no printer, so the slot may
    // follow the driver. An explicit choice is kept.
    if (!app.print.explicitChoice && app.print.currentSlot == 0) {
        const int slot = tg::FindPrinterSlot(tg::Program().config, wanted, WorkingSettings().printerIndex);
        if (slot > 0) app.print.currentSlot = static_cast<std::uint16_t>(slot);
    }
    if (page) {
        ApplyPrinterEntry();
        // The answer 0 to this probe resets the label's origin in the working copy.
        if (DriverQuerySetup(kLeftOriginProbe, DQ_LEFT_ORIGIN) == 0) {
            WorkingSettings().originX = 0;
            WorkingSettings().originY = 0;
        }
    } else {
        // Without a page only the code page is set here. ComputeDriverDefaults takes this path and
        // applies the full entry itself right after.
        const int slot = app.print.currentSlot % tg::kConfigSlots;
        DriverQuerySetup(tg::Program().config.driver[slot].charTable, DQ_SET_CODE_PAGE);
    }
    st.sameDriverChosen = false;
    return 1;
}

// Overwrites the working settings and the whole link block with the driver's values. A caller that
// wants to keep entries must save them first, as ShowMaxSizes does.
void ComputeDriverDefaults() {
    SetupSheetState& st = g_state;
    tg::LabelSettings& s = WorkingSettings();
    tg::LinkBlock& links = st.setupLinks;
    // Comes first because the answers below come from whichever driver is bound.
    SelectLabelPrinter(nullptr);
    ApplyPrinterEntry();
    std::memset(&links, 0, sizeof links);
    const unsigned caps = DrvGetCapabilities();
    const unsigned caps2 = static_cast<unsigned>(DriverQuerySetup(0, DQ_CAPABILITIES2));
    // Settled before the gap and sensor values, which depend on it. When the driver offers
    // continuous media but the shell does not ask for it, the flag keeps its present value.
    if (!(caps & DC_CONTINUOUS)) s.flags &= static_cast<std::uint8_t>(~kLabelContinuous);
    else if (g_shell->NewLabelsContinuous()) s.flags |= kLabelContinuous;
    const bool continuous = (s.flags & kLabelContinuous) != 0;
    if (!continuous) {
        if (caps2 & DC2_GAP_FIELD) links.stock.offset138 = static_cast<std::int16_t>(DriverQuerySetup(0, DQ_DEFAULT_GAP));
        if (caps2 & DC2_GAP_OFFSET_FIELD) links.stock.offset136 = 0;
    }
    if (caps2 & DC2_DATE_FLAG) s.flags |= kLabelIgnoreDates;
    // A label has at least one column and one row; values already set are kept.
    if (!s.across) s.across = 1;
    if (!s.down) s.down = 1;
    s.speed = DriverStepDefault(DQ_SPEED_RANGE, kQueryDefaultSpeed, st.speedMin, st.speedMax);
    s.density = DriverStepDefault(DQ_DENSITY_RANGE, kQueryDefaultDensity, st.densityMin, st.densityMax);
    if (DriverQuerySetup(0, DQ_SENSOR_MAX))
        links.stock.mediaTracking = static_cast<std::uint8_t>(continuous ? 0 : DriverQuerySetup(0, DQ_DEFAULT_SENSOR));
    links.stock.mediaType = static_cast<std::uint8_t>(DriverQuerySetup(0, kQueryDefaultMediaType));
    links.stock.printMode = static_cast<std::uint8_t>(DriverQuerySetup(0, DQ_DEFAULT_PRINT_MODE));
    const RECT dots{0, 0, DrvGetPrintMaxWidth(), DrvGetPrintMaxHeight()};
    RECT units = dots;
    // The largest print area is given in dots and converted to label units before the limits are
    // applied.
    DrvPrinterToActual(&units, &dots);
    // A driver width of 3500 units is cut to 3000, and a negative one becomes 0. The clamp also
    // keeps the value within the 16 bits of the field.
    s.width = static_cast<std::uint16_t>(std::clamp<LONG>(units.right - units.left, 0, kMaxDefaultWidth));
    s.height = static_cast<std::uint16_t>(std::clamp<LONG>(units.bottom - units.top, 0, kMaxDefaultLength));
    // Safe to run last only because it leaves the stock values alone.
    ResetWorkingLinks(links);
}

void InitLabelSettingsFromDriver() {
    // The working copies are loaded from the model first, so settings the driver has no say in
    // come back unchanged.
    tg::Doc().setup = tg::Model().settings;
    g_state.setupLinks = tg::Model().links;
    ComputeDriverDefaults();
    tg::Model().settings = tg::Doc().setup;
}

void ShowMaxSizes(HWND) {
    ShowMaxSizeCaptions();
    const tg::LabelSettings& s = WorkingSettings();
    const bool page = SheetState().pages[kSizePageIndex] != nullptr;
    // With the size page open its fields decide; without it the working width and height do. If
    // nothing is empty, the operator's size is left alone.
    if (page ? !SizeFieldsEmpty() : (s.width && s.height)) return;
    // The driver's defaults give the empty fields their size; the rest of
    // the working copies (links, speed, lists) stays as the operator left it.
    const tg::LabelSettings kept = s;
    // ComputeDriverDefaults rewrites both copies in full, so they are saved, the two sizes picked
    // out, and both put back.
    const tg::LinkBlock keptLinks = g_state.setupLinks;
    ComputeDriverDefaults();
    const std::uint16_t width = WorkingSettings().width, height = WorkingSettings().height;
    WorkingSettings() = kept;
    g_state.setupLinks = keptLinks;
    tg::LabelSettings& now = WorkingSettings();
    // Each side is filled separately: width 0 and height 500 with a default width of 800 give 800
    // by 500.
    if (!now.width) now.width = width;
    if (!now.height) now.height = height;
    ShowSizeFields();
}

bool KeepMisfitLayout(HWND owner, int fit) {
    if (fit == kLayoutFits) return true;
    std::string text = tg::MessageText(fit == kLayoutTooWide ? kMsgTooWide : kMsgTooLong);
    char more[400] = {};
    if (tg::LoadLangString(kTextAskAccept, more, sizeof more) > 0) text += more;
    // Anything but Yes counts as refusal, and OnApply then keeps the sheet open.
    return MessageBoxA(owner, text.c_str(), tg::MessageText(kMsgCaption), MB_YESNO | MB_ICONSTOP) == IDYES;
}

void ShowSizePage() {
    // Posted, not sent, so the page changes after the running notification has been answered.
    if (HWND size = g_state.pages[kSizePageIndex]) PostMessageA(size, WM_COMMAND, CMD_SHOW_LABEL_SIZE, 0);
}

int CollectSetupPages(HWND) {
    SetupSheetState& st = g_state;
    tg::AppState& app = tg::App();
    app.extraFileSent = 0;
    // Must come before the two marks are cleared below. A new label gets the standard links unless
    // the operator edited them, and since the marks are then gone, a second try after a refusal
    // does not reset them again.
    if (app.newLabel && !st.linksEdited) ResetWorkingLinks(st.setupLinks);
    app.newLabel = 0;
    st.extraInfoApplied = false;
    st.linksEdited = false;
    tg::LabelSettings& s = WorkingSettings();
    // Size comes first; the properties page is not read while the label has no width or height.
    if (!CollectSizePage() || !s.width || !s.height) {
        MessageBeep(0);
        return 0;
    }
    if (!s.across) s.across = 1;
    if (!s.down) s.down = 1;
    const int properties = CollectPropertiesPage();
    // A beep for 0 only: with -1 the properties page has already beeped and shown its message.
    if (properties == 0) MessageBeep(0);
    return properties == 1 ? 1 : 0;
}

namespace {

LRESULT OnApply(HWND page) {
    SetupSheetState& st = g_state;
    // A query still running may own a window, so OK is refused until it has returned.
    if (st.setupQueryActive) {
        MessageBeep(0);
        return PSNRET_INVALID_NOCHANGEPAGE;
    }
    if (!CollectSetupPages(page)) {
        ShowSizePage();
        return PSNRET_INVALID_NOCHANGEPAGE;
    }
    // Asked after the pages' values were taken, so the operator decides once there is a complete
    // entry.
    if (!KeepMisfitLayout(GetParent(page), FitCheck())) {
        ShowSizePage();
        return PSNRET_INVALID_NOCHANGEPAGE;
    }
    // The extra page's values are taken here, after this page's, so that a
    // refused one keeps the sheet open with nothing committed.
    if (!CollectExtraInfoPage()) return PSNRET_INVALID_NOCHANGEPAGE;
    UnloadMetrola();
    // Set after all the checks, because RunSetupPropertySheet commits on this mark alone.
    st.accepted = true;
    return PSNRET_NOERROR;
}

// Clears the marks of this run; the working copies themselves are restored by
// RunSetupPropertySheet after the sheet has closed.
void OnReset() {
    SetupSheetState& st = g_state;
    tg::App().newLabel = 0;
    st.extraInfoApplied = false;
    st.linksEdited = false;
    UnloadMetrola();
}

}  // namespace

bool HandleSheetNotify(HWND page, const NMHDR* hdr) {
    // The initial 0 means "no error" for PSN_APPLY and "may close" for PSN_QUERYCANCEL, so each
    // case changes it just to refuse.
    LRESULT result = 0;
    switch (hdr->code) {
    case PSN_APPLY:
        result = OnApply(page);
        break;
    case PSN_QUERYCANCEL:
        // A driver window of a running query keeps the sheet open.
        if (g_state.setupQueryActive) {
            MessageBeep(0);
            result = TRUE;
        }
        break;
    case PSN_RESET:
        OnReset();
        break;
    default:
        return false;
    }
    // A dialog procedure's return value only says that the message was handled; the sheet reads
    // the actual answer from DWLP_MSGRESULT.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
    return true;
}

void CreateAllSetupPages(HWND page) {
    HWND sheet = page ? GetParent(page) : nullptr;
    if (!sheet) return;
    // Every page's window must exist for the sheet's OK to reach it, also
    // where the property sheet makes a page only when it is first shown.
    const int count = static_cast<int>(sizeof g_pages / sizeof g_pages[0]) - 1;
    // Counts down so that the printer page, index 0, is selected last and ends up in front. With
    // four pages the order is 3, 2, 1, 0.
    for (int i = count - 1; i > 0; --i) PropSheet_SetCurSel(sheet, nullptr, i);
    PropSheet_SetCurSel(sheet, nullptr, 0);
}

void UpdateSetupSheetCaption(HWND page) {
    HWND sheet = page ? GetParent(page) : nullptr;
    if (!sheet) return;
    std::string caption = SheetCaption(g_state.sheetMode);
    HWND list = GetDlgItem(page, IDC_PRINTER_LIST);
    // The list is looked up on the given page. Without a list or a selection the caption goes
    // without the part in brackets.
    const int at = list ? static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
    if (at != LB_ERR) {
        const int length = static_cast<int>(SendMessageA(list, LB_GETTEXTLEN, at, 0));
        // One character more than the length leaves room for the terminator that LB_GETTEXT
        // writes; the resize below removes it again.
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(std::strlen(text.c_str()));
        caption += " (" + EntryHead(text) + ")";
    }
    SetWindowTextA(sheet, caption.c_str());
}

std::string SheetCaption(int mode) {
    const int number = mode == kSheetModeModify ? kTextModifyLabel : kTextNewLabel;
    char text[200] = {};
    // When the language file has no text, the English wording below is used; any mode other than
    // modify counts as a new label.
    if (tg::LoadLangString(number, text, sizeof text) > 0 && text[0]) return text;
    return mode == kSheetModeModify ? "Modify label" : "New label";
}

void StartPortConfiguration(HWND page) {
    const PortConfigurationStart start = PortConfigurationCommand(tg::Program().programDir, tg::ProgramConfigPath());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes the command line through a non-const pointer, so it gets a writable
    // copy.
    std::string line = start.commandLine;
    if (CreateProcessA(start.application.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                       tg::Program().programDir, &startup, &process)) {
        // The wait makes sure the other program has ended before its configuration file is read
        // below.
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The printer table as the program left it; a file it left unreadable
    // keeps the table read before.
    tg::ConfigRecord fresh = tg::Program().config;
    if (tg::ReadConfigFile(tg::ProgramConfigPath(), fresh) == tg::kConfigOk) tg::Program().config = fresh;
    // The order follows the data: list from the new table, then the entry to the driver, then the
    // selection applied to the sheet.
    FillPrinterList(page);
    ApplyPrinterEntry();
    if (page) SetFocus(page);
    PrinterSelection(page);
}

INT_PTR RunSetupPropertySheet(HWND owner, int mode) {
    SetupSheetState& st = g_state;
    tg::LabelDoc& doc = tg::Doc();
    // From here on the pages change these copies; the model stays as it was until the commit at
    // the end.
    doc.setup = tg::Model().settings;
    st.setupLinks = tg::Model().links;
    st.accepted = false;
    std::vector<PROPSHEETPAGEA> pages;
    // The entry with a null template ends the loop, so a new page must be placed before it.
    for (SetupPage* p = g_pages; p->templateName; ++p) {
        char title[kPageTitleChars + 1] = {};
        // A missing text leaves the title already in the table. The page description points to
        // that title, which stays valid because the table is static.
        if (tg::LoadLangString(p->titleText, title, sizeof title) > 0 && title[0])
            std::snprintf(p->title, sizeof p->title, "%s", title);
        PROPSHEETPAGEA page{};
        page.dwSize = sizeof page;
        // Every page is made with the sheet, so each one's start-up runs first.
        page.dwFlags = PSP_USETITLE | PSP_PREMATURE;
        page.hInstance = tg::Program().instance;
        page.pszTemplate = p->templateName;
        page.pfnDlgProc = p->procedure;
        page.pszTitle = p->title;
        pages.push_back(page);
    }
    if (pages.empty()) {
        MessageBoxA(owner, "No Pages", "Property Pages", MB_OK);
        return 0;
    }
    // Kept in a named variable because the header holds a pointer to its text until PropertySheetA
    // returns.
    const std::string caption = SheetCaption(mode);
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    if (tg::Program().icon) {
        header.dwFlags |= PSH_USEHICON;
        header.hIcon = tg::Program().icon;
    }
    header.hwndParent = owner;
    header.hInstance = tg::Program().instance;
    header.pszCaption = caption.c_str();
    header.nPages = static_cast<UINT>(pages.size());
    header.ppsp = pages.data();
    st.sheetMode = mode;
    doc.setupOpen = true;
    // Modal: it returns when the sheet has closed, so the lines below see the final accepted mark.
    PropertySheetA(&header);
    doc.setupOpen = false;
    // The sheet closed another way than OK or Cancel still gives the
    // visualiser back.
    UnloadMetrola();
    // The windows are gone with the sheet. Clearing the handles makes later calls treat the pages
    // as absent.
    for (HWND& w : st.pages) w = nullptr;
    // OK is the sheet ending after its pages took their values.
    if (st.accepted) {
        tg::Model().settings = doc.setup;
        tg::Model().links = st.setupLinks;
        return 1;
    }
    // Puts the working copies back to the model's values, undoing what the pages collected before
    // the sheet was cancelled.
    doc.setup = tg::Model().settings;
    st.setupLinks = tg::Model().links;
    return 0;
}

}  // namespace tgprint
