// Capacity, block and header tables of the three QR Code models.
#pragma once

namespace squarel {

enum class Model { Model1 = 0, Model2 = 1, Micro = 2 };
enum class Mode { Numeric = 0, Alphanumeric = 1, Byte = 2, Kanji = 3 };
enum Level { LevelL = 0, LevelM = 1, LevelQ = 2, LevelH = 3 };

struct VersionCapacity {
    int total;      // all codewords of the symbol
    int data[4];    // data codewords at L, M, Q, H (0: the level does not exist)
    int blocks[4];  // error correction blocks at L, M, Q, H
};

int VersionCount(Model model);  // 14, 40 or 4
const VersionCapacity& Capacity(Model model, int versionIndex);
int SymbolSide(Model model, int versionIndex);

// Bits in the data part of a Micro QR symbol (M1 and M3 end on a 4-bit codeword).
int MicroDataBits(int versionIndex, int level);
// Mode indicator length: 4 for Model 1 and 2, 0 to 3 for M1 to M4.
int ModeIndicatorBits(Model model, int versionIndex);
// Mode indicator value written before a segment.
unsigned ModeIndicator(Model model, Mode mode);
// Character count indicator length; 0 when the version lacks the mode.
int CountIndicatorBits(Model model, int versionIndex, Mode mode);
// Whether a Micro QR version can carry the mode at all.
bool MicroVersionAllows(int versionIndex, Mode mode);

// Version classes of Model 1 and 2 that share count indicator lengths.
int VersionClass(int versionIndex);  // 0: 1-9, 1: 10-26, 2: 27-40
int FirstVersionOfClass(int cls);
int LastVersionOfClass(int cls);

}  // namespace squarel
