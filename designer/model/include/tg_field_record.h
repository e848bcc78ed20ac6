// The 308-byte record of one label field and its kind-specific block.
// The layout is fixed byte for byte: records travel whole on the clipboard,
// in the undo lists and in the sheet printer's copies, and both builds must
// agree on every offset. Handle slots are 32-bit: USER/GDI handles are
// stored with tg::HandleToSlot, global memory blocks as tg::KeyFromGlobal keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tg {

// A barcode field's wide-to-narrow ratio codes, and the ratio in tenths
// (an unknown code draws as 3:1).
constexpr int kBarRatioCode3 = 200, kBarRatioCode25 = 201, kBarRatioCode2 = 202;
inline int RatioTenths(int ratioCode) {
    return ratioCode == kBarRatioCode25 ? 25 : ratioCode == kBarRatioCode2 ? 20 : 30;
}

enum FieldKind : std::uint16_t {
    kKindText = 1,
    kKindBarcode = 2,
    kKindCounterText = 3,
    kKindPicture = 4,
    kKindBitmap = 5,
    kKindCounterBarcode = 6,
    kKindMultiText = 7,
    kKindRectangle = 8,
    kKindLine = 9,
    kKindPdf417 = 10,
    kKindDataMatrix = 11,
    kKindCircle = 12,
    kKindCodablock = 13,
    kKindQrCode = 14,
    kKindMaxiCode = 15,
    kKindMagstripe = 16,
    kKindRfid = 17,
    kKindFileTrailer = 99,  // label files only, never in the table
};

// Word the field status window shows for a kind; "Field" for any other.
const char* FieldKindWord(int kind);

// RotationWord: 0..3 quarter turns; negative: free angle 0x8000 | deg << 2.
inline bool IsFreeAngle(std::int16_t rotation) { return rotation < 0; }
inline std::int16_t FreeAngleWord(int degrees) {
    return static_cast<std::int16_t>(0x8000u | (static_cast<unsigned>(degrees % 360) << 2));
}
inline int FreeAngleDegrees(std::int16_t rotation) {
    return (static_cast<std::uint16_t>(rotation) >> 2) & 0x1FF;
}

// DataSourceMarker characters.
constexpr char kSourceFixed = ' ';
constexpr char kSourcePrompted = '!';
constexpr char kSourceExpression = '"';
constexpr char kSourceDatabase = '#';
constexpr std::uint8_t kMarkerNoSource = 127;  // MaxiCode parts, stripe tracks
constexpr char kMarkerTrackRefers = '~';        // stripe track built from fields

constexpr std::uint8_t kFlagBackPage = 0x80;     // KindData 14, every kind

#pragma pack(push, 1)

// A string slot may hold, in place of its text, this reference to a movable
// global block (by handle key) holding the whole NUL-terminated text.
struct LongValueRef {
    std::uint32_t magic;  // kLongValueMagic
    std::uint32_t key;    // tg::KeyFromGlobal key of the text block
};
constexpr std::uint32_t kLongValueMagic = 0x12345678;
static_assert(sizeof(LongValueRef) == 8, "LongValueRef");
static_assert(offsetof(LongValueRef, key) == 4, "LongValueRef key");

// Single-line text (1) and counter text (3).
struct TextKindData {
    char name[14];
    std::uint8_t flags;           // 0x01 inverse, 0x02 no leading zeros, 0x04 fixed size, 0x08 points
    char mask[78];
    char value[78];
    char marker;
    std::uint8_t dbLink;
    std::uint16_t alignment;      // 1561 left, 1562 centre, 1563 right
    std::uint16_t style;
    std::uint16_t widthSize;
    std::int16_t fontNumber;      // 0: Windows font
    char sourceHead[10];          // counters keep their parameters here
    std::uint16_t heightSize;
    std::uint16_t driverSizeCode;
    std::uint16_t counterLabelNumber;
    std::uint8_t options;
    std::uint8_t dialogColour;
    std::uint8_t reserved199;
    std::uint8_t attributes;      // 0x02 locked, 0x08 colour valid, 0x40 mirrored
    std::uint8_t colourIndex;
};
static_assert(sizeof(TextKindData) == 202, "text kind data");
static_assert(offsetof(TextKindData, flags) == 14 && offsetof(TextKindData, mask) == 15 &&
              offsetof(TextKindData, value) == 93 && offsetof(TextKindData, marker) == 171 &&
              offsetof(TextKindData, dbLink) == 172 && offsetof(TextKindData, alignment) == 173 &&
              offsetof(TextKindData, style) == 175 && offsetof(TextKindData, widthSize) == 177 &&
              offsetof(TextKindData, fontNumber) == 179 && offsetof(TextKindData, sourceHead) == 181 &&
              offsetof(TextKindData, heightSize) == 191 && offsetof(TextKindData, driverSizeCode) == 193 &&
              offsetof(TextKindData, counterLabelNumber) == 195 && offsetof(TextKindData, options) == 197 &&
              offsetof(TextKindData, dialogColour) == 198 && offsetof(TextKindData, attributes) == 200 &&
              offsetof(TextKindData, colourIndex) == 201,
              "text kind data offsets");

// Linear barcode (2) and counter barcode (6).
struct BarcodeKindData {
    char name[14];
    std::uint8_t flags;           // 0x10 locked
    char mask[78];
    char value[78];
    char marker;
    std::uint8_t param172;
    std::uint16_t barType;        // 100..122
    std::uint16_t barHeight;
    std::uint16_t moduleWidth;    // 1..40
    std::uint16_t ratio;          // 200..202
    std::uint8_t options;         // 0x02 mirrored, 0x04 inverse
    std::uint8_t textAlignment;   // 0 left, 1 centre, 2 right
    std::uint8_t checkDigit;
    std::uint8_t asBitmap;
    std::uint8_t params185[4];
    char sourceHead[10];
    std::uint16_t counterLabelNumber;
    std::uint8_t counterOptions;
    std::uint8_t dialogColour;
    std::uint8_t params203[4];
    std::uint8_t dbLink;
    std::uint8_t symbologyOptions;
};
static_assert(sizeof(BarcodeKindData) == 209, "barcode kind data");
static_assert(offsetof(BarcodeKindData, mask) == 15 && offsetof(BarcodeKindData, value) == 93 &&
              offsetof(BarcodeKindData, marker) == 171 && offsetof(BarcodeKindData, barType) == 173 &&
              offsetof(BarcodeKindData, barHeight) == 175 && offsetof(BarcodeKindData, moduleWidth) == 177 &&
              offsetof(BarcodeKindData, ratio) == 179 && offsetof(BarcodeKindData, options) == 181 &&
              offsetof(BarcodeKindData, textAlignment) == 182 && offsetof(BarcodeKindData, checkDigit) == 183 &&
              offsetof(BarcodeKindData, asBitmap) == 184 && offsetof(BarcodeKindData, sourceHead) == 189 &&
              offsetof(BarcodeKindData, counterLabelNumber) == 199 &&
              offsetof(BarcodeKindData, counterOptions) == 201 && offsetof(BarcodeKindData, dialogColour) == 202 &&
              offsetof(BarcodeKindData, dbLink) == 207 && offsetof(BarcodeKindData, symbologyOptions) == 208,
              "barcode kind data offsets");

// Picture (4) and bitmap (5).
struct PictureKindData {
    char name[14];
    std::uint8_t flags;
    std::uint32_t mapModeOrBitmap2;  // picture: mapping mode; bitmap: second bitmap slot
    std::uint8_t bitmapHeader[24];   // Windows BITMAP
    std::uint16_t marker;
    char fileName[50];
    std::int32_t unturnedRect[4];
    std::uint8_t byte111;
    std::uint8_t dbLink;
    char sourceHead[11];
    std::uint8_t paletteValid;
    std::uint32_t palette;           // HPALETTE slot
    char sourceCont[15];
    std::uint8_t reserved144[4];
    std::uint8_t flags2;             // 0x02 locked, 0x40 mirrored
    std::uint8_t ditherOptions;
    std::uint8_t ditherValue;
};
static_assert(sizeof(PictureKindData) == 151, "picture kind data");
static_assert(offsetof(PictureKindData, mapModeOrBitmap2) == 15 && offsetof(PictureKindData, bitmapHeader) == 19 &&
              offsetof(PictureKindData, marker) == 43 && offsetof(PictureKindData, fileName) == 45 &&
              offsetof(PictureKindData, unturnedRect) == 95 && offsetof(PictureKindData, dbLink) == 112 &&
              offsetof(PictureKindData, sourceHead) == 113 && offsetof(PictureKindData, paletteValid) == 124 &&
              offsetof(PictureKindData, palette) == 125 && offsetof(PictureKindData, sourceCont) == 129 &&
              offsetof(PictureKindData, flags2) == 148,
              "picture kind data offsets");

// Multi-line text (7); the text itself is the long data block.
struct MultiTextKindData {
    char name[14];
    std::uint8_t flags;              // 0x01 framed, 0x08/0x10 database text rules
    std::uint8_t reserved15[6];
    char marker;
    std::uint8_t reserved22;
    std::uint16_t alignment;
    std::uint16_t style;
    std::uint16_t widthSize;
    std::int16_t fontNumber;
    std::uint16_t heightSize;
    std::uint16_t driverSizeCode;
    std::uint8_t reserved35[5];
    char sourceHead[11];
    std::uint8_t reserved51[26];
    char sourceCont[15];
    std::uint8_t reserved92[5];
    std::uint8_t attributes;         // 0x02 locked, 0x08 colour valid, 0x40 mirrored
    std::uint32_t expression;        // key of the SourceExpression block
    std::uint8_t colourIndex;
};
static_assert(sizeof(MultiTextKindData) == 103, "multi-line kind data");
static_assert(offsetof(MultiTextKindData, marker) == 21 && offsetof(MultiTextKindData, alignment) == 23 &&
              offsetof(MultiTextKindData, style) == 25 && offsetof(MultiTextKindData, widthSize) == 27 &&
              offsetof(MultiTextKindData, fontNumber) == 29 && offsetof(MultiTextKindData, heightSize) == 31 &&
              offsetof(MultiTextKindData, driverSizeCode) == 33 && offsetof(MultiTextKindData, sourceHead) == 40 &&
              offsetof(MultiTextKindData, sourceCont) == 77 && offsetof(MultiTextKindData, attributes) == 97 &&
              offsetof(MultiTextKindData, expression) == 98 && offsetof(MultiTextKindData, colourIndex) == 102,
              "multi-line kind data offsets");

// Rectangle (8) and line (9).
struct ShapeKindData {
    char name[14];
    std::uint8_t flags;
    std::uint8_t params15[7];
    std::uint8_t lastInOrder;        // line: evaluated after every other field
    std::uint8_t params23;
    std::uint8_t options;            // 0x02 locked
};
static_assert(sizeof(ShapeKindData) == 25 && offsetof(ShapeKindData, lastInOrder) == 22 &&
              offsetof(ShapeKindData, options) == 24, "shape kind data");

// Circle (12).
struct CircleKindData {
    char name[14];
    std::uint8_t flags;
    std::uint8_t params15[6];
    std::uint8_t options;            // 0x02 locked
};
static_assert(sizeof(CircleKindData) == 22 && offsetof(CircleKindData, options) == 21, "circle kind data");

// PDF417 (10).
struct Pdf417KindData {
    char name[14];
    std::uint8_t flags;
    std::uint16_t marker;
    std::uint8_t reserved17[4];
    char source[25];
    std::uint8_t reserved46[20];
    std::uint8_t paragraph[7];
    std::uint16_t moduleWidth;
    std::uint16_t moduleHeight;
    std::uint16_t rows;              // 0: the encoder chooses
    std::uint16_t ecLevel;
    std::uint8_t asBitmap;
    std::uint8_t structured;
    std::uint8_t reserved83[4];
    std::uint32_t expression;
    std::uint16_t dataColumns;
    std::uint8_t fixedColumns;
    std::uint8_t reserved94;
    std::uint8_t options;            // 0x04 inverse, 0x10 locked, 0x40 mirrored
};
static_assert(sizeof(Pdf417KindData) == 96 && offsetof(Pdf417KindData, marker) == 15 &&
              offsetof(Pdf417KindData, source) == 21 && offsetof(Pdf417KindData, paragraph) == 66 &&
              offsetof(Pdf417KindData, moduleWidth) == 73 && offsetof(Pdf417KindData, moduleHeight) == 75 &&
              offsetof(Pdf417KindData, rows) == 77 && offsetof(Pdf417KindData, ecLevel) == 79 &&
              offsetof(Pdf417KindData, asBitmap) == 81 && offsetof(Pdf417KindData, structured) == 82 &&
              offsetof(Pdf417KindData, expression) == 87 && offsetof(Pdf417KindData, dataColumns) == 91 &&
              offsetof(Pdf417KindData, fixedColumns) == 93 && offsetof(Pdf417KindData, options) == 95,
              "PDF417 kind data");

// Data Matrix (11).
struct DataMatrixKindData {
    char name[14];
    std::uint8_t flags;
    std::uint16_t marker;
    std::uint8_t reserved17[4];
    char source[25];
    std::uint8_t reserved46[20];
    std::uint8_t paragraph[7];
    std::uint16_t moduleWidth;
    std::uint16_t moduleHeight;
    std::uint8_t asBitmap;
    std::uint8_t structured;
    std::uint8_t reserved79[4];
    std::uint32_t expression;
    std::uint16_t paramsMarker;      // 0x55AA once initialised
    std::uint8_t options;            // 0x04 inverse, 0x10 locked, 0x40 mirrored
    std::uint8_t byte90;
    std::uint16_t rows;
    std::uint16_t columns;
    std::uint8_t eccIndex;
};
static_assert(sizeof(DataMatrixKindData) == 96 && offsetof(DataMatrixKindData, marker) == 15 &&
              offsetof(DataMatrixKindData, source) == 21 && offsetof(DataMatrixKindData, moduleWidth) == 73 &&
              offsetof(DataMatrixKindData, moduleHeight) == 75 && offsetof(DataMatrixKindData, asBitmap) == 77 &&
              offsetof(DataMatrixKindData, structured) == 78 && offsetof(DataMatrixKindData, expression) == 83 &&
              offsetof(DataMatrixKindData, paramsMarker) == 87 && offsetof(DataMatrixKindData, options) == 89 &&
              offsetof(DataMatrixKindData, byte90) == 90 && offsetof(DataMatrixKindData, rows) == 91 &&
              offsetof(DataMatrixKindData, columns) == 93 && offsetof(DataMatrixKindData, eccIndex) == 95,
              "Data Matrix kind data");

// QR Code (14).
struct QrCodeKindData {
    char name[14];
    std::uint8_t flags;
    std::uint16_t marker;
    std::uint8_t reserved17[4];
    char source[25];
    std::uint8_t reserved46[20];
    std::uint8_t paragraph[7];
    std::uint16_t moduleSize;
    std::uint16_t moduleSize2;
    std::uint8_t model;
    std::uint8_t ecLevel;
    std::uint8_t charMode;
    std::uint8_t asBitmap;
    std::uint8_t structured;
    std::uint8_t reserved82[4];
    std::uint8_t hexData;
    std::uint8_t reserved87;
    std::uint32_t expression;
    std::uint8_t reserved92[2];
    std::uint8_t options;            // 0x04 inverse, 0x10 locked, 0x40 mirrored
};
static_assert(sizeof(QrCodeKindData) == 95 && offsetof(QrCodeKindData, marker) == 15 &&
              offsetof(QrCodeKindData, source) == 21 && offsetof(QrCodeKindData, moduleSize) == 73 &&
              offsetof(QrCodeKindData, moduleSize2) == 75 && offsetof(QrCodeKindData, model) == 77 &&
              offsetof(QrCodeKindData, ecLevel) == 78 && offsetof(QrCodeKindData, charMode) == 79 &&
              offsetof(QrCodeKindData, asBitmap) == 80 && offsetof(QrCodeKindData, structured) == 81 &&
              offsetof(QrCodeKindData, hexData) == 86 && offsetof(QrCodeKindData, expression) == 88 &&
              offsetof(QrCodeKindData, options) == 94,
              "QR Code kind data");

// Codablock F (13); its structured-data element block follows at KindData 96.
struct CodablockKindData {
    char name[14];
    std::uint8_t flags;
    std::uint16_t marker;
    std::uint8_t reserved17[4];
    char source[25];
    std::uint8_t reserved46[20];
    std::uint8_t paragraph[7];
    std::uint16_t moduleWidth;
    std::uint16_t rowHeight;
    std::uint8_t asBitmap;
    std::uint8_t structured;
    std::uint8_t reserved79[4];
    std::uint16_t columns;
    std::uint8_t ignoreLineBreaks;
    std::uint8_t rowSeparatorHeight;
    std::uint8_t gs1;
    std::uint8_t reserved88[3];
    std::uint8_t options;            // 0x04 inverse, 0x10 locked, 0x40 mirrored
    std::uint32_t expression;
};
static_assert(sizeof(CodablockKindData) == 96 && offsetof(CodablockKindData, marker) == 15 &&
              offsetof(CodablockKindData, source) == 21 && offsetof(CodablockKindData, moduleWidth) == 73 &&
              offsetof(CodablockKindData, rowHeight) == 75 && offsetof(CodablockKindData, asBitmap) == 77 &&
              offsetof(CodablockKindData, structured) == 78 && offsetof(CodablockKindData, columns) == 83 &&
              offsetof(CodablockKindData, ignoreLineBreaks) == 85 &&
              offsetof(CodablockKindData, rowSeparatorHeight) == 86 && offsetof(CodablockKindData, gs1) == 87 &&
              offsetof(CodablockKindData, options) == 91 && offsetof(CodablockKindData, expression) == 92,
              "Codablock F kind data");

// MaxiCode (15).
struct MaxiCodeKindData {
    char name[14];
    std::uint8_t flags;
    std::uint8_t reserved15[3];
    std::uint8_t markers[4];
    char parts[4][25];
    std::uint8_t primary;
    std::uint8_t symbolNumber;
    std::uint8_t symbolCount;
    std::uint8_t mode;
    char postalCode[10];
    std::uint16_t country;
    std::uint16_t serviceClass;
    std::uint8_t reserved140;
    std::uint8_t asBitmap;
    std::uint8_t options;            // 0x04 inverse, 0x10 locked, 0x40 mirrored
    std::uint8_t reserved143[10];
};
static_assert(sizeof(MaxiCodeKindData) == 153 && offsetof(MaxiCodeKindData, markers) == 18 &&
              offsetof(MaxiCodeKindData, parts) == 22 && offsetof(MaxiCodeKindData, primary) == 122 &&
              offsetof(MaxiCodeKindData, symbolNumber) == 123 && offsetof(MaxiCodeKindData, symbolCount) == 124 &&
              offsetof(MaxiCodeKindData, mode) == 125 && offsetof(MaxiCodeKindData, postalCode) == 126 &&
              offsetof(MaxiCodeKindData, country) == 136 && offsetof(MaxiCodeKindData, serviceClass) == 138 &&
              offsetof(MaxiCodeKindData, asBitmap) == 141 && offsetof(MaxiCodeKindData, options) == 142,
              "MaxiCode kind data");

// Magnetic stripe (16).
struct MagstripeKindData {
    char name[14];
    std::uint8_t flags;
    std::uint8_t reserved15[2];
    std::uint8_t options;            // 0x10 locked
    std::uint8_t trackOn[3];
    std::uint8_t markers[3];         // '~' refers to fields, 127 fixed
    std::uint8_t formats[3];
    std::uint8_t binary[3];
    char track1[41];
    char track2[25];
    char track3[41];
    std::uint8_t reserved137[13];
};
static_assert(sizeof(MagstripeKindData) == 150 && offsetof(MagstripeKindData, options) == 17 &&
              offsetof(MagstripeKindData, trackOn) == 18 && offsetof(MagstripeKindData, markers) == 21 &&
              offsetof(MagstripeKindData, formats) == 24 && offsetof(MagstripeKindData, binary) == 27 &&
              offsetof(MagstripeKindData, track1) == 30 && offsetof(MagstripeKindData, track2) == 71 &&
              offsetof(MagstripeKindData, track3) == 96,
              "magnetic stripe kind data");

// RFID (17).
struct RfidKindData {
    char name[14];
    std::uint8_t flags;
    std::uint8_t reserved15[2];
    std::uint8_t options;            // 0x10 locked
    std::uint16_t marker;
    std::uint8_t reserved20;
    char source[25];
    std::uint8_t byte46;
    std::uint8_t hexData;
    std::uint8_t transponder;
    std::uint8_t startBlock;
    std::uint8_t writeProtect;
    std::uint8_t doNotDisplay;
    std::uint32_t antennaOffset;
    std::uint32_t chipOffset;
    std::uint8_t reserved60[40];
};
static_assert(sizeof(RfidKindData) == 100 && offsetof(RfidKindData, options) == 17 &&
              offsetof(RfidKindData, marker) == 18 && offsetof(RfidKindData, source) == 21 &&
              offsetof(RfidKindData, byte46) == 46 && offsetof(RfidKindData, hexData) == 47 &&
              offsetof(RfidKindData, transponder) == 48 && offsetof(RfidKindData, startBlock) == 49 &&
              offsetof(RfidKindData, writeProtect) == 50 && offsetof(RfidKindData, doNotDisplay) == 51 &&
              offsetof(RfidKindData, antennaOffset) == 52 && offsetof(RfidKindData, chipOffset) == 56,
              "RFID kind data");

// Fields every kind shares.
struct CommonKindData {
    char name[14];
    std::uint8_t flags;              // 0x80 back page
};

constexpr std::size_t kKindDataSize = 209;
constexpr std::size_t kFieldNameMax = 13;

union KindData {
    std::uint8_t raw[kKindDataSize];
    CommonKindData common;
    TextKindData text;
    BarcodeKindData barcode;
    PictureKindData picture;
    MultiTextKindData multi;
    ShapeKindData shape;
    CircleKindData circle;
    Pdf417KindData pdf417;
    DataMatrixKindData dataMatrix;
    QrCodeKindData qr;
    CodablockKindData codablock;
    MaxiCodeKindData maxi;
    MagstripeKindData stripe;
    RfidKindData rfid;
};
static_assert(sizeof(KindData) == 209, "KindData");

// Bytes of KindData a kind uses (also its working attribute block size);
// 0 for kinds outside 1..17.
std::size_t KindDataSize(int kind);

struct FieldRecord {
    std::uint8_t inUse;
    std::uint8_t reserved1[3];
    std::uint32_t cachedBitmap;      // HBITMAP slot: turned picture at a free angle
    KindData kd;
    std::uint8_t reserved217[3];
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    std::uint16_t kind;              // FieldKind
    std::int16_t rotation;           // RotationWord
    std::uint32_t longData;          // by kind: block key, HBITMAP or HMETAFILE slot
    std::int32_t anchorX;
    std::int32_t anchorY;
    std::uint32_t entryWindow;       // HWND slot of the data entry window
    std::uint8_t noPrint;
    std::uint8_t faceCheck;
    char fontName[12];
    std::uint8_t overrideFlags;      // bit 0: Windows font override on
    std::uint8_t reserved271;
    std::uint32_t undoKeys[4];
    std::int32_t referenceDepth;
    std::int32_t sortOrigin;
    std::uint8_t visited;
    std::uint8_t reserved297[3];
    std::int32_t designPosition;
    std::int32_t printPosition;
};
static_assert(sizeof(FieldRecord) == 308, "FieldRecord");
static_assert(offsetof(FieldRecord, inUse) == 0 && offsetof(FieldRecord, cachedBitmap) == 4 &&
              offsetof(FieldRecord, kd) == 8 && offsetof(FieldRecord, left) == 220 &&
              offsetof(FieldRecord, top) == 224 && offsetof(FieldRecord, right) == 228 &&
              offsetof(FieldRecord, bottom) == 232 && offsetof(FieldRecord, kind) == 236 &&
              offsetof(FieldRecord, rotation) == 238 && offsetof(FieldRecord, longData) == 240 &&
              offsetof(FieldRecord, anchorX) == 244 && offsetof(FieldRecord, anchorY) == 248 &&
              offsetof(FieldRecord, entryWindow) == 252 && offsetof(FieldRecord, noPrint) == 256 &&
              offsetof(FieldRecord, faceCheck) == 257 && offsetof(FieldRecord, fontName) == 258 &&
              offsetof(FieldRecord, overrideFlags) == 270 && offsetof(FieldRecord, undoKeys) == 272 &&
              offsetof(FieldRecord, referenceDepth) == 288 && offsetof(FieldRecord, sortOrigin) == 292 &&
              offsetof(FieldRecord, visited) == 296 && offsetof(FieldRecord, designPosition) == 300 &&
              offsetof(FieldRecord, printPosition) == 304,
              "FieldRecord offsets");
constexpr std::size_t kFieldRecordSize = sizeof(FieldRecord);

#pragma pack(pop)

// A slot holds a LongValueRef exactly when its magic is present and its key
// is nonzero.
bool HoldsLongValueRef(const void* slot);
std::uint32_t LongValueKey(const void* slot);  // 0 when no reference
void StoreLongValueRef(void* slot, std::uint32_t key);

}  // namespace tg
