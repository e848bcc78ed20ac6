// The character rules of magnetic stripe tracks and the data limits of
// RFID fields, shared by their sheets and the print run.
#pragma once
#include <string>

#include "tg_driver_contract.h"
#include "tg_field_record.h"

namespace tg {

constexpr int kMagstripeTrackCount = 3;

// The code a track (1 to 3) writes for a character when it is not in hex
// format, with its odd-parity bit above the data bits (bit 6 on track 1,
// bit 4 on tracks 2 and 3); -1 for a character the track does not print
// (its start and end sentinels included).
int MagstripeCharCode(int track, unsigned char c);
// Characters a track takes on its page: 79, 40 and 107, twice as many in hex.
int MagstripeTrackLimit(int track, bool hex);
// Whether a track's text obeys the page's rule: ISO format, an even number
// of hex digits, or any text; never empty.
bool MagstripeTrackTextValid(int track, bool iso, bool hex, const std::string& text);
// The text that goes to the driver: in hex format as it is, otherwise only
// the characters the track prints.
std::string MagstripePrintText(int track, bool hex, const std::string& text);

// An even number of hex digits, at least two.
bool IsHexPairs(const std::string& text);
// Characters an RFID field's data may have from start block `start` of a
// transponder whose last block is `last`, of blockSize bytes: at least one
// block, two hex digits a byte.
int RfidMaxDataLength(int last, int blockSize, int start, bool hex);
// The record an RFID field's kind data gives the driver, with `data` as its
// data text; the position, port and window slots left for the caller.
RfidDriverRecord RfidDriverRecordOf(const KindData& kd, const char* data);

}  // namespace tg
