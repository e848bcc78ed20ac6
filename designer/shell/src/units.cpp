// Label units (0.1 mm) against display units (0.1 mm or 1/100 inch), length
// texts, and the printer slot of the open label.
#include "tg_units.h"

#include <cstdio>
#include <cstring>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_driver_contract.h"
#include "tg_pump.h"
#include "tg_seam.h"
#include "tg_settings.h"
#include "tg_utils.h"

namespace tg {
namespace {

bool g_unsignedMode = false;
bool g_captureHeld = false;
LabelPrinterSource* g_labelSource = nullptr;
int g_enumCursor3 = 0, g_enumCursor4 = 0;
Seam<PrintServices> g_print{"UnitsPrintServices"};

PrintServices& Print() { return g_print.Get(); }

int Decimals(std::uint32_t unit) {
    if (unit == kUnitMillimetre) return 1;
    if (unit == kUnitInch) return 2;
    return 0;
}

LabelPrinterInfo CurrentLabel() { return g_labelSource ? g_labelSource->CurrentLabel() : LabelPrinterInfo{}; }

// The slot's fixed-size fields, each read no further than its own size.
std::string SlotText(int slot, bool withAlias) {
    const PrinterSlot p = GetPrinterSlot(Program().config, slot);
    std::string s = "[" + p.device + "][" + p.driverName + "][" + p.params + "]";
    if (withAlias) s += "[" + p.alias + "]";
    return s;
}

int EnumSlots(int& cursor, char* out, int restart, bool withAlias) {
    if (restart) cursor = 0;
    if (cursor >= kConfigSlots) {
        out[0] = 0;
        return 0;
    }
    std::string s = SlotText(cursor++, withAlias);
    std::memcpy(out, s.c_str(), s.size() + 1);
    return 1;
}

// The slot the label would print to when none was chosen yet.
int PickSlot() {
    AppState& app = App();
    std::uint16_t keep = app.print.currentSlot;
    if (!app.print.explicitChoice) app.print.currentSlot = 0;
    SelectPrinterForLabel();
    int slot = app.print.currentSlot;
    app.print.currentSlot = keep;
    return slot;
}

}  // namespace

int UnitToTenthInch(int v) { return (v * 10 + 127) / 254; }
int UnitToHundredthInch(int v) { return (v * 100 + 127) / 254; }
int TenthInchToUnit(int v) { return (v * 254 + 5) / 10; }
int HundredthInchToUnit(int v) { return (v * 254 + 50) / 100; }

int UnitToDisplay(int v) { return App().unit == kUnitInch ? (UnitToHundredthInch(v) & 0xFFFF) : v; }
int DisplayToUnit(int v) { return App().unit == kUnitInch ? HundredthInchToUnit(v) : v; }

const char* GetUnitName() {
    const char* const* table = Program().messageTable;
    const char* name = nullptr;
    if (App().unit == kUnitMillimetre) name = table[68];
    if (App().unit == kUnitInch) name = table[69];
    return name ? name : "";
}

void SetDlgUnitLabels(HWND dlg, int n) {
    for (int i = 0; i < n; ++i) SetDlgItemTextA(dlg, 5000 + i, GetUnitName());
}

std::string FormatLengthIn(std::uint32_t unit, int v, bool unsignedMode) {
    std::string out;
    unsigned u = static_cast<unsigned>(v) & 0xFFFF;
    if (!unsignedMode && (u & 0x8000)) {
        out = "-";
        u = (0x10000 - u) & 0xFFFF;
    }
    char buf[32];
    if (unit == kUnitMillimetre) {
        std::snprintf(buf, sizeof buf, "%u.%1u", u / 10, u % 10);
        out += buf;
    } else if (unit == kUnitInch) {
        std::snprintf(buf, sizeof buf, "%u.%02u", u / 100, u % 100);
        out += buf;
    }
    return out;
}

bool ParseLengthIn(std::uint32_t unit, const char* text, int* out) {
    *out = 0;
    const int d = Decimals(unit);
    const char* p = SkipBlanks(text);
    if (!*p) return false;
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        p = SkipBlanks(p + 1);
        if (!*p) return false;
    }
    long long whole = 0, frac = 0;
    int digits = 0, fracDigits = 0;
    for (; IsDecimalDigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
        whole = whole * 10 + (*p - '0');
        if (whole > 0x7FFFFFFF) return false;
    }
    if (*p == '.') {
        for (++p; IsDecimalDigit(static_cast<unsigned char>(*p)); ++p, ++fracDigits) {
            if (fracDigits >= d) return false;
            frac = frac * 10 + (*p - '0');
        }
    }
    if (digits + fracDigits == 0) return false;
    p = SkipBlanks(p);
    if (*p) return false;
    for (int i = fracDigits; i < d; ++i) frac *= 10;
    long long scale = d == 2 ? 100 : d == 1 ? 10 : 1;
    long long v = (whole * scale + frac) * sign;
    if (v > 0x7FFFFFFF || v < -0x7FFFFFFFLL) return false;
    *out = static_cast<int>(v);
    return true;
}

void FormatLength(char* buffer, int v) {
    std::string s = FormatLengthIn(App().unit, v, g_unsignedMode);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
}

int ParseLength(const char* text, int* out) { return ParseLengthIn(App().unit, text, out) ? 1 : 0; }

void SetDlgItemLength(HWND dlg, int id, int v) {
    char buf[32];
    FormatLength(buf, v);
    SetDlgItemTextA(dlg, id, buf);
}

int GetDlgItemLength(HWND dlg, int id, int* out) {
    char buf[20] = {};
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return ParseLength(buf, out);
}

void SetDlgItemLengthConv(HWND dlg, int id, int v) { SetDlgItemLength(dlg, id, UnitToDisplay(v)); }

void SetDlgItemLengthUnsigned(HWND dlg, int id, int v) {
    g_unsignedMode = true;
    SetDlgItemLengthConv(dlg, id, v);
    g_unsignedMode = false;
}

int GetDlgItemLengthConv(HWND dlg, int id, int* out) {
    *out = 0;
    if (!GetDlgItemLength(dlg, id, out)) return 0;
    *out = DisplayToUnit(*out);
    return 1;
}

void SetLabelPrinterSource(LabelPrinterSource* source) { g_labelSource = source; }

std::string DriverModuleName(const std::string& name) {
    std::string up = name;
    if (!up.empty()) CharUpperBuffA(&up[0], static_cast<DWORD>(up.size()));
    return !up.empty() && up[0] == 'L' ? up : "L" + up;
}

int FindPrinterSlot(const ConfigRecord& config, const std::string& driverName, int storedSlot) {
    std::string up = driverName;
    if (!up.empty()) CharUpperBuffA(&up[0], static_cast<DWORD>(up.size()));
    const std::string module = DriverModuleName(driverName);
    auto matches = [&](int s) {
        if (!ConfigSlotInUse(config, s)) return false;
        std::string name(config.driver[s].name, strnlen(config.driver[s].name, sizeof config.driver[s].name));
        return name == up || name == module;
    };
    int from = storedSlot >= 0 && storedSlot < kConfigSlots ? storedSlot : kConfigSlots;
    for (int s = from; s < kConfigSlots; ++s)
        if (matches(s)) return s;
    for (int s = 0; s < kConfigSlots; ++s)
        if (matches(s)) return s;
    return -1;
}

void SelectPrinterForLabel() {
    AppState& app = App();
    if (app.print.explicitChoice || app.print.currentSlot != 0) return;
    LabelPrinterInfo label = CurrentLabel();
    if (!label.labelOpen) return;
    int slot = FindPrinterSlot(Program().config, label.driverName, label.storedSlot);
    if (slot > 0) app.print.currentSlot = static_cast<std::uint16_t>(slot);
}

void GetCurrentPrinterPort(char* out) {
    out[0] = 0;
    if (!CurrentLabel().labelOpen) return;
    std::snprintf(out, kSlotTextSize, "%s", GetPrinterSlot(Program().config, PickSlot()).device.c_str());
}

void GetCurrentPrinterDriver(char* out) {
    out[0] = 0;
    if (!CurrentLabel().labelOpen) return;
    std::snprintf(out, 16, "%s", GetPrinterSlot(Program().config, PickSlot()).driverName.c_str());
}

void SetUnitsPrintServices(PrintServices* print) { g_print.Install(print); }

std::uintptr_t RefreshPrinterSelection() {
    SelectPrinterForLabel();
    return Print().ApplyPrinterEntry();
}

void UpdateStopPrintMenu(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return;
    SelectPrinterForLabel();
    HMENU menu = GetMenu(hwnd);
    EnableMenuItem(menu, kMenuStopPrint, MF_BYCOMMAND | MF_GRAYED);
    const char* device = Program().config.device[App().print.currentSlot % kConfigSlots];
    if (Print().DrvQueryPtr(device, DQ_CAN_STOP_PRINTER))
        EnableMenuItem(menu, kMenuStopPrint, MF_BYCOMMAND | MF_ENABLED);
    DrawMenuBar(hwnd);
}

int EnumPrintersText3(char* out, int restart) { return EnumSlots(g_enumCursor3, out, restart, false); }
int EnumPrintersText4(char* out, int restart) { return EnumSlots(g_enumCursor4, out, restart, true); }

void WaitMilliseconds(DWORD ms) { PumpWait(ms); }

int CharsetToCodePage(int charset) {
    static const int pairs[15][2] = {{0, 1252},   {204, 1251}, {238, 1250}, {161, 1253}, {162, 1254},
                                     {186, 1257}, {177, 1255}, {178, 1256}, {128, 932},  {129, 949},
                                     {134, 936},  {136, 950},  {222, 874},  {130, 1361}, {163, 1258}};
    for (const auto& p : pairs)
        if (p[0] == charset) return p[1];
    return 0;
}

int IsFormatCharOrQuote(int c) {
    if (c == '\'') return 1;
    const char* m = Options().maskChars;
    for (int i = 0; i < 5; ++i)
        if (static_cast<unsigned char>(m[i]) == static_cast<unsigned char>(c)) return 1;
    return 0;
}

void SetMouseCapture(HWND hwnd) {
    if (g_captureHeld) return;
    SetCapture(hwnd);
    g_captureHeld = true;
}

void ReleaseMouseCapture() {
    if (!g_captureHeld) return;
    ReleaseCapture();
    g_captureHeld = false;
}

}  // namespace tg
