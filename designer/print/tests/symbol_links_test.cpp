// Which symbol fields a print job feeds from its database links: PDF417,
// Data Matrix, Codablock F and QR Code fields whose source is a database,
// and MaxiCode fields with a part that names a column (the postal code,
// country and class only beside a primary message).
#include <gtest/gtest.h>

#include <cstring>

#include "tg_data_links.h"
#include "tg_kind_layout.h"
#include "tg_model.h"

namespace {

constexpr std::uint8_t kTyped = 127, kOtherFields = 126, kDetached = 0x80;

tg::FieldRecord Symbol(int kind, char marker) {
    tg::FieldRecord f{};
    f.inUse = 1;
    f.kind = static_cast<std::uint16_t>(kind);
    tg::PutU16LE(f.kd.raw + tg::kSymbolMarker, static_cast<std::uint16_t>(marker));
    return f;
}

tg::FieldRecord MaxiCode(int part, std::uint8_t marker, const char* column, bool primary) {
    tg::FieldRecord f{};
    f.inUse = 1;
    f.kind = tg::kKindMaxiCode;
    for (std::uint8_t& m : f.kd.maxi.markers) m = kTyped;
    f.kd.maxi.markers[part] = marker;
    std::strcpy(f.kd.maxi.parts[part], column);
    f.kd.maxi.primary = primary ? 1 : 0;
    return f;
}

TEST(SymbolLinks, TheSymbolsADatabaseFeeds) {
    struct Case {
        const char* what;
        tg::FieldRecord field;
        bool fed;
    };
    const Case cases[] = {
        {"QR Code from a database", Symbol(tg::kKindQrCode, tg::kSourceDatabase), true},
        {"Data Matrix from a database", Symbol(tg::kKindDataMatrix, tg::kSourceDatabase), true},
        {"PDF417 from a database", Symbol(tg::kKindPdf417, tg::kSourceDatabase), true},
        {"QR Code fixed", Symbol(tg::kKindQrCode, ' '), false},
        {"Data Matrix from other fields", Symbol(tg::kKindDataMatrix, '"'), false},
        {"Codablock F from a database", Symbol(tg::kKindCodablock, tg::kSourceDatabase), true},
        {"Codablock F fixed", Symbol(tg::kKindCodablock, ' '), false},
        {"Codablock F from other fields", Symbol(tg::kKindCodablock, '"'), false},
        {"MaxiCode all typed", MaxiCode(0, kTyped, "", true), false},
        {"MaxiCode message from link 1", MaxiCode(0, 0, "NOTE", false), true},
        {"MaxiCode message from link 3", MaxiCode(0, 3, "NOTE", false), true},
        {"MaxiCode postal code with a primary message", MaxiCode(1, 0, "ZIP", true), true},
        {"MaxiCode postal code without one", MaxiCode(1, 0, "ZIP", false), false},
        {"MaxiCode part naming no column", MaxiCode(0, 0, "", true), false},
        {"MaxiCode part from other fields", MaxiCode(0, kOtherFields, "NAME", true), false},
        {"MaxiCode part detached", MaxiCode(0, kDetached, "NOTE", true), false},
    };
    for (const Case& c : cases) EXPECT_EQ(tgprint::SymbolFedByLinks(c.field), c.fed) << c.what;
}

}  // namespace
