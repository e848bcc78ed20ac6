// The Bar Code Viewer: its record, and the services its dialogs share
// (colours, centring, messages, arrow buttons, height units).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "strikod.h"

namespace strikod {

HINSTANCE StrikodInstance();

static_assert(sizeof(BarcodeDialogRecord) == 168, "BarcodeDialogRecord");
static_assert(offsetof(BarcodeDialogRecord, ratio) == 4 && offsetof(BarcodeDialogRecord, height) == 8 &&
                  offsetof(BarcodeDialogRecord, moduleWidth) == 12 &&
                  offsetof(BarcodeDialogRecord, humanReadable) == 16 && offsetof(BarcodeDialogRecord, rotation) == 20 &&
                  offsetof(BarcodeDialogRecord, content) == 24 && offsetof(BarcodeDialogRecord, checkDigit) == 104 &&
                  offsetof(BarcodeDialogRecord, options) == 108 && offsetof(BarcodeDialogRecord, viewBitmap) == 120 &&
                  offsetof(BarcodeDialogRecord, rect) == 124 && offsetof(BarcodeDialogRecord, unit) == 140 &&
                  offsetof(BarcodeDialogRecord, mainBrush) == 144 && offsetof(BarcodeDialogRecord, mainColour) == 148 &&
                  offsetof(BarcodeDialogRecord, setupBrush) == 152 &&
                  offsetof(BarcodeDialogRecord, setupColour) == 156 && offsetof(BarcodeDialogRecord, copied) == 160,
              "BarcodeDialogRecord offsets");

BarcodeDialogRecord* DialogRecord(HWND dialog);

// Colour schemes: index = message - WM_CTLCOLORMSGBOX.
using ViewerScheme = INT_PTR (*)(HWND dialog, HDC dc, HWND control, int index);
bool Bar_DialogPreHandler(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result, ViewerScheme scheme);
INT_PTR ViewerMainScheme(HWND dialog, HDC dc, HWND control, int index);
INT_PTR ViewerSetupScheme(HWND dialog, HDC dc, HWND control, int index);

void Bar_CenterWindow(HWND window);
int ShowLibMessage(int textId, int captionId, UINT style);
int ShowLibError(int textId);
void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y);

// Height units: the radio ids stand for them.
enum Unit : int { kUnitMm = 520, kUnitInch = 521, kUnitPoint = 522 };
void LoadUnitNames();
std::string UnitName(int unit);
void SetUnitLabels(HWND dialog, int n, int unit);
std::string FormatUnitValue(int unit, std::uint16_t value);
bool ParseUnitValue(int unit, const std::string& text, std::uint16_t* value);
int TenthsToDisplay(int unit, int tenthsMm);
int DisplayToTenths(int unit, int value);
void SetDlgItemHeight(HWND dialog, int control, int tenthsMm, int unit);
bool GetDlgItemHeight(HWND dialog, int control, std::uint16_t* tenthsMm, int unit);

// Arrow buttons with repeat.
void LibSpinDrawItem(HWND dialog, const DRAWITEMSTRUCT* item);
void LibSpinStep(HWND dialog, int arrow);
int LibArrowBuddy(int arrow);
void LibStartSpinRepeat(HWND dialog);
void LibStopSpinRepeat(HWND dialog);
int LastSpinArrow();
constexpr UINT_PTR kSpinTimer = 1;

// The viewer's symbology codes 100..118: their library type, list text and
// the ratio list's texts.
unsigned Bar_TypeFromDialogCode(unsigned code);
int DialogCodeTextId(unsigned code);
int RatioTextId(unsigned ratioCode);

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace strikod
