// The dialogs' shared colour handling, the owner-drawn spin buttons and the
// two percentage bars of the print-cancel dialog.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tg {

// ---- Colours ----
// Slots of the dialog colour set.
enum DialogColorSlot {
    kColorDialog = 0,
    kColorDialog2 = 1,
    kColorPrintStatusText = 2,
    kColorStartupBackground = 3,
    kColorStartupText = 4,
    kDialogColorSlots = 5,
};
// index: the colour message minus WM_CTLCOLORMSGBOX (0 message box, 1 edit,
// 2 list box, 3 button, 4 dialog, 5 scroll bar, 6 static).
using DialogColorScheme = HBRUSH (*)(HWND dialog, HDC dc, HWND control, int index);
HBRUSH DlgColorScheme1(HWND dialog, HDC dc, HWND control, int index);
HBRUSH DlgColorScheme2(HWND dialog, HDC dc, HWND control, int index);
HBRUSH DlgColorScheme3(HWND dialog, HDC dc, HWND control, int index);
HBRUSH DlgColorScheme4(HWND dialog, HDC dc, HWND control, int index);
// 1 for the colour messages, with the scheme's brush in *result; else 0.
int HandleDialogColorMsg(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, DialogColorScheme scheme);
// The five colours from the options record (a set Default flag takes the
// system colour) and a solid brush each; FreeDialogColors deletes them.
void BuildDialogColors();
void FreeDialogColors();
COLORREF DialogColor(int slot);
HBRUSH DialogBrush(int slot);
// Scheme 1's dialog background.
COLORREF DialogBackgroundColor();

// ---- Spin buttons ----
// {value, minimum, maximum}: what the driver-value steppers hand the driver.
struct SpinLimitBlock {
    std::int32_t value, minimum, maximum;
};
// The limits that the dialogs owning the arrows compute when they open.
struct SpinLimitValues {
    std::int32_t emptyLabelMax = 0;
    std::uint16_t speedRange = 0, densityRange = 0;  // low byte minimum, high byte maximum
    std::int32_t units1356Max = 0, count1362 = 0, sensor1372Max = 0;
    std::int32_t pressureMax = 0;
    std::uint8_t mediaTypeMax = 0, printModeMax = 0, doubleCutMax = 0;
    std::int32_t skipSpeedMax = 0;
    std::int32_t startPositionMin = 0, startPositionMax = 0;
    std::int32_t cutPositionMin = 0, cutPositionMax = 0;
    std::int16_t tubeMin = 0, tubeMax = 0;
    std::int32_t widthFactorMax = 0, heightFactorMax = 0;
    std::int32_t interspacingMin = 0, interspacingMax = 0;
};
SpinLimitValues& SpinLimits();

constexpr UINT_PTR kSpinTimer = 1;
constexpr UINT kSpinRepeatMs = 200;

int SpinButtonDrawItem(HWND dialog, const DRAWITEMSTRUCT* item);
int SpinButtonStep(HWND dialog, int arrowId);
int GetArrowBuddyId(int arrowId);
int LastPressedArrow();
int SpinIntUp(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinIntDown(HWND dialog, int arrowId, int editId, int minimum);
int SpinUnitsUp10(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinUnitsDown10(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinUnitsUp1(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinUnitsDown1(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinDriverValueUp(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinDriverValueDown(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinDriverValue2Up(HWND dialog, int arrowId, int editId, int minimum, int maximum);
int SpinDriverValue2Down(HWND dialog, int arrowId, int editId, int minimum, int maximum);
void DrawArrowBitmap(HWND button, HDC dc, HBITMAP bitmap, bool enabled);
void StartSpinRepeat(HWND dialog);
void StopSpinRepeat(HWND dialog);
// The host dialog's part of the contract: WM_DRAWITEM, WM_TIMER and the
// arrows' WM_COMMAND; true when the message was one of them.
bool HandleSpinMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// ---- Percentage bars ----
constexpr int kFieldProgressBar = 3601;
constexpr int kDriverProgressBar = 3602;
constexpr int kDriverProgressCaption = 3603;
// "42 %": the value, held to the total, in percent.
std::string PercentBarText(int value, int total);
int ProgressBarStart(HWND dialog, int total);
void ProgressBarSet(HWND ignored, int value);
void ProgressBarStop(HWND ignored);
int DriverProgressStart(HWND dialog, int total);
void DriverProgressSet(HWND ignored, int value);
void DriverProgressStop(HWND dialog);

}  // namespace tg
