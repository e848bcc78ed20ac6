// "Extra Info", the set-up sheet's fourth page: the rows only some drivers
// have (extra data file, start and cut positions, offsets, printhead
// pressure, skip speed, double cut, skip label, tube sizes), the label's
// password flag, the driver's own information dialog, and DATABASEINFO,
// the dialog of the label's four database server links.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "setup_internal.h"
#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_dialog_colors.h"
#include "tg_lang.h"
#include "tg_units.h"

namespace tgprint {

namespace {

const tg::DialogTextPair kExtraTexts[] = {
    {IDC_EXTRA_FILE_CAPTION, kTextExtraFile},
    {IDC_DRIVER_INFO, kTextDriverInfo},
    {IDC_START_POSITION_CAPTION, kTextStartPosition},
    {IDC_CUT_POSITION_CAPTION, kTextCutPosition},
    {IDC_NEGATIVE_OFFSET_CAPTION, kTextNegativeOffset},
    {IDC_NEGATIVE_X_OFFSET_CAPTION, kTextNegativeXOffset},
    {IDC_HEAD_PRESSURE_CAPTION, kTextHeadPressure},
    {IDC_SKIP_SPEED_CAPTION, kTextSkipSpeed},
    {IDC_DOUBLE_CUT_CAPTION, kTextDoubleCut},
    {IDC_SKIP_LABEL, kTextSkipLabel},
    {IDC_TUBE_DIAMETER_CAPTION, kTextTubeDiameter},
    {IDC_TUBE_LENGTH_CAPTION, kTextTubeLength},
    {IDC_TUBE_POSITION_CAPTION, kTextTubePosition},
    {IDC_DATABASE_INFO, kTextDatabaseInfo},
    {IDC_PASSWORD_PROTECTED, kTextPasswordProtected},
    {0, 0},
};

const tg::DialogTextPair kServerTexts[] = {
    {0, kTextServerCaption},
    {IDC_SERVER_GROUP, kTextServerGroup},
    {IDC_SERVER_NAME_CAPTION, kTextServerName},
    {IDC_SERVER_TOPIC_CAPTION, kTextServerTopic},
    {IDC_SERVER_ROW_FIRST, kTextServerRowFirst},
    {IDC_SERVER_ROW_FIRST + 1, kTextServerRowFirst + 1},
    {IDC_SERVER_ROW_FIRST + 2, kTextServerRowFirst + 2},
    {IDC_SERVER_ROW_FIRST + 3, kTextServerRowFirst + 3},
    {IDOK, kTextOk},
    {IDCANCEL, kTextCancel},
    {0, 0},
};

constexpr int kExtraUnits = 5;
constexpr int kServerSlots = 4;
// Driver queries of this page that the contract leaves unnamed.
constexpr int kQueryNegativeOffset = 69;   // the first offset row holds the gap offset
constexpr int kQueryHeadPressure = 83;     // high byte: the pressure's highest value
constexpr int kQuerySkipSpeed = 111;       // the skip speed's highest value
constexpr int kQueryDoubleCut = DQ_SET_DOUBLE_CUT;  // asked with 0: low byte the highest count
constexpr int kQueryTubeLimits = 142;      // six millimetre bytes
constexpr int kNumberChars = 5;
constexpr int kByteChars = 3;

// What the page took from the driver at its last refresh.
struct ExtraLimits {
    SignedRange start, cut;
    bool startOn = false, cutOn = false;
    int pressureMax = 0, skipSpeedMax = 0, doubleCutMax = 0;
    TubeLimits tube;
};
ExtraLimits g_limits;

HWND Page() { return SheetState().pages[kExtraInfoPageIndex]; }
HWND Item(int id) { return Page() ? GetDlgItem(Page(), id) : nullptr; }
tg::StockPart& Stock() { return SheetState().setupLinks.stock; }
unsigned Caps2() { return static_cast<unsigned>(DriverQuerySetup(0, DQ_CAPABILITIES2)); }

void Enable(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (HWND w = Item(id)) EnableWindow(w, on);
}
void Show(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (HWND w = Item(id)) ShowWindow(w, on ? SW_SHOW : SW_HIDE);
}
void ShowInt(int id, int v, bool isSigned) {
    if (Page()) SetDlgItemInt(Page(), id, static_cast<UINT>(v), isSigned ? TRUE : FALSE);
}
bool FieldInt(int id, int* out) {
    BOOL ok = FALSE;
    *out = Page() ? static_cast<int>(GetDlgItemInt(Page(), id, &ok, TRUE)) : 0;
    if (!ok) *out = 0;
    return ok != FALSE;
}
int FieldLength(int id) {
    int v = 0;
    if (!Page() || !tg::GetDlgItemLengthConv(Page(), id, &v)) return 0;
    return v;
}
std::int16_t Short(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

int Converted(int value, int minimum, int maximum, int code) {
    tg::SpinLimitBlock block{value, minimum, maximum};
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(&block), code);
    return block.value;
}

std::string LangText(int number, const char* fallback) {
    char text[200] = {};
    if (tg::LoadLangString(number, text, sizeof text) > 0 && text[0]) return text;
    return fallback;
}

void ShowOffsets(unsigned caps2) {
    const tg::StockPart& stock = Stock();
    const bool both = (caps2 & DC2_GAP_QUERY) != 0;
    if (both) {
        SetDlgItemTextA(Page(), IDC_NEGATIVE_OFFSET_CAPTION, LangText(kTextStartPrintPosition, "Start print position").c_str());
        SetDlgItemTextA(Page(), IDC_NEGATIVE_X_OFFSET_CAPTION, LangText(kTextTotalLabelLength, "Total label length").c_str());
        tg::SetDlgItemLengthConv(Page(), IDC_NEGATIVE_OFFSET, stock.offset138);
        tg::SetDlgItemLengthConv(Page(), IDC_NEGATIVE_X_OFFSET, stock.offset136);
    }
    const bool first = both || DriverQuerySetup(0, kQueryNegativeOffset) != 0;
    const bool second = both || (caps2 & DC2_GAP_ROW) != 0;
    if (!both && first) tg::SetDlgItemLengthConv(Page(), IDC_NEGATIVE_OFFSET, stock.offset136);
    if (!both && second) tg::SetDlgItemLengthConv(Page(), IDC_NEGATIVE_X_OFFSET, stock.offset138);
    Enable({IDC_NEGATIVE_OFFSET_CAPTION, IDC_NEGATIVE_OFFSET, IDC_NEGATIVE_OFFSET_ARROWS, IDC_UNIT_FIRST}, first);
    Enable({IDC_NEGATIVE_X_OFFSET_CAPTION, IDC_NEGATIVE_X_OFFSET, IDC_NEGATIVE_X_OFFSET_ARROWS, IDC_UNIT_SECOND}, second);
}

// A signed position row: its range from the driver, the value limited to it.
void ShowPosition(int rangeCode, int field, std::initializer_list<int> row, std::int16_t& value, SignedRange& range,
                  bool& on) {
    const int answer = DriverQuerySetup(0, rangeCode);
    on = answer != 0;
    if (on) {
        range = DriverSignedRange(answer);
        value = Short(ClampToRange(value, range));
        ShowInt(field, value, true);
    }
    Enable(row, on);
}

void ShowTubes() {
    std::uint8_t record[6] = {};
    const bool tubes = DriverQuerySetup(reinterpret_cast<tg::PtrWord>(record), kQueryTubeLimits) != 0;
    g_limits.tube = tubes ? TubeLimitsFromRecord(record) : TubeLimits{};
    if (tubes) {
        const tg::StockPart& s = Stock();
        const TubeLimits& t = g_limits.tube;
        tg::SetDlgItemLengthConv(Page(), IDC_TUBE_DIAMETER, ClampUnsigned16(s.tubeDiameter * 10, t.diameterMin, t.diameterMax));
        tg::SetDlgItemLengthConv(Page(), IDC_TUBE_LENGTH, ClampUnsigned16(s.tubeLength * 10, t.lengthMin, t.lengthMax));
        tg::SetDlgItemLengthConv(Page(), IDC_TUBE_POSITION,
                                 ClampUnsigned16(s.tubePosition * 10, t.positionMin, t.positionMax));
    }
    Show({IDC_TUBE_DIAMETER_CAPTION, IDC_TUBE_DIAMETER, IDC_TUBE_DIAMETER_ARROWS, IDC_SETUP_UNIT_3,
          IDC_TUBE_LENGTH_CAPTION, IDC_TUBE_LENGTH, IDC_TUBE_LENGTH_ARROWS, IDC_SETUP_UNIT_4,
          IDC_TUBE_POSITION_CAPTION, IDC_TUBE_POSITION, IDC_TUBE_POSITION_ARROWS, IDC_SETUP_UNIT_5},
         tubes);
}

// An integer arrow: value by one within minimum..maximum.
void StepInt(HWND page, int id, bool up, int minimum, int maximum) {
    int v = 0;
    FieldInt(id, &v);
    v = std::clamp(v + (up ? 1 : -1), minimum, std::max(minimum, maximum));
    SetDlgItemInt(page, id, static_cast<UINT>(v), TRUE);
}

bool OnArrows(HWND page, const NMUPDOWN* ud) {
    using Step = SetupSheetShell::FieldStep;
    const bool up = ud->iDelta < 0;
    SetupSheetShell& shell = SheetShell();
    const TubeLimits& t = g_limits.tube;
    switch (ud->hdr.idFrom) {
    case IDC_NEGATIVE_OFFSET_ARROWS:
        shell.StepField(page, Step::Units10, IDC_NEGATIVE_OFFSET, up, SHRT_MIN, 0);
        return true;
    case IDC_NEGATIVE_X_OFFSET_ARROWS:
        shell.StepField(page, Step::Units10, IDC_NEGATIVE_X_OFFSET, up, SHRT_MIN, 0);
        return true;
    case IDC_HEAD_PRESSURE_ARROWS:
        StepInt(page, IDC_HEAD_PRESSURE, up, 0, g_limits.pressureMax);
        return true;
    case IDC_SKIP_SPEED_ARROWS:
        shell.StepField(page, Step::Speed, IDC_SKIP_SPEED, up, SheetState().speedMin, g_limits.skipSpeedMax);
        return true;
    case IDC_DOUBLE_CUT_ARROWS:
        StepInt(page, IDC_DOUBLE_CUT, up, 0, g_limits.doubleCutMax);
        return true;
    case IDC_TUBE_DIAMETER_ARROWS:
        shell.StepField(page, Step::Units10, IDC_TUBE_DIAMETER, up, t.diameterMin, t.diameterMax);
        return true;
    case IDC_TUBE_LENGTH_ARROWS:
        shell.StepField(page, Step::Units10, IDC_TUBE_LENGTH, up, t.lengthMin, t.lengthMax);
        return true;
    case IDC_TUBE_POSITION_ARROWS:
        shell.StepField(page, Step::Units10, IDC_TUBE_POSITION, up, t.positionMin, t.positionMax);
        return true;
    case IDC_START_POSITION_ARROWS:
        // The two positions move together, each within its own range.
        if (g_limits.startOn) StepInt(page, IDC_START_POSITION, up, g_limits.start.lowest, g_limits.start.highest);
        if (g_limits.cutOn) StepInt(page, IDC_CUT_POSITION, up, g_limits.cut.lowest, g_limits.cut.highest);
        return true;
    case IDC_CUT_POSITION_ARROWS:
        if (g_limits.cutOn) StepInt(page, IDC_CUT_POSITION, up, g_limits.cut.lowest, g_limits.cut.highest);
        return true;
    }
    return false;
}

void OnCommand(HWND page, int id, int code) {
    if (code != BN_CLICKED) return;
    tg::LabelSettings& s = WorkingSettings();
    switch (id) {
    case IDC_DRIVER_INFO: {
        tg::ConfigRecord& config = tg::Program().config;
        const int slot = tg::App().print.currentSlot % tg::kConfigSlots;
        config.device[slot][tg::kSlotTextSize - 1] = '\0';
        DriverQuerySetup(reinterpret_cast<tg::PtrWord>(config.device[slot]), DQ_DRIVER_INFO_DIALOG);
        break;
    }
    case IDC_PASSWORD_PROTECTED:
        if (Button_GetCheck(GetDlgItem(page, id)) == BST_CHECKED) s.flags |= tg::kLabelPassword;
        else s.flags &= static_cast<std::uint8_t>(~tg::kLabelPassword);
        break;
    case IDC_DATABASE_INFO:
        tg::DialogBoxNested(tg::Program().instance, "DATABASEINFO", page, DatabaseInfoDlgProc, 0);
        break;
    }
}

void OnInit(HWND page) {
    SheetState().pages[kExtraInfoPageIndex] = page;
    tg::LocaliseDialog(page, kExtraTexts);
    tg::SetDlgUnitLabels(page, kExtraUnits);
    SendDlgItemMessageA(page, IDC_EXTRA_FILE, EM_LIMITTEXT, kExtraFileChars, 0);
    // Each field holds what its byte or word can: nothing typed is cut.
    for (int id : {IDC_HEAD_PRESSURE, IDC_DOUBLE_CUT}) SendDlgItemMessageA(page, id, EM_LIMITTEXT, kByteChars, 0);
    for (int id : {IDC_SKIP_SPEED, IDC_START_POSITION, IDC_CUT_POSITION})
        SendDlgItemMessageA(page, id, EM_LIMITTEXT, kNumberChars, 0);
}

// The DATABASEINFO dialog's slots: service and topic edits.
void ShowServerLinks(HWND dialog) {
    const tg::LinkBlock& links = SheetState().setupLinks;
    for (int i = 0; i < kServerSlots; ++i) {
        const tg::ServerLinkSlot& slot = links.links[i];
        const int ids[2] = {IDC_SERVER_SERVICE_FIRST + i, IDC_SERVER_TOPIC_FIRST + i};
        const std::string texts[2] = {std::string(slot.service, strnlen(slot.service, sizeof slot.service))
                                          .substr(0, kServerNameChars),
                                      std::string(slot.topic, strnlen(slot.topic, sizeof slot.topic))
                                          .substr(0, kServerNameChars)};
        for (int k = 0; k < 2; ++k) {
            SendDlgItemMessageA(dialog, ids[k], EM_LIMITTEXT, kServerNameChars, 0);
            SetDlgItemTextA(dialog, ids[k], texts[k].c_str());
        }
    }
}

void TakeServerLinks(HWND dialog) {
    tg::LinkBlock& links = SheetState().setupLinks;
    for (int i = 0; i < kServerSlots; ++i) {
        tg::ServerLinkSlot& slot = links.links[i];
        char service[kServerNameChars + 1] = {}, topic[kServerNameChars + 1] = {};
        GetDlgItemTextA(dialog, IDC_SERVER_SERVICE_FIRST + i, service, sizeof service);
        GetDlgItemTextA(dialog, IDC_SERVER_TOPIC_FIRST + i, topic, sizeof topic);
        std::memset(&slot, 0, sizeof slot);
        std::memcpy(slot.service, service, std::strlen(service));
        std::memcpy(slot.topic, topic, std::strlen(topic));
    }
    SheetState().linksEdited = true;
}

// A refused value: the beep, and the page in front with that field focused.
bool RefuseField(HWND page, int id) {
    MessageBeep(0);
    if (HWND sheet = GetParent(page)) PropSheet_SetCurSel(sheet, nullptr, kExtraInfoPageIndex);
    SetFocus(GetDlgItem(page, id));
    return false;
}

}  // namespace

SignedRange DriverSignedRange(int answer) {
    SignedRange r;
    r.lowest = static_cast<std::int8_t>(answer & 0xFF);
    r.highest = static_cast<std::int8_t>((answer >> 8) & 0xFF);
    return r;
}

int ClampToRange(int value, const SignedRange& r) {
    if (value < r.lowest) return r.lowest;
    if (value > r.highest) return r.highest;
    return value;
}

TubeLimits TubeLimitsFromRecord(const std::uint8_t record[6]) {
    TubeLimits t;
    t.diameterMin = record[0] * 10;
    t.diameterMax = record[1] * 10;
    t.lengthMin = record[2] * 10;
    t.lengthMax = record[3] * 10;
    t.positionMin = record[4] * 10;
    t.positionMax = record[5] * 10;
    return t;
}

int ClampUnsigned16(int value, int minimum, int maximum) {
    const auto v = static_cast<std::uint16_t>(value);
    if (v < static_cast<std::uint16_t>(minimum)) return minimum;
    if (v > static_cast<std::uint16_t>(maximum)) return maximum;
    return v;
}

void UpdateExtraInfoPage() {
    HWND page = Page();
    if (!page) return;
    tg::StockPart& stock = Stock();
    const unsigned caps2 = Caps2();
    Show({IDC_EXTRA_FILE_CAPTION, IDC_EXTRA_FILE}, (caps2 & DC2_HIDE_EXTRA_FILE) == 0);
    const std::string file(stock.extraFile, strnlen(stock.extraFile, sizeof stock.extraFile));
    SetDlgItemTextA(page, IDC_EXTRA_FILE, file.substr(0, kExtraFileChars).c_str());
    Enable({IDC_DRIVER_INFO}, true);
    ShowOffsets(caps2);
    ShowPosition(DQ_START_POSITION_RANGE, IDC_START_POSITION,
                 {IDC_START_POSITION_CAPTION, IDC_START_POSITION, IDC_START_POSITION_ARROWS}, stock.offset138,
                 g_limits.start, g_limits.startOn);
    ShowPosition(DQ_CUT_POSITION_RANGE, IDC_CUT_POSITION,
                 {IDC_CUT_POSITION_CAPTION, IDC_CUT_POSITION, IDC_CUT_POSITION_ARROWS}, stock.offset136, g_limits.cut,
                 g_limits.cutOn);
    const bool skip = (caps2 & DC2_SKIP_LABEL) != 0;
    if (skip) Button_SetCheck(Item(IDC_SKIP_LABEL), stock.setting140 == 0 ? BST_CHECKED : BST_UNCHECKED);
    Enable({IDC_SKIP_LABEL}, skip);
    g_limits.pressureMax = (DriverQuerySetup(0, kQueryHeadPressure) >> 8) & 0xFF;
    if (g_limits.pressureMax) ShowInt(IDC_HEAD_PRESSURE, stock.setting140, false);
    Enable({IDC_HEAD_PRESSURE_CAPTION, IDC_HEAD_PRESSURE, IDC_HEAD_PRESSURE_ARROWS}, g_limits.pressureMax != 0);
    g_limits.skipSpeedMax = DriverQuerySetup(0, kQuerySkipSpeed);
    if (g_limits.skipSpeedMax)
        ShowInt(IDC_SKIP_SPEED,
                Converted(stock.setting145, SheetState().speedMin, g_limits.skipSpeedMax, DQ_SPEED_CHECK), false);
    Enable({IDC_SKIP_SPEED_CAPTION, IDC_SKIP_SPEED, IDC_SKIP_SPEED_ARROWS}, g_limits.skipSpeedMax != 0);
    g_limits.doubleCutMax = DriverQuerySetup(0, kQueryDoubleCut) & 0xFF;
    if (g_limits.doubleCutMax) ShowInt(IDC_DOUBLE_CUT, stock.doubleCut, false);
    Enable({IDC_DOUBLE_CUT_CAPTION, IDC_DOUBLE_CUT, IDC_DOUBLE_CUT_ARROWS}, g_limits.doubleCutMax != 0);
    ShowTubes();
    Button_SetCheck(Item(IDC_PASSWORD_PROTECTED),
                    (WorkingSettings().flags & tg::kLabelPassword) ? BST_CHECKED : BST_UNCHECKED);
}

bool CollectExtraInfoPage() {
    HWND page = Page();
    SetupSheetState& st = SheetState();
    if (!page) {
        st.extraInfoApplied = true;
        return true;
    }
    // Taken into a copy: a refused value leaves the working copy as it was.
    tg::StockPart s = Stock();
    const unsigned caps2 = Caps2();
    int v = 0;
    s.doubleCut = 0;
    if (g_limits.doubleCutMax) {
        FieldInt(IDC_DOUBLE_CUT, &v);
        if (v < 0 || v > 0xFF) return RefuseField(page, IDC_DOUBLE_CUT);
        s.doubleCut = static_cast<std::uint8_t>(v);
    }
    s.setting145 = 0;
    if (g_limits.skipSpeedMax) {
        FieldInt(IDC_SKIP_SPEED, &v);
        s.setting145 = Short(Converted(v, st.speedMin, g_limits.skipSpeedMax, DQ_SPEED_LIMITS));
    }
    if (caps2 & DC2_GAP_QUERY) {
        s.offset138 = Short(FieldLength(IDC_NEGATIVE_OFFSET));
        s.offset136 = Short(FieldLength(IDC_NEGATIVE_X_OFFSET));
    } else {
        s.offset136 = 0;
        if (DriverQuerySetup(0, kQueryNegativeOffset)) {
            s.offset136 = Short(FieldLength(IDC_NEGATIVE_OFFSET));
            s.offset138 = Short(FieldLength(IDC_NEGATIVE_X_OFFSET));
        }
    }
    if (DriverQuerySetup(0, DQ_START_POSITION_RANGE) && FieldInt(IDC_START_POSITION, &v)) s.offset138 = Short(v);
    if (DriverQuerySetup(0, DQ_CUT_POSITION_RANGE) && FieldInt(IDC_CUT_POSITION, &v)) s.offset136 = Short(v);
    if (caps2 & DC2_SKIP_LABEL)
        s.setting140 = Button_GetCheck(Item(IDC_SKIP_LABEL)) == BST_CHECKED ? 0 : 1;
    char file[kExtraFileChars + 1] = {};
    GetDlgItemTextA(page, IDC_EXTRA_FILE, file, sizeof file);
    std::memset(s.extraFile, 0, sizeof s.extraFile);
    std::memcpy(s.extraFile, file, std::strlen(file));
    if (DriverQuerySetup(0, kQueryHeadPressure)) {
        // A pressure that is no number keeps the sheet open on its field.
        if (!FieldInt(IDC_HEAD_PRESSURE, &v) || v < 0 || v > 0xFF) return RefuseField(page, IDC_HEAD_PRESSURE);
        s.setting140 = static_cast<std::uint8_t>(v);
    }
    if (g_limits.tube.diameterMax) {
        s.tubeDiameter = static_cast<std::uint8_t>(std::clamp(FieldLength(IDC_TUBE_DIAMETER) / 10, 0, 0xFF));
        s.tubeLength = static_cast<std::uint8_t>(std::clamp(FieldLength(IDC_TUBE_LENGTH) / 10, 0, 0xFF));
        s.tubePosition = static_cast<std::uint8_t>(std::clamp(FieldLength(IDC_TUBE_POSITION) / 10, 0, 0xFF));
    }
    Stock() = s;
    st.extraInfoApplied = true;
    return true;
}

INT_PTR CALLBACK ExtraInfoPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (SheetShell().SecondDialogColor(page, msg, wp, lp, &colour)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(page);
        return TRUE;
    case WM_NOTIFY: {
        auto hdr = reinterpret_cast<const NMHDR*>(lp);
        if (!hdr) return FALSE;
        if (hdr->code == UDN_DELTAPOS && OnArrows(page, reinterpret_cast<const NMUPDOWN*>(lp))) {
            SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        if (hdr->code == PSN_SETACTIVE) {
            UpdateExtraInfoPage();
            SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        OnCommand(page, LOWORD(wp), HIWORD(wp));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK DatabaseInfoDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (SheetShell().SecondDialogColor(dialog, msg, wp, lp, &colour)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        tg::LocaliseDialog(dialog, kServerTexts);
        ShowServerLinks(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            TakeServerLinks(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace tgprint
