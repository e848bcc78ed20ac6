// Label-wide settings and the server link block, as held in memory and in
// label files (packed, little-endian, identical in both builds).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tg {

#pragma pack(push, 1)

struct LabelSettings {
    char stockName[8];            // not terminated when 8 long
    std::uint8_t flags;           // see kLabel* below
    std::uint8_t printerIndex;
    std::uint16_t width;          // label units (0.1 mm)
    std::uint16_t height;
    std::uint8_t across;
    std::uint8_t speed;
    std::int16_t pitchX;
    std::int16_t pitchY;
    std::int16_t originX;
    std::int16_t originY;
    std::uint8_t emptyLabels;
    std::uint8_t density;
    char driverName[9];
    std::uint8_t down;
};
static_assert(sizeof(LabelSettings) == 36, "LabelSettings");
static_assert(offsetof(LabelSettings, flags) == 8 && offsetof(LabelSettings, printerIndex) == 9 &&
              offsetof(LabelSettings, width) == 10 && offsetof(LabelSettings, height) == 12 &&
              offsetof(LabelSettings, across) == 14 && offsetof(LabelSettings, speed) == 15 &&
              offsetof(LabelSettings, pitchX) == 16 && offsetof(LabelSettings, pitchY) == 18 &&
              offsetof(LabelSettings, originX) == 20 && offsetof(LabelSettings, originY) == 22 &&
              offsetof(LabelSettings, emptyLabels) == 24 && offsetof(LabelSettings, density) == 25 &&
              offsetof(LabelSettings, driverName) == 26 && offsetof(LabelSettings, down) == 35,
              "LabelSettings offsets");

constexpr std::uint8_t kLabelTwoSided = 0x04;
constexpr std::uint8_t kLabelFrontShown = 0x08;
constexpr std::uint8_t kLabelBackShown = 0x10;
constexpr std::uint8_t kLabelWidthCombined = 0x20;
constexpr std::uint8_t kLabelPassword = 0x40;

struct ServerLinkSlot {
    char service[15];
    char topic[15];
};
static_assert(sizeof(ServerLinkSlot) == 30, "ServerLinkSlot");

// Printer extra settings of a label, as they stand in the LinkBlock.
struct StockPart {
    char extraFile[12];           // 120
    std::uint16_t length;         // 132
    std::uint8_t mediaTracking;   // 134
    std::uint8_t setting135;      // 135 (query 66)
    std::int16_t offset136;       // 136
    std::int16_t offset138;       // 138
    std::uint8_t setting140;      // 140 (query 84)
    std::uint8_t sheetValueLow;   // 141
    std::uint8_t printMode;       // 142
    std::uint8_t mediaType;       // 143
    std::uint8_t setting144;      // 144 (query 109)
    std::int16_t setting145;      // 145 (query 112)
    std::uint8_t flip;            // 147
    std::uint8_t doubleCut;       // 148
    std::uint8_t tubeDiameter;    // 149
    std::uint8_t tubeLength;      // 150
    std::uint8_t tubePosition;    // 151
    std::uint8_t sheetValueHigh;  // 152
};
static_assert(sizeof(StockPart) == 33, "StockPart");

struct LinkBlock {
    ServerLinkSlot links[4];      // slot n serves database link n
    StockPart stock;
};
static_assert(sizeof(LinkBlock) == 153, "LinkBlock");
static_assert(offsetof(LinkBlock, stock) == 120, "LinkBlock stock part");
static_assert(offsetof(LinkBlock, stock) + offsetof(StockPart, length) == 132 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, mediaTracking) == 134 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, offset136) == 136 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, offset138) == 138 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, setting140) == 140 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, sheetValueLow) == 141 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, printMode) == 142 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, setting145) == 145 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, flip) == 147 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, tubePosition) == 151 &&
              offsetof(LinkBlock, stock) + offsetof(StockPart, sheetValueHigh) == 152,
              "LinkBlock stock offsets");

#pragma pack(pop)

}  // namespace tg
