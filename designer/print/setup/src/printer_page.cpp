// "Printer Select", the set-up sheet's first page: the list of configured
// printers, the choice that binds a printer's driver, the alias display and
// the "Setup..." button that runs the port configuration program.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "setup_internal.h"
#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_units.h"

namespace tgprint {

namespace {

const tg::DialogTextPair kPrinterPageTexts[] = {
    {IDC_TARGET_PRINTER, kTextTargetPrinter},
    {IDC_PARAMETERS_CAPTION, kTextParameters},
    {IDC_SETUP_PORTS, kTextPortSetup},
    {IDC_LABEL_STOCKS, kTextLabelStocks},
    {IDC_PRINTER_ALIAS, kTextAlias},
    {0, 0},
};

// Tab stops of the list, in dialog units: port, then parameters.
const int kListTabStops[] = {80, 220};

HWND List(HWND page) { return page ? GetDlgItem(page, IDC_PRINTER_LIST) : nullptr; }

void ShowParametersCaption(HWND page) {
    if (HWND caption = GetDlgItem(page, IDC_PARAMETERS_CAPTION))
        ShowWindow(caption, SheetShell().AliasView() ? SW_HIDE : SW_SHOW);
}

void SelectPosition(HWND page, int position) {
    if (HWND list = List(page)) ListBox_SetCurSel(list, position);
}

int CurrentPosition(HWND page) {
    HWND list = List(page);
    return list ? ListBox_GetCurSel(list) : LB_ERR;
}

// The working copy's defaults that follow a new printer: sensor, media type
// and print mode.
void TakePrinterDefaults() {
    tg::LinkBlock& links = SheetState().setupLinks;
    const bool continuous = (WorkingSettings().flags & kLabelContinuous) != 0;
    links.stock.mediaTracking = static_cast<std::uint8_t>(continuous ? 0 : DriverQuerySetup(0, DQ_DEFAULT_SENSOR));
    links.stock.mediaType = static_cast<std::uint8_t>(DriverQuerySetup(0, kQueryDefaultMediaType));
    links.stock.printMode = static_cast<std::uint8_t>(DriverQuerySetup(0, DQ_DEFAULT_PRINT_MODE));
}

void FollowDriverDateFlag() {
    tg::LabelSettings& s = WorkingSettings();
    if (static_cast<unsigned>(DriverQuerySetup(0, DQ_CAPABILITIES2)) & DC2_DATE_FLAG) s.flags |= kLabelIgnoreDates;
    else s.flags &= static_cast<std::uint8_t>(~kLabelIgnoreDates);
}

// Only Cancel's question reaches the page in front; OK and Cancel
// themselves are the properties page's.
bool OnNotify(HWND page, const NMHDR* hdr) {
    return hdr->code == PSN_QUERYCANCEL && HandleSheetNotify(page, hdr);
}

void OnAlias(HWND page) {
    SheetShell().ToggleAliasView();
    FillPrinterList(page);
    ShowParametersCaption(page);
    InvalidateRect(GetDlgItem(page, IDC_PRINTER_ALIAS), nullptr, TRUE);
}

void OnCommand(HWND page, int id, int code) {
    switch (id) {
    case CMD_PRINTER_PAGE_START:
        CreateAllSetupPages(page);
        PrinterSelection(page);
        PrinterSelectionChanged(page);
        break;
    case IDC_PRINTER_LIST:
        if (code == LBN_SELCHANGE) PrinterSelection(page);
        break;
    case IDC_SETUP_PORTS:
        if (code == BN_CLICKED) StartPortConfiguration(page);
        break;
    case IDC_PRINTER_ALIAS:
        if (code == BN_CLICKED) OnAlias(page);
        break;
    case IDC_LABEL_STOCKS:
        if (code == BN_CLICKED) OpenLabelStocks(page);
        break;
    }
}

}  // namespace

void FillPrinterList(HWND page) {
    SetupSheetState& st = SheetState();
    const tg::ConfigRecord& config = tg::Program().config;
    const bool alias = SheetShell().AliasView();
    const tg::LabelSettings& s = WorkingSettings();
    std::string search = WorkingDriverName();
    if (search.empty()) {
        char bound[100] = {};
        DriverQuerySetup(reinterpret_cast<tg::PtrWord>(bound), DQ_DRIVER_NAME);
        bound[sizeof bound - 1] = '\0';
        search = bound;
    }
    const int stored = s.printerIndex % tg::kConfigSlots;
    if (alias) {
        const std::string name = tg::GetPrinterSlot(config, stored).alias;
        if (!name.empty()) search = name;
    }
    const std::vector<PrinterListEntry> entries = BuildPrinterList(config, alias);
    st.listSlots.clear();
    HWND list = List(page);
    if (list) {
        ListBox_ResetContent(list);
        SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kListTabStops));
    }
    for (const PrinterListEntry& e : entries) {
        st.listSlots.push_back(e.slot);
        if (list) ListBox_AddString(list, e.text.c_str());
    }
    int at = FindPrinterEntry(entries, search, stored);
    if (at < 0) {
        char prefixed[MAX_PATH] = {};
        std::string name = search;
        AddDriverPrefix(prefixed, sizeof prefixed, &name[0]);
        at = FindPrinterEntry(entries, prefixed, stored);
    }
    if (at < 0 && !entries.empty()) at = 0;
    SelectPosition(page, at);
    st.lastPrinterListIndex = at;
}

int ReadPrinterChoice(HWND page) {
    SetupSheetState& st = SheetState();
    const int at = CurrentPosition(page);
    if (at == LB_ERR || at < 0 || at >= static_cast<int>(st.listSlots.size())) return 0;
    const int slot = st.listSlots[static_cast<std::size_t>(at)];
    // The slot's own driver name: in alias view the entry holds the alias.
    const std::string name = tg::GetPrinterSlot(tg::Program().config, slot).driverName;
    tg::LabelSettings& s = WorkingSettings();
    // KORMIN and LKORMIN name the same driver file.
    st.sameDriverChosen = tg::DriverModuleName(name) == tg::DriverModuleName(WorkingDriverName());
    std::memset(s.driverName, 0, sizeof s.driverName);
    std::memcpy(s.driverName, name.data(), std::min(name.size(), sizeof s.driverName - 1));
    s.printerIndex = static_cast<std::uint8_t>(slot);
    tg::PrintOptions& print = tg::App().print;
    if (print.currentSlot == slot) return 0;
    print.currentSlot = static_cast<std::uint16_t>(slot);
    return 1;
}

void PrinterSelection(HWND page) {
    SetupSheetState& st = SheetState();
    if (st.printerPageBusy) return;
    // A driver that fails to load puts the previous entry back, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DriverQuerySetup(reinterpret_cast<tg::PtrWord>(page), DQ_PRINTER_PAGE_CHANGING);
        st.printerPageBusy = true;
        ClearLoadFailed();
        const bool newSlot = ReadPrinterChoice(page) != 0;
        const bool bound = newSlot && SelectLabelPrinter(page) != 0;
        if (bound) {
            ApplyPrinterEntry();
            if (!st.sameDriverChosen) {
                tg::LabelSettings& s = WorkingSettings();
                s.across = 1;
                s.down = 1;
                FollowDriverDateFlag();
            }
        }
        UpdateSetupSheetCaption(page);
        const int previous = st.lastPrinterListIndex;
        if (Binding().loadFailed && previous >= 0 && previous != CurrentPosition(page) && attempt == 0) {
            SelectPosition(page, previous);
            st.printerPageBusy = false;
            continue;
        }
        st.lastPrinterListIndex = CurrentPosition(page);
        if (!bound) ApplyPrinterEntry();
        ShowSizeFields();
        RecomputeFromPrinter(page);
        TakePrinterDefaults();
        ApplyPrinterToProperties(false);
        UpdateExtraInfoPage();
        DriverQuerySetup(reinterpret_cast<tg::PtrWord>(page), DQ_PRINTER_PAGE_APPLIED);
        if (WorkingSettings().width) SetLeftOriginFromDriver(page, WorkingSettings().across, WorkingSettings().width);
        break;
    }
    st.printerPageBusy = false;
    ShowMaxSizes(page);
}

void ApplyNewPrinter(HWND page) {
    SetupSheetState& st = SheetState();
    tg::LabelSettings& s = WorkingSettings();
    const bool newLabel = tg::App().newLabel != 0;
    if (newLabel) {
        std::memset(&st.setupLinks, 0, sizeof st.setupLinks);
        if (static_cast<unsigned>(DriverQuerySetup(0, DQ_CAPABILITIES2)) & DC2_DATE_FLAG) s.flags |= kLabelIgnoreDates;
    }
    if (!s.across) s.across = 1;
    if (!s.down) s.down = 1;
    if (s.width) {
        s.width = static_cast<std::uint16_t>(tg::PageLengthFromCombined(s.width));
        s.flags &= static_cast<std::uint8_t>(~tg::kLabelWidthCombined);
    }
    // A layout the printer cannot hold is kept only when the operator says so.
    if (s.width && s.height && !KeepMisfitLayout(GetParent(page), FitCheck())) {
        s.across = 1;
        s.down = 1;
    }
    ShowSizeFields();
    if (!s.width || !s.height) {
        if (ReadPrinterChoice(page)) SelectLabelPrinter(page);
        RecomputeFromPrinter(page);
    }
    ApplyPrinterToProperties(newLabel);
    UpdateExtraInfoPage();
    FillPrinterList(page);
    if (HWND size = SheetState().pages[kSizePageIndex])
        if (HWND width = GetDlgItem(size, IDC_WIDTH)) SetFocus(width);
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(page), DQ_PRINTER_PAGE_APPLIED);
    ShowParametersCaption(page);
}

void PrinterSelectionChanged(HWND page) {
    SetupSheetState& st = SheetState();
    st.applyingPrinter = true;
    ApplyNewPrinter(page);
    st.applyingPrinter = false;
    UpdateSetupSheetCaption(page);
    if (st.sheetMode == kSheetModeModify) ShowSizePage();
    ShowMaxSizes(page);
}

INT_PTR CALLBACK PrinterSelectPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (SheetShell().DialogColor(page, msg, wp, lp, &colour)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        SheetState().pages[0] = page;
        tg::LocaliseDialog(page, kPrinterPageTexts);
        FillPrinterList(page);
        PostMessageA(page, WM_COMMAND, CMD_PRINTER_PAGE_START, 0);
        return TRUE;
    case WM_DRAWITEM: {
        auto item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (!item || item->CtlID != IDC_PRINTER_ALIAS) return FALSE;
        SheetShell().DrawAliasButton(page, item);
        return TRUE;
    }
    case WM_NOTIFY:
        return lp && OnNotify(page, reinterpret_cast<const NMHDR*>(lp)) ? TRUE : FALSE;
    case WM_COMMAND:
        OnCommand(page, LOWORD(wp), HIWORD(wp));
        return TRUE;
    }
    return FALSE;
}

}  // namespace tgprint
