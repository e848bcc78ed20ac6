#include "tg_stripe_rfid_rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tg {
namespace {

// ISO/IEC 7811: track 1 is 6-bit alphanumeric from the space, tracks 2 and
// 3 are 4-bit numeric from "0"; each character carries odd parity.
constexpr unsigned char kAlphaBase = 0x20, kAlphaLast = 0x5F, kNumericBase = 0x30, kNumericLast = 0x3F;
constexpr int kAlphaBits = 6, kNumericBits = 4;
constexpr unsigned char kAlphaStart = '%', kNumericStart = ';', kEndSentinel = '?';
constexpr int kTrackLimits[kMagstripeTrackCount] = {79, 40, 107};

int WithOddParity(int data, int bits) {
    int ones = 0;
    for (int b = 0; b < bits; ++b) ones += (data >> b) & 1;
    return (ones & 1) ? data : data | (1 << bits);
}

bool InRange(const std::string& text, unsigned char low, unsigned char high) {
    return std::all_of(text.begin(), text.end(), [=](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= low && u <= high;
    });
}

}  // namespace

int MagstripeCharCode(int track, unsigned char c) {
    if (track == 1) {
        if (c < kAlphaBase || c > kAlphaLast || c == kAlphaStart || c == kEndSentinel) return -1;
        return WithOddParity(c - kAlphaBase, kAlphaBits);
    }
    if (track != 2 && track != 3) return -1;
    // Digits and the field separator "="; the sentinels and ":", "<", ">" are control codes.
    if (!std::isdigit(c) && c != '=') return -1;
    return WithOddParity(c - kNumericBase, kNumericBits);
}

int MagstripeTrackLimit(int track, bool hex) {
    if (track < 1 || track > kMagstripeTrackCount) return 0;
    return kTrackLimits[track - 1] * (hex ? 2 : 1);
}

bool IsHexPairs(const std::string& text) {
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool MagstripeTrackTextValid(int track, bool iso, bool hex, const std::string& text) {
    if (text.empty() || static_cast<int>(text.size()) > MagstripeTrackLimit(track, hex)) return false;
    if (iso) return track == 1 ? InRange(text, kAlphaBase, kAlphaLast) : InRange(text, kNumericBase, kNumericLast);
    if (hex) return IsHexPairs(text);
    return true;
}

std::string MagstripePrintText(int track, bool hex, const std::string& text) {
    if (hex) return text;
    std::string out;
    for (char c : text)
        if (MagstripeCharCode(track, static_cast<unsigned char>(c)) >= 0) out += c;
    return out;
}

int RfidMaxDataLength(int last, int blockSize, int start, bool hex) {
    const int blocks = std::max(last - start + 1, 1);
    return blocks * std::max(blockSize, 0) * (hex ? 2 : 1);
}

RfidDriverRecord RfidDriverRecordOf(const KindData& kd, const char* data) {
    const RfidKindData& k = kd.rfid;
    RfidDriverRecord record{};
    std::memcpy(record.head, kd.raw, sizeof record.head);
    record.hexData = k.hexData;
    record.transponder = k.transponder;
    record.startBlock = k.startBlock;
    record.writeProtect = k.writeProtect;
    record.doNotDisplay = k.doNotDisplay;
    record.antennaOffset = k.antennaOffset;
    record.chipOffset = k.chipOffset;
    record.data = data;
    return record;
}

}  // namespace tg
