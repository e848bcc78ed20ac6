// The two-dimensional symbol routines the renderers call, over the encoder
// libraries Tagdesk's start-up loaded (Gridello, Squarel, Octilo by their
// module handles; Stackel, rss and Codelet through the symbol bindings the
// start-up loads them with). A library that is not loaded answers as the
// routine's "not drawn".
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "stackel.h"
#include "tg_symbol_rules.h"

struct QrSplitRecord;

namespace tg {

constexpr int kDataMatrixMaxData = 3121;  // characters refused from here on
constexpr int kQuietZoneModulesDm = 10;
constexpr int kQuietZoneModulesPdfWidth = 20;
constexpr int kQuietZoneModulesPdfHeight = 4;

// 0 drawn, -1 not drawn.
int DrawDataMatrix(HDC dc, int degrees, int moduleWidth, int moduleHeight, int x, int y, int eccIndex, int rows,
                   int columns, const char* data, int structured);
void GetDataMatrixSize(SIZE* out, int degrees, int moduleWidth, int moduleHeight, int eccIndex, int rows,
                       int columns, const char* data, int structured, int quietZone, int toLabelUnits);
// Stretched into (x, y, width, height); 0 drawn, -1 not drawn (also for hex
// data that is not pairs of hex digits).
int DrawQrCode(HDC dc, int degrees, int moduleSize, int moduleSize2, int model, int level, int charMode, int x,
               int y, int width, int height, const char* data, int structured, int hex);
void GetQrCodeSize(SIZE* out, int moduleSize, int moduleSize2, int model, int level, int charMode,
                   const char* data, int structured, int hex);
// 1 drawn, -1 not drawn (also for a message or postal code the encoder
// would read otherwise than given).
int DrawMaxiCode(HDC dc, const RECT* rect, int degrees, int symbolNumber, int symbolCount, int mode,
                 const char* postalCode, int country, int serviceClass, const char* message, int primary);
// The trimmed symbol at rotation 0 in label units; 0 x 0 without the library.
void GetMaxiCodeSize(SIZE* out, int symbolNumber, int symbolCount, int mode, const char* postalCode, int country,
                     int serviceClass, const char* message, int primary);
void GetPdf417Size(SIZE* out, int moduleWidth, int moduleHeight, int rows, int level, int fixedColumns,
                   int columns, const char* data, int structured, int quietZone, int toLabelUnits);

int ChooseMaxiCodeDpi();
// The white margin right of and below a monochrome symbol cut away.
HBITMAP TrimMonoBitmap(HBITMAP bitmap);
// The segments Squarel makes of the record's text; 0 without the library.
int SplitQrCodeData(QrSplitRecord* record);
// The legal Data Matrix sizes as Gridello lists them, (rows, columns).
std::vector<std::pair<int, int>> DataMatrixLegalSizes();
// A size in printer dots as label units through the bound driver.
SIZE ScaleDotsToLabelUnits(SIZE dots);

}  // namespace tg
