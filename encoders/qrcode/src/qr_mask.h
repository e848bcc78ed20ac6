// Data masks, their penalty scores, format and version information.
#pragma once

#include "qr_matrix.h"

namespace squarel {

constexpr int kNoMask = 8;      // mask argument: leave the data unmasked
constexpr int kAutoMask = -1;   // mask argument: choose the best

// Whether mask pattern 0 to 7 (ISO/IEC 18004 Table 10) inverts a module.
bool MaskInverts(int pattern, int row, int col);

// 15-bit format words and the 18-bit version information word.
unsigned FormatWord(Model model, int versionIndex, int level, int maskReference);
unsigned VersionWord(int version);  // versions 7 to 40

// The symbol as painted: mask applied to the data, format word written.
// A pattern of kNoMask masks nothing and writes a zero format word.
Matrix ApplyMask(const Matrix& placed, Model model, int versionIndex, int level, int pattern, int reference);

// Penalty rules of the mask choice (Model 1 and 2).
int SameColourBlocks(const Matrix& m);     // 2x2 blocks of one colour
int LongRunPenalty(const Matrix& m);       // runs of five or more
int FinderLikePenalty(const Matrix& m);    // 1:1:3:1:1 beside a light run
int DarkBalancePenalty(const Matrix& m);   // distance of the dark share from 50 %
// Score of a Micro QR mask from its right column and bottom row.
int MicroMaskScore(const Matrix& m);

// The finished symbol for the mask argument (-1 automatic, 0 to 8).
Matrix ChooseMask(const Matrix& placed, Model model, int versionIndex, int level, int mask);

}  // namespace squarel
