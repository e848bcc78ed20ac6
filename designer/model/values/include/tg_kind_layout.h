// Places in a field's kind data that the content engine reads and writes
// beyond the named members of FieldRecord: the paragraph settings of
// multi-line texts and symbols, data-length words, line pitch, tab stops,
// link bytes and the database file names (offsets into KindData).
#pragma once
#include <cstdint>
#include <string>

#include "tg_bytes.h"
#include "tg_field_record.h"

namespace tg {

// Multi-line text (7).
constexpr std::size_t kMultiFlags = 14;         // 0x10: the database value is the text itself
constexpr std::size_t kMultiDataLength = 15;    // u16
constexpr std::size_t kMultiLinePitch = 22;     // u8, label units; 0: natural
constexpr std::size_t kMultiTabStops = 35;      // u32, bit i: a stop at column MulDiv(i, 77, 32)
constexpr std::size_t kMultiDbLink = 51;
constexpr std::size_t kMultiFileName = 52;      // char[20]
constexpr std::size_t kMultiSkip = 72;
constexpr std::size_t kMultiLineLimit = 73;
constexpr std::size_t kMultiCount = 74;
constexpr std::size_t kMultiWholeParagraph = 75;
constexpr std::size_t kMultiLineLength = 76;    // u8, 0-250
constexpr std::size_t kMultiAnsi = 92;
constexpr std::size_t kMultiState = 97;         // 0x80: the database text is UTF-8

// PDF417 (10), Data Matrix (11), Codablock F (13), QR Code (14).
constexpr std::size_t kSymbolFlags = 14;        // 0x10: the database value is the data itself
constexpr std::size_t kSymbolMarker = 15;       // u16
constexpr std::size_t kSymbolDataLength = 17;   // u16
constexpr std::size_t kSymbolDbLink = 20;
constexpr std::size_t kSymbolSource = 21;       // char[25]
constexpr std::size_t kSymbolFileName = 46;     // char[20]
constexpr std::size_t kSymbolSkip = 66;
constexpr std::size_t kSymbolLineLimit = 67;
constexpr std::size_t kSymbolCount = 68;
constexpr std::size_t kSymbolWholeParagraph = 69;
constexpr std::size_t kSymbolLineLength = 70;   // u16
constexpr std::size_t kSymbolAnsi = 72;

// The most data a symbol field takes from a database record: what the
// kind's dialog encodes at most (PDF417, Data Matrix) or what the largest
// symbol holds (QR Code: version 40-L, numeric); the MaxiCode message as
// its page limits it.
constexpr std::size_t kPdf417DataRoom = 1999;
constexpr std::size_t kDataMatrixDataRoom = 3120;
constexpr std::size_t kQrCodeDataRoom = 7089;
constexpr std::size_t kCodablockDataRoom = 2727;
constexpr std::size_t kMaxiMessageRoomWithPrimary = 84, kMaxiMessageRoomWithout = 94;

// RFID (17).
constexpr std::size_t kRfidDataLength = 15;     // u16
constexpr std::size_t kRfidDbLink = 20;

// Single-line texts and counter texts.
constexpr std::size_t kTextOptions = 197;       // 0x80: fixed field length
constexpr std::size_t kTextStartPosition = 199; // 1-based, in the referenced data
// Barcodes and counter barcodes.
constexpr std::size_t kBarOptions = 201;        // 0x80: fixed field length
constexpr std::size_t kBarStartPosition = 205;
constexpr std::uint8_t kFixedFieldLength = 0x80;

// Single-line texts: state byte bit 0x80, the database value is UTF-8.
constexpr std::uint8_t kTextUtf8 = 0x80;
constexpr std::uint8_t kTextFixedSize = 0x04;

constexpr std::uint8_t kTextInSource = 0x10;
constexpr std::size_t kStoredFileNameMax = 19;

// Barcodes: the pad-to-even flag of Interleaved 2 of 5 in the symbology byte.
constexpr std::uint8_t kBarPadToEven = 0x10;

// A field's paragraph settings.
struct ParagraphSettings {
    int flags = 0;
    int skip = 0;
    int count = 0;
    bool wrap = false;
    bool wholeParagraph = false;
    int lineLength = 0;
    bool ansi = false;
    bool utf8 = false;
};

// Where a kind keeps its paragraph settings.
struct ParagraphPlaces {
    std::size_t flags, skip, count, lineLimit, wholeParagraph, lineLength;
    bool wideLineLength;  // u16, else u8
    std::size_t ansi;
    std::size_t utf8State;  // 0: the kind has no UTF-8 flag
};
constexpr ParagraphPlaces kMultiParagraphPlaces{kMultiFlags, kMultiSkip, kMultiCount, kMultiLineLimit,
                                                kMultiWholeParagraph, kMultiLineLength, false, kMultiAnsi,
                                                kMultiState};
constexpr ParagraphPlaces kSymbolParagraphPlaces{kSymbolFlags, kSymbolSkip, kSymbolCount, kSymbolLineLimit,
                                                 kSymbolWholeParagraph, kSymbolLineLength, true, kSymbolAnsi, 0};

inline ParagraphSettings ReadParagraphSettings(const KindData& kd, const ParagraphPlaces& at) {
    ParagraphSettings p;
    p.flags = kd.raw[at.flags];
    p.skip = kd.raw[at.skip];
    p.count = kd.raw[at.count];
    p.wrap = kd.raw[at.lineLimit] != 0;
    p.wholeParagraph = kd.raw[at.wholeParagraph] != 0;
    p.lineLength = at.wideLineLength ? GetU16LE(kd.raw + at.lineLength) : kd.raw[at.lineLength];
    p.ansi = kd.raw[at.ansi] != 0;
    p.utf8 = at.utf8State && (kd.raw[at.utf8State] & 0x80) != 0;
    return p;
}

inline ParagraphSettings MultiParagraphs(const KindData& kd) { return ReadParagraphSettings(kd, kMultiParagraphPlaces); }
inline ParagraphSettings SymbolParagraphs(const KindData& kd) {
    return ReadParagraphSettings(kd, kSymbolParagraphPlaces);
}

inline std::uint32_t MultiTabStops(const KindData& kd) { return GetU32LE(kd.raw + kMultiTabStops); }

}  // namespace tg
