// Tagdesk's bindings of the outside symbol libraries: Stackel (PDF417),
// rss (GS1 DataBar) and Codelet (Pharmacode). Each is loaded by file name
// from the program directory at start-up, only when the file is there and
// every entry point it needs resolves; otherwise its field kind stays
// unavailable and the wrappers answer as the library were missing.
// User-interface thread only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "stackel.h"
#include "tg_common.h"

namespace tg {

// File names in the program directory.
constexpr char kStackelFile[] = "Stackel.dll";
constexpr char kRssFile[] = "rss.dll";
constexpr char kCodeletFile[] = "Codelet.dll";

// ---- PDF417 (Stackel, ordinal 1).
constexpr int kPdf417NoEncoder = -4;

HMODULE LoadPdf417Encoder(const char* path);
void UnloadPdf417Encoder(HMODULE module);
// Stackel's result; -4 without the library. With structured set the data
// goes in the ISO/IEC 15434 envelope first.
int DrawPdf417(HDC dc, Pdf417Params* params, const char* data, int length, int structured);
// Lays the data out on the caller's record (no device context); the data
// columns used, 0 without the library or when Stackel refuses.
std::uint16_t CalcPdf417Layout(const char* data, Pdf417Params* params);

// ---- GS1 DataBar (rss: RSS14_Encode, RSS_Limited_Encode, RSS_Enhanced_Encode).
constexpr int kRssVariantCount = 7;  // 0 RSS-14 ... 6 Expanded Stacked
constexpr char kRssFontFace[] = "Arial";

HMODULE RssLoad(const char* path);
void RssUnload(HMODULE module);

// The symbol as a new monochrome bitmap the caller deletes, or 0. A refused
// height is tried once more at the bound the library reports.
HBITMAP RssRender(int variant, int moduleDots, int separatorChoice, int segmentsChoice, int height, int composite,
                  int uccEanStandard, const char* text, int humanReadable, int readableSize, int showParenthesis,
                  int showSpaces, int aboveBars, int quarterTurns, int* minWord, int* maxWord);
HBITMAP RssDrawField(int variant, int quarterTurns, int moduleDots, int separatorChoice, int segmentsChoice,
                     int height, int composite, int uccEanStandard, const char* text, int humanReadable,
                     int readableSize, int showParenthesis, int showSpaces, int aboveBars);
// 1 with the bitmap's size, 0 (0 x 0) when no bitmap was made.
int RssMeasureField(SIZE* out, int variant, int quarterTurns, int moduleDots, int separatorChoice,
                    int segmentsChoice, int height, int composite, int uccEanStandard, const char* text,
                    int humanReadable, int readableSize, int showParenthesis, int showSpaces, int aboveBars);

// ---- Pharmacode (Codelet, ordinals 2 draw, 3 measure, 4).
HMODULE PharmacodeLoad(const char* path);
void PharmacodeUnload(HMODULE module);
// a1 device context, a2 rotation, a3 module width, a4 height, a5 and a6 the
// origin, a7 the data text, a8 0, a9 colour; 0 without the library,
// negative on failure.
int PharmacodeDraw(PtrWord a1, PtrWord a2, PtrWord a3, PtrWord a4, PtrWord a5, PtrWord a6, PtrWord a7, PtrWord a8,
                   PtrWord a9);
// a1 module width, a2 bar height, a3 the data text, a4 0, a5 colour;
// nonzero with the size, 0 (size 0 x 0) without the library or for data
// that is not a Pharmacode.
int PharmacodeMeasure(SIZE* out, PtrWord a1, PtrWord a2, PtrWord a3, PtrWord a4, PtrWord a5);

// A monochrome bitmap turned a quarter clockwise: the source point (x, y)
// lands at (height - 1 - y, x). The input is deleted on success and
// returned unchanged on failure.
HBITMAP TurnMonoBitmap90(HBITMAP bitmap);

}  // namespace tg
