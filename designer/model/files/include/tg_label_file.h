// The label file: the 142-byte header, 201-byte directory entries holding
// 191-byte file forms of the field records, the data blocks behind them and
// the long-data chunks that carry strings the file form cuts short.
// Little-endian and packed; identical in both builds.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tg_field_record.h"
#include "tg_label_settings.h"

namespace tg {

#pragma pack(push, 1)

// Printer extra settings as a stock file's header carries them.
struct StockBlock {
    char extraFile[12];           // 44
    std::uint16_t length;         // 56
    std::uint8_t mediaTracking;   // 58
    std::uint8_t setting59;       // 59
    std::int16_t offset60;        // 60
    std::int16_t offset62;        // 62
    std::uint8_t setting64;       // 64
    std::uint8_t reserved65;      // 65: not carried
    std::uint8_t printMode;       // 66
    std::uint8_t mediaType;       // 67
    std::uint8_t setting68;       // 68
    std::int16_t setting69;       // 69
    std::uint8_t flip;            // 71
    std::uint8_t doubleCut;       // 72
    std::uint8_t tubeDiameter;    // 73
    std::uint8_t tubeLength;      // 74
    std::uint8_t tubePosition;    // 75
    std::uint16_t sheetValue;     // 76
};
static_assert(sizeof(StockBlock) == 34, "StockBlock");

struct LabelFileHeader {
    char magic[4];                // "LAB0"
    LabelSettings settings;
    std::int16_t entries;         // fields + trailer; 0 in a stock file
    std::uint8_t version[2];      // 5, 10
    StockBlock stock;
    std::uint8_t reserved[64];
};
static_assert(sizeof(LabelFileHeader) == 142, "LabelFileHeader");
static_assert(offsetof(LabelFileHeader, settings) == 4 && offsetof(LabelFileHeader, entries) == 40 &&
              offsetof(LabelFileHeader, version) == 42 && offsetof(LabelFileHeader, stock) == 44 &&
              offsetof(LabelFileHeader, reserved) == 78,
              "LabelFileHeader offsets");
static_assert(offsetof(LabelFileHeader, stock) + offsetof(StockBlock, length) == 56 &&
              offsetof(LabelFileHeader, stock) + offsetof(StockBlock, reserved65) == 65 &&
              offsetof(LabelFileHeader, stock) + offsetof(StockBlock, setting69) == 69 &&
              offsetof(LabelFileHeader, stock) + offsetof(StockBlock, flip) == 71 &&
              offsetof(LabelFileHeader, stock) + offsetof(StockBlock, sheetValue) == 76,
              "StockBlock offsets");

constexpr std::size_t kFileKindDataSize = 153;

struct FileFieldRecord {
    std::uint8_t inUse;
    std::uint8_t zero1;
    std::uint8_t kd[kFileKindDataSize];
    std::int16_t rect[4];
    std::uint16_t kind;
    std::int16_t rotation;
    std::uint16_t zero167;
    std::int16_t anchorX;
    std::int16_t anchorY;
    std::uint16_t zero173;
    std::uint8_t noPrint;
    std::uint8_t faceCheck;
    char fontName[12];
    std::uint8_t overrideFlags;
    std::uint8_t zero190;
};
static_assert(sizeof(FileFieldRecord) == 191, "FileFieldRecord");
static_assert(offsetof(FileFieldRecord, kd) == 2 && offsetof(FileFieldRecord, rect) == 155 &&
              offsetof(FileFieldRecord, kind) == 163 && offsetof(FileFieldRecord, rotation) == 165 &&
              offsetof(FileFieldRecord, anchorX) == 169 && offsetof(FileFieldRecord, anchorY) == 171 &&
              offsetof(FileFieldRecord, noPrint) == 175 && offsetof(FileFieldRecord, faceCheck) == 176 &&
              offsetof(FileFieldRecord, fontName) == 177 && offsetof(FileFieldRecord, overrideFlags) == 189,
              "FileFieldRecord offsets");

struct LabelDirEntry {
    std::uint16_t kind;           // read as signed
    std::uint32_t offset;
    std::uint32_t size;           // main data block; 0: none
    FileFieldRecord rec;
};
static_assert(sizeof(LabelDirEntry) == 201, "LabelDirEntry");
static_assert(offsetof(LabelDirEntry, offset) == 2 && offsetof(LabelDirEntry, size) == 6 &&
              offsetof(LabelDirEntry, rec) == 10,
              "LabelDirEntry offsets");

// The 24-byte Windows BITMAP header as 32-bit Windows lays it out.
struct BitmapHeader32 {
    std::int32_t type;
    std::int32_t width;
    std::int32_t height;
    std::int32_t widthBytes;
    std::uint16_t planes;
    std::uint16_t bitsPixel;
    std::uint32_t bits;
};
static_assert(sizeof(BitmapHeader32) == 24, "BITMAP header");

struct PackedBitmapHeader {
    std::int16_t type;
    std::int16_t width;
    std::int16_t height;
    std::int16_t widthBytes;
    std::uint8_t planes;
    std::uint8_t bitsPixel;
    std::uint32_t bits;
};
static_assert(sizeof(PackedBitmapHeader) == 14, "packed BITMAP header");

struct LongDataChunkHead {
    std::uint8_t tag;             // 0xAA
    std::uint8_t type;
    std::uint8_t zero[2];
    std::uint32_t length;         // data bytes, NUL included
};
static_assert(sizeof(LongDataChunkHead) == 8, "LongDataChunk head");

#pragma pack(pop)

constexpr char kLabelMagic[4] = {'L', 'A', 'B', '0'};
constexpr std::uint8_t kVersionHigh = 5;
constexpr std::uint8_t kVersionLow = 10;
constexpr std::size_t kHeaderSize = sizeof(LabelFileHeader);
constexpr std::size_t kDirEntrySize = sizeof(LabelDirEntry);
constexpr std::uint16_t kTrailerKind = 99;

constexpr std::uint8_t kChunkTag = 0xAA;
constexpr std::uint8_t kChunkRef = 1;
constexpr std::uint8_t kChunkMask = 2;
constexpr std::uint8_t kChunkValue = 3;
constexpr std::uint8_t kChunkEnd = 255;
constexpr std::uint8_t kLongDataEndByte = 'U';
constexpr std::size_t kShortTextMax = 49;   // characters a file record keeps
constexpr std::size_t kValueMax = 77;       // characters a record's value holds
constexpr std::size_t kLinkedTextMax = 1000;

// ---- Record conversion ----
void PackRect16(std::int16_t out[4], const std::int32_t in[4]);
void UnpackRect16(std::int32_t out[4], const std::int16_t in[4]);
void PackBitmapHeader(void* out14, const void* in24);
void UnpackBitmapHeader(void* out24, const void* in14);
// out must be zero-filled; the field record is tidied (unused source-name
// bytes cleared) on the way.
void KindDataToFile(int kind, std::uint8_t* out, KindData& kd);
void RecordToFile(FileFieldRecord& out, FieldRecord& rec);
// out starts as zero bytes.
void KindDataFromFile(int kind, KindData& out, const std::uint8_t* in);
void RecordFromFile(FieldRecord& out, const FileFieldRecord& in);

// File KindData offsets of the string slots of a kind whose text may travel
// as long data (text and barcode: the source-name head only).
std::vector<std::size_t> FileSlotOffsets(int kind);
// File KindData offset of a kind's linked-text (expression) word; 0: none.
std::size_t FileExpressionOffset(int kind);

// ---- Long data ----
void PutLongDataChunkHead(void* chunk, std::uint8_t type, std::uint32_t length);
// Appends the long-data block of a slot and the value and mask to out
// (nothing when none is needed). false only when memory ran out.
bool BuildLongDataBytes(std::vector<std::uint8_t>& out, void* slot, const char* value, const char* mask, int clear);
// The same as a new movable block; 0 when none is needed. failed (may be
// null) tells a failed allocation apart from "no block".
HGLOBAL BuildLongData(void* slot, const char* value, const char* mask, int clear, bool* failed = nullptr);
// Unpacks a block: type 1 into slot as a new reference, 3 the value, 2 the
// mask (value and mask: at least 78 bytes, or null). 1, or 0 after a message.
int GetLongData(const void* block, std::size_t size, void* slot, char* valueOut, char* maskOut, int keep);

// ---- Fields carried whole (the field clipboard) ----
// The data a field's record refers to, as bytes: a text's or barcode's long
// data, a picture's metafile bits, a bitmap's rows or packed DIB, a
// symbol's data block. False (with the step's word) when they cannot be had.
bool FieldDataBytes(const FieldRecord& rec, std::vector<std::uint8_t>& out, const char** failure);
// A field rebuilt from a record and those bytes (checked against size) as
// the label reader makes one, appended to the table with fresh objects;
// the record's own words naming objects or blocks mean nothing. The new
// index, or -1 when it could not be made (nothing is left behind).
int AddFieldFromData(const FieldRecord& rec, const std::uint8_t* data, std::size_t size);

}  // namespace tg
