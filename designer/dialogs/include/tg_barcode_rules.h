// The rules every place applies to a linear barcode field: the code the
// driver and Strikod receive for a type, check digits, padding and
// validity of a content, the option flags for the library, the bar width
// and field height in label units, and building the field on the label.
// Shared by the barcode dialogs, the view, the print run and the refresh.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_common.h"
#include "tg_driver_contract.h"
#include "tg_field_record.h"

namespace tg {

// Menu ids of the ratio and module width menus.
enum BarRatioId : int { kRatio3 = 200, kRatio25 = 201, kRatio2 = 202 };
constexpr int kWidthIdBase = 300;  // width id - 300 = module dots
constexpr int kWidthIdFirst = 301;
constexpr int kWidthIdLast = 340;
constexpr int kWidthIdDefault = 303;
constexpr int kNewBarHeight = 150;
constexpr int kNewRssTextPoints = 10;
constexpr int kMaxBarContent = 78;   // bytes with the terminator

// BarcodeOptionByte (record +189).
constexpr std::uint8_t kBarOptReadable = 0x01;
constexpr std::uint8_t kBarOptMirror = 0x02;
constexpr std::uint8_t kBarOptInverse = 0x04;
constexpr std::uint8_t kBarOptKeepSize = 0x08;
// Flags byte (record +22).
constexpr std::uint8_t kBarFlagHibc = 0x08;
constexpr std::uint8_t kBarFlagLocked = 0x10;
constexpr std::uint8_t kBarFlagPreprinted = 0x20;
// Option byte (record +209).
constexpr std::uint8_t kBarFixedLength = 0x80;
constexpr std::uint8_t kBarLogData = 0x08;
// BarcodeOptionByte2 (record +216), by type.
constexpr std::uint8_t kOpt2AiContent = 0x02;       // 113 / 120: application identifiers
constexpr std::uint8_t kOpt2MsiTwoDigits = 0x04;
constexpr std::uint8_t kOpt2MsiMod11 = 0x08;
constexpr std::uint8_t kOpt2MsiUseOne = 0x10;
constexpr std::uint8_t kOpt2MsiHideMod10 = 0x20;
constexpr std::uint8_t kOpt2CodabarMod10 = 0x20;
constexpr std::uint8_t kOpt2I25ZeroDigit = 0x10;
constexpr std::uint8_t kOpt2NoPlaceholder = 0x80;  // passed to the library always
constexpr std::uint8_t kOpt2RssVariant = 0x07;
constexpr std::uint8_t kOpt2RssComposite = 0x08;
constexpr std::uint8_t kOpt2RssNotUccEan = 0x10;
constexpr std::uint8_t kOpt2RssNoParens = 0x20;
constexpr std::uint8_t kOpt2RssSpaces = 0x40;
constexpr std::uint8_t kOpt2RssAbove = 0x80;
enum RssVariant : int { kRssExpanded = 5, kRssExpandedStacked = 6 };

// Named bytes of the barcode kind data beyond BarcodeKindData's own names.
inline std::uint8_t& BarSeparatorChoice(BarcodeKindData& b) { return b.params185[0]; }
inline std::uint8_t& BarSegmentsChoice(BarcodeKindData& b) { return b.params185[1]; }
inline std::uint8_t& BarUpcCheckPos(BarcodeKindData& b) { return b.params203[0]; }
inline std::uint8_t& BarUpcSystemPos(BarcodeKindData& b) { return b.params203[1]; }
inline std::uint8_t& BarStartPos(BarcodeKindData& b) { return b.params203[2]; }
inline std::uint8_t& BarQuietZones(BarcodeKindData& b) { return b.params203[3]; }
inline std::uint8_t& BarOptionByte(BarcodeKindData& b) { return b.counterOptions; }
inline std::uint8_t& BarColourIndex(BarcodeKindData& b) { return b.dialogColour; }
inline std::uint8_t& BarRssTextPoints(BarcodeKindData& b) { return b.param172; }
inline std::uint8_t BarQuietZones(const BarcodeKindData& b) { return b.params203[3]; }
inline std::uint8_t BarUpcCheckPos(const BarcodeKindData& b) { return b.params203[0]; }
inline std::uint8_t BarUpcSystemPos(const BarcodeKindData& b) { return b.params203[1]; }
inline bool BarHasReadableText(const BarcodeKindData& b) { return (b.options & kBarOptReadable) != 0; }
inline void SetBarReadableText(BarcodeKindData& b, bool on) {
    b.options = static_cast<std::uint8_t>(on ? b.options | kBarOptReadable : b.options & ~kBarOptReadable);
}
inline bool BarKeepsSize(const BarcodeKindData& b) { return (b.options & kBarOptKeepSize) != 0; }

// Driver queries these rules send.
// Driver queries of the barcode rules without a name in the contract.
enum BarcodeDriverQuery : int {
    kDqUpcPositions = 28,     // {system pos, check pos, -, -, u32 type}
    kDqQuietZoneChoice = 88,  // nonzero: the operator may choose quiet zones
    kDqQuietZoneForced = 90,  // 0 free, 1 forced on, other forced off
    kDqBarcodeRequest = 101,  // a BarcodeRequest
};
// The barcode request of query 101: seven words, pointer-wide.
struct BarcodeRequest {
    PtrWord first;  // the type in the dialog, the data-source marker elsewhere
    PtrWord unused1, unused2, unused3, unused4;
    PtrWord content;  // a char buffer of kMaxBarContent + 2 bytes the driver may rewrite
    PtrWord printable;  // 0 while a field is built, 1 for the printable content
};

int BarTypeToDriverType(int type);
// Strikod's code (BarType) of a drawing type; 121 and 122 stay as they are.
int BarLibraryCode(int drawingType);
// Whether the GS1 DataBar and Pharmacode libraries are there to answer.
bool RssLibraryAnswers();
bool PharmacodeLibraryAnswers();
bool BarTypeNeedsCheck(int type, int checkDigit);
// The check character of the content without its last position; 0: none.
char CalcCheckDigit(int type, int option2, const std::string& content);
bool CheckBarcodeCheckDigit(int type, std::string& content, int option2);
// Writes the check character(s) into the content's last position(s).
// kCheckWritten when it changed something, kCheckSame when not,
// kCheckImpossible when MSI has no check digit for the content.
enum CheckWrite : int { kCheckSame = 0, kCheckWritten = 1, kCheckImpossible = -1 };
CheckWrite AppendBarcodeCheckDigit(int type, int option2, std::string& content);
unsigned BarTypeFlags(const BarcodeKindData& b);
std::string DefaultBarcodeMask(int type, int option2);
bool IsDefaultBarcodeMask(const std::string& mask);
int BarcodeContentLength(int type, const std::string& mask, int option2);
bool ValidateBarcodeContent(int libCode, const std::string& content, int option2);
// Makes a content printable: fixed length, validity, check digit. False
// when the library refused the content, which then reads all "0" (good
// for a preview only: a print run must refuse such a field).
bool PadBarcodeContent(std::string& content, int type, int checkDigit, int flags, const std::string& mask);
// The printable content of a field; false when the driver left it empty
// (out is then "0", for a preview only).
bool BarcodeContentToDriver(std::string& out, const KindData& kd);
int WidthIdToDots(int widthId);
int DotsToLabelUnits(int dots);
bool BarAllowsOddWidth(int type, int ratioId);
int CalcSymbolLength(int libCode, int option2, int ratioX10, int moduleDots, const std::string& text,
                     int upcCheckPos, int upcSystemPos, int leftQuiet, int rightQuiet);
int CalcBarcodeWidth(int type, int ratioId, int widthId, int length, const std::string& text, int asBitmap,
                     const KindData& kd, int rotation);
int CalcBarcodeFieldSize(const KindData& kd);
// Adds (index -1) or updates the field; 1 done, 0 for an empty printable
// content (after a beep). *outIndex is the field's index. A new field is of
// the kind given (a barcode, or a counter barcode).
int BuildBarcodeField(int index, const std::string& content, KindData& kd, int rotation, std::uint8_t noPrint,
                      int* outIndex, int newKind = kKindBarcode);
bool BarcodeContentChangesSize(const KindData& kd, const std::string& newContent, const std::string& oldContent,
                               int rotation);
std::string BarcodeTextToOem(int libCode, const std::string& text);
int FindEanFieldByName(const char* name);
// The current field the size routines read (GS1 DataBar, Pharmacode).
void SetCurrentBarcodeField(const KindData* kd);
const KindData* CurrentBarcodeField();
// The last mouse position on the label, where a new field goes.
void SetBarcodeInsertionPoint(POINT labelPoint);

}  // namespace tg
