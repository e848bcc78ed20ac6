// The data-source controls of the field dialogs: "from other fields" and
// database controls switched on and off together.
#include "tg_field_dialogs.h"

namespace tg {
namespace {

// Controls of the data-source section.
constexpr int kSourceList = 1570;
constexpr int kStartPosition = 1571;
constexpr int kDbLinkNumber = 1572;
constexpr int kDbShowRecord = 1573;
constexpr int kDecimals = 1584;
constexpr int kDecimalsLabel = 1587;
constexpr int kTextStartLabel = 1588;
constexpr int kTextDecimalsSpin = 1589;
constexpr int kTextDbUtf8 = 1590;
constexpr int kBitmapDbFile = 2118;
constexpr int kBarStartLabel = 9701;
constexpr int kBarDecimalsSpin = 9702;
constexpr int kBarDbColumn = 9703;
constexpr int kDecimalPoint = 1788;

constexpr int kKindTextDialog = 1;
constexpr int kKindBarcodeDialog = 2;
constexpr int kKindCounterTextDialog = 3;
constexpr int kKindBitmapDialog = 5;
constexpr int kKindCounterBarcodeDialog = 6;

void Enable(HWND dialog, int id, bool on) {
    if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, on);
}

void Show(HWND dialog, int id, bool on) {
    if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

void Empty(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) return;
    char cls[16] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (lstrcmpiA(cls, "ComboBox") == 0) SendMessageA(c, CB_RESETCONTENT, 0, 0);
    SetWindowTextA(c, "");
}

}  // namespace

void EnableLinkAndDbControls(HWND dialog, int link, int database, int dialogKind) {
    const bool db = database != 0, linked = link != 0;
    Enable(dialog, kDbLinkNumber, db);
    Enable(dialog, kDbShowRecord, db);
    if (dialogKind == kKindBitmapDialog) Enable(dialog, kBitmapDbFile, db);
    if (dialogKind == kKindBarcodeDialog || dialogKind == kKindCounterBarcodeDialog) Enable(dialog, kBarDbColumn, db);
    if (dialogKind == kKindTextDialog || dialogKind == kKindCounterTextDialog) Enable(dialog, kTextDbUtf8, db);
    Enable(dialog, kSourceList, linked);
    if (!linked) Empty(dialog, kSourceList);
    if (dialogKind != kKindTextDialog && dialogKind != kKindBarcodeDialog) return;
    // The start position and decimals belong to values from other fields only.
    const bool on = linked && !db;
    const bool text = dialogKind == kKindTextDialog;
    const int startLabel = text ? kTextStartLabel : kBarStartLabel;
    const int decimalsSpin = text ? kTextDecimalsSpin : kBarDecimalsSpin;
    for (int id : {startLabel, kStartPosition, kDecimals, decimalsSpin, kDecimalsLabel}) Enable(dialog, id, on);
    if (!on) Empty(dialog, kStartPosition);
    for (int id : {kDecimalsLabel, kDecimals, decimalsSpin}) Show(dialog, id, on);
    Enable(dialog, kDecimalPoint, on);
    Show(dialog, kDecimalPoint, on);
}

}  // namespace tg
