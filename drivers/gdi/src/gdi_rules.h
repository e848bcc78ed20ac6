// Gdiva's rules that need no printer: the option string, the model word
// list, printer-entry and port names, unit conversions, font sizes, text
// origins, barcode heights, the colour table and the trailer plan.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tg_common.h"

namespace gdiva {

// Which printer a new device context goes to.
enum class PrinterChoice {
    Default,  // "DEF": the Windows default printer, no dialog
    Dialog,   // "NODEF": the Windows print dialog
    ByPort,   // "PDEF": the printer whose port the job's port names
};

struct Options {
    bool lineRect = false;       // "LR": lines and boxes as pen-drawn rectangles
    PrinterChoice choice = PrinterChoice::Default;
    int paperBin = 0;            // "P" n: 1-based bin of the printer's list; 0 none
    bool fixedCopies = false;    // "X": copies are never handed to the printer
    int maxCopies = 0;           // "X" n: the maximum copies; 0 none given
    DWORD pictureRop = SRCCOPY;  // "R0" SRCAND, "R1" SRCCOPY, "R2" SRCPAINT
    bool userPaper = false;      // "D": label size as a user-defined paper size
    bool colour = false;         // "C" on, "B" off
    bool printerFonts = false;   // "F": the printer's own fonts are offered
    bool keepPaper = false;      // "K": device-mode changes touch the copies only
    bool labelBitmap = false;    // "SB": each label is composed in a bitmap first
};

// Tokens are read with the drivers' option scanner and compared upper-cased;
// unknown tokens are ignored.
Options ParseOptions(const char* text);

// The words offered for the option string, ended by "".
const char* const* ModelWordList();

// Printer fonts are numbered from this one in enumeration order.
constexpr int kFirstDeviceFont = 109;

// A port name as printers are matched by it: upper-cased, one trailing ":"
// dropped.
std::string NormalisePortName(const std::string& port);

// "LPT1:(Label Printer)" -> printer text "LPT1:", bracket text "Label Printer".
struct PrinterEntry {
    std::string printer;
    std::string bracket;
};
PrinterEntry SplitPrinterEntry(const std::string& entry);

// True when a printer on port (as the spooler lists it) and of that name is
// the one wanted: its normalised port equals the normalised wanted text and,
// with a bracket text, its name starts with it (either case).
bool PrinterMatches(const std::string& printerName, const std::string& printerPort,
                    const std::string& wanted, const std::string& bracket);

// Pixels per 10 mm from pixels per inch, rounded.
int PixelsPer10mm(int pixelsPerInch);
// Label units (0.1 mm) <-> pixels.
int LabelToPixels(int value, int pixelsPer10mm);
int PixelsToLabel(int value, int pixelsPer10mm);

// The size of a scalable printer font in label units from its size words:
// absolute sizes with bit 0x4000, else width word - 300 and height word - 350
// with an index below 25 counting 50 more; never below 6.
SIZE PrinterFontSize(int widthWord, int heightWord);

// Escapement and orientation in tenths of a degree for a quarter-turn count.
int FontEscapement(int rotation);

// Extra character spacing in label units from the spacing word (offset 400).
int ExtraSpacing(int spacingWord);

// The start point of a text: the rectangle's corner for the rotation
// (0 left-top, 1 right-top, 2 right-bottom, 3 left-bottom).
POINT PrintOrigin(int rotation, const RECT& rect);

// Wide-to-narrow ratio in tenths from pBarCode's ratio index and from
// GetBarCodeWidth's ratio code.
int RatioFromIndex(int index);
int RatioFromCode(int code);
// The narrow module from the module width word (offset 300).
int ModuleFromWord(int moduleWord);

// GetBarCodeHeight: with a rectangle height + 16 %; without one, EAN-13 and
// EAN-8 fields grow by size word x 5 - 1500.
int BarcodeHeight(int height, int sizeWord, bool withRect, int fieldBarcodeType);

// DQ_CHECK_ROTATION: 0 allowed, else the negated quarter turn of the request.
int CheckRotation(tg::PtrWord request, bool printerRotatesText);

// Colour table: up to 272 entries; the first 16 are the base colours.
constexpr int kColorTableMax = 272;
constexpr int kBaseColors = 16;
struct ColorTable {
    std::array<std::uint8_t, kColorTableMax * 3> rgb{};
    int count = 0;
    COLORREF Color(int index) const;  // black for an index outside the table
};
// paletteScreen: the screen has a palette, whose entries are given; otherwise
// the screen's solid pen colours are given.
ColorTable BuildColorTable(bool paletteScreen, const std::vector<COLORREF>& systemPalette,
                           const std::vector<COLORREF>& solidPens);

// Blank trailer labels: one document with n copies when the printer takes n
// copies and copies are handed to it, otherwise n documents of one copy.
struct TrailerPlan {
    int documents = 0;
    int copies = 1;
};
TrailerPlan PlanTrailer(int count, int maxCopies, bool fixedCopies);

// Lines of a text as FieldCharStep measures them: a line ends at "\r"; runs
// of "\r" and "\n" separate lines.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace gdiva
