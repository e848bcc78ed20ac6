// Owner-drawn arrow buttons beside numeric edits: drawing, stepping and
// auto-repeat.
#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_print_driver.h"
#include "tg_units.h"

namespace tg {

namespace {

struct SpinState {
    int lastArrow = 0;
    bool timerRunning = false;
};
SpinState g_spin;
SpinLimitValues g_limits;

enum class Step { Units10, Units1, Int, Driver, Driver2, BuddyOnly };

// A limit is a constant or one of the values the owning dialog computed.
struct Limit {
    std::int32_t constant;
    std::int32_t (*stored)();
    std::int32_t Get() const { return stored ? stored() : constant; }
};
constexpr Limit kNone{0, nullptr};
constexpr Limit Fixed(std::int32_t v) { return Limit{v, nullptr}; }

struct SpinRule {
    int firstArrow;  // the up arrow (even); its down arrow is + 1
    int arrowPairs;  // consecutive pairs sharing the rule, buddies in turn
    int buddy;
    Step step;
    Limit minimum, maximum;
};

std::int32_t LowByte(std::uint16_t w) { return w & 0xFF; }
std::int32_t HighByte(std::uint16_t w) { return w >> 8; }

const SpinRule kRules[] = {
    {1340, 1, 954, Step::Units10, Fixed(0), kNone},
    {1342, 1, 955, Step::Units10, Fixed(0), kNone},
    {1344, 1, 956, Step::Units1, Fixed(0), kNone},
    {1346, 1, 957, Step::Units1, Fixed(0), kNone},
    {1348, 1, 958, Step::Int, Fixed(0), {0, [] { return g_limits.emptyLabelMax; }}},
    {1350, 1, 959, Step::Driver, {0, [] { return LowByte(g_limits.speedRange); }},
     {0, [] { return HighByte(g_limits.speedRange); }}},
    {1352, 1, 960, Step::Driver2, {0, [] { return LowByte(g_limits.densityRange); }},
     {0, [] { return HighByte(g_limits.densityRange); }}},
    {1356, 1, 2800, Step::Units1, Fixed(0), {0, [] { return g_limits.units1356Max; }}},
    {1362, 1, 2801, Step::Int, Fixed(0),
     {0, [] { return g_limits.count1362 ? g_limits.count1362 - 1 : 0; }}},
    {1364, 3, 2802, Step::Units1, Fixed(0), kNone},
    {1372, 1, 971, Step::Int, Fixed(0), {0, [] { return g_limits.sensor1372Max; }}},
    {1376, 1, 3303, Step::Units10, Fixed(0), kNone},
    {1378, 1, 3305, Step::Units10, Fixed(0), kNone},
    {1380, 1, 3307, Step::Int, Fixed(0), {0, [] { return g_limits.pressureMax; }}},
    {1382, 1, 3311, Step::Int, Fixed(0), {0, [] { return static_cast<std::int32_t>(g_limits.mediaTypeMax); }}},
    {1384, 1, 3313, Step::Int, Fixed(0), {0, [] { return static_cast<std::int32_t>(g_limits.printModeMax); }}},
    {1388, 1, 3314, Step::Driver, {0, [] { return LowByte(g_limits.speedRange); }},
     {0, [] { return g_limits.skipSpeedMax; }}},
    {1392, 1, 3316, Step::Int, Fixed(0), {0, [] { return static_cast<std::int32_t>(g_limits.doubleCutMax); }}},
    {1394, 1, 984, Step::Units10, Fixed(0), kNone},
    {1396, 1, 3320, Step::Int, {0, [] { return g_limits.startPositionMin; }},
     {0, [] { return g_limits.startPositionMax; }}},
    {1398, 1, 3322, Step::Int, {0, [] { return g_limits.cutPositionMin; }},
     {0, [] { return g_limits.cutPositionMax; }}},
    {1400, 1, 3325, Step::Units10, {0, [] { return static_cast<std::int32_t>(g_limits.tubeMin); }},
     {0, [] { return static_cast<std::int32_t>(g_limits.tubeMax); }}},
    {1402, 1, 3327, Step::Units10, {0, [] { return static_cast<std::int32_t>(g_limits.tubeMin); }},
     {0, [] { return static_cast<std::int32_t>(g_limits.tubeMax); }}},
    {1404, 1, 3329, Step::Units10, {0, [] { return static_cast<std::int32_t>(g_limits.tubeMin); }},
     {0, [] { return static_cast<std::int32_t>(g_limits.tubeMax); }}},
    {1416, 1, 4031, Step::Int, Fixed(0), kNone},
    {1700, 1, 1600, Step::Units1, Fixed(4), kNone},
    {2000, 1, 51, Step::Int, Fixed(1), kNone},
    {2002, 1, 53, Step::Int, Fixed(1), kNone},
    {2690, 1, 2680, Step::Int, Fixed(1), {0, [] { return g_limits.widthFactorMax; }}},
    {2692, 1, 2681, Step::Int, Fixed(1), {0, [] { return g_limits.heightFactorMax; }}},
    {2694, 1, 2682, Step::Int, {0, [] { return g_limits.interspacingMin; }},
     {0, [] { return g_limits.interspacingMax; }}},
    {3992, 1, 4003, Step::BuddyOnly, kNone, kNone},
    {3998, 1, 4005, Step::BuddyOnly, kNone, kNone},
};

// The rule of an arrow and the buddy of its pair.
const SpinRule* FindRule(int arrowId, int* buddy) {
    for (const SpinRule& r : kRules) {
        const int offset = arrowId - r.firstArrow;
        if (offset >= 0 && offset < 2 * r.arrowPairs) {
            *buddy = r.buddy + offset / 2;
            return &r;
        }
    }
    return nullptr;
}

int ReadInt(HWND dialog, int editId) {
    BOOL ok = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(dialog, editId, &ok, TRUE));
    return ok ? v : 0;
}

int WriteInt(HWND dialog, int editId, int v) { return SetDlgItemInt(dialog, editId, static_cast<UINT>(v), TRUE); }

int ReadLength(HWND dialog, int editId) {
    int v = 0;
    if (!GetDlgItemLength(dialog, editId, &v)) v = 0;
    return v;
}

int StepUnits(HWND dialog, int editId, int delta, int minimum, int maximum) {
    const int display = ReadLength(dialog, editId) + delta;
    const int label = DisplayToUnit(display);
    if (delta > 0 && maximum != 0 && label > maximum) return 0;
    if (delta < 0 && label < minimum) return 0;
    SetDlgItemLength(dialog, editId, display);
    return 1;
}

int StepDriverValue(HWND dialog, int editId, int delta, int minimum, int maximum, int limitsQuery,
                    int checkQuery) {
    SpinLimitBlock block{ReadInt(dialog, editId), minimum, maximum};
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&block), limitsQuery);
    if (delta > 0 && (block.value < block.maximum || block.maximum == 0)) block.value += 1;
    if (delta < 0 && block.value > block.minimum) block.value -= 1;
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&block), checkQuery);
    return WriteInt(dialog, editId, block.value);
}

}  // namespace

SpinLimitValues& SpinLimits() { return g_limits; }
int LastPressedArrow() { return g_spin.lastArrow; }

int GetArrowBuddyId(int arrowId) {
    int buddy = 0;
    return FindRule(arrowId, &buddy) ? buddy : 0;
}

int SpinIntUp(HWND dialog, int, int editId, int, int maximum) {
    const int v = ReadInt(dialog, editId);
    return WriteInt(dialog, editId, maximum != 0 && v >= maximum ? v : v + 1);
}

int SpinIntDown(HWND dialog, int, int editId, int minimum) {
    const int v = ReadInt(dialog, editId);
    return WriteInt(dialog, editId, v > minimum ? v - 1 : v);
}

int SpinUnitsUp10(HWND d, int, int e, int mn, int mx) { return StepUnits(d, e, 10, mn, mx); }
int SpinUnitsDown10(HWND d, int, int e, int mn, int mx) { return StepUnits(d, e, -10, mn, mx); }
int SpinUnitsUp1(HWND d, int, int e, int mn, int mx) { return StepUnits(d, e, 1, mn, mx); }
int SpinUnitsDown1(HWND d, int, int e, int mn, int mx) { return StepUnits(d, e, -1, mn, mx); }

int SpinDriverValueUp(HWND d, int, int e, int mn, int mx) {
    return StepDriverValue(d, e, 1, mn, mx, DQ_SPEED_LIMITS, DQ_SPEED_CHECK);
}
int SpinDriverValueDown(HWND d, int, int e, int mn, int mx) {
    return StepDriverValue(d, e, -1, mn, mx, DQ_SPEED_LIMITS, DQ_SPEED_CHECK);
}
int SpinDriverValue2Up(HWND d, int, int e, int mn, int mx) {
    return StepDriverValue(d, e, 1, mn, mx, DQ_DENSITY_LIMITS, DQ_DENSITY_CHECK);
}
int SpinDriverValue2Down(HWND d, int, int e, int mn, int mx) {
    return StepDriverValue(d, e, -1, mn, mx, DQ_DENSITY_LIMITS, DQ_DENSITY_CHECK);
}

int SpinButtonStep(HWND dialog, int arrowId) {
    int buddy = 0;
    const SpinRule* rule = FindRule(arrowId, &buddy);
    if (!rule) return buddy;
    const bool up = (arrowId % 2) == 0;
    const int mn = rule->minimum.Get(), mx = rule->maximum.Get();
    switch (rule->step) {
    case Step::Units10: return up ? SpinUnitsUp10(dialog, arrowId, buddy, mn, mx) : SpinUnitsDown10(dialog, arrowId, buddy, mn, mx);
    case Step::Units1: return up ? SpinUnitsUp1(dialog, arrowId, buddy, mn, mx) : SpinUnitsDown1(dialog, arrowId, buddy, mn, mx);
    case Step::Int: return up ? SpinIntUp(dialog, arrowId, buddy, mn, mx) : SpinIntDown(dialog, arrowId, buddy, mn);
    case Step::Driver:
        return up ? SpinDriverValueUp(dialog, arrowId, buddy, mn, mx) : SpinDriverValueDown(dialog, arrowId, buddy, mn, mx);
    case Step::Driver2:
        return up ? SpinDriverValue2Up(dialog, arrowId, buddy, mn, mx) : SpinDriverValue2Down(dialog, arrowId, buddy, mn, mx);
    case Step::BuddyOnly: break;
    }
    return buddy;
}

void DrawArrowBitmap(HWND button, HDC dc, HBITMAP bitmap, bool enabled) {
    if (!bitmap) return;
    RECT r;
    GetClientRect(button, &r);
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    const int oldMode = SetMapMode(dc, MM_TEXT);
    // A monochrome source: 1 bits take the background colour, 0 bits the text colour.
    const COLORREF oldBk = SetBkColor(dc, RGB(192, 192, 192));
    const COLORREF oldText = SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(128, 128, 128));
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    StretchBlt(dc, 0, 0, r.right + 1, r.bottom + 1, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    SetMapMode(dc, oldMode);
}

void StartSpinRepeat(HWND dialog) {
    if (g_spin.timerRunning) return;
    g_spin.timerRunning = true;
    SetTimer(dialog, kSpinTimer, kSpinRepeatMs, nullptr);
}

void StopSpinRepeat(HWND dialog) {
    if (!g_spin.timerRunning) return;
    KillTimer(dialog, kSpinTimer);
    g_spin.timerRunning = false;
}

int SpinButtonDrawItem(HWND dialog, const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlType != ODT_BUTTON) return 1;
    const int id = static_cast<int>(item->CtlID);
    if ((item->itemAction & ODA_FOCUS) && (item->itemState & ODS_FOCUS)) {
        RECT r = item->rcItem;
        r.right -= 2;
        r.bottom -= 2;
        InvertRect(item->hDC, &r);
        g_spin.lastArrow = id;
        SpinButtonStep(dialog, id);
        StartSpinRepeat(dialog);
    }
    if ((item->itemAction & ODA_DRAWENTIRE) && !(item->itemState & ODS_FOCUS)) {
        const bool disabled = (item->itemState & ODS_DISABLED) != 0;
        const bool up = (id & 1) == 0;
        const char* name = up ? (disabled ? "dbmpup" : "bmpup") : (disabled ? "dbmpdown" : "bmpdown");
        HBITMAP bitmap = LoadBitmapA(Program().instance, name);
        DrawArrowBitmap(item->hwndItem, item->hDC, bitmap, !disabled);
        if (bitmap) DeleteObject(bitmap);
    }
    return 1;
}

bool HandleSpinMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DRAWITEM: {
        auto item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (!item || !GetArrowBuddyId(static_cast<int>(item->CtlID))) return false;
        SpinButtonDrawItem(dialog, item);
        return true;
    }
    case WM_TIMER:
        if (wp != kSpinTimer) return false;
        SpinButtonStep(dialog, g_spin.lastArrow);
        return true;
    case WM_COMMAND: {
        const int buddy = GetArrowBuddyId(LOWORD(wp));
        if (!buddy) return false;
        StopSpinRepeat(dialog);
        if (HWND edit = GetDlgItem(dialog, buddy)) SetFocus(edit);
        return true;
    }
    }
    return false;
}

}  // namespace tg
