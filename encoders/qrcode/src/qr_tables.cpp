#include "qr_tables.h"

namespace squarel {
namespace {

// Model 1 capacities (versions 1 to 14) and block counts; all blocks of a
// level hold the same number of data codewords.
const VersionCapacity kModel1[14] = {
    {26, {19, 16, 13, 9}, {1, 1, 1, 1}},         {46, {36, 30, 24, 16}, {1, 1, 1, 1}},
    {72, {57, 44, 36, 24}, {1, 1, 1, 1}},        {100, {80, 60, 50, 34}, {1, 1, 1, 1}},
    {134, {108, 82, 68, 46}, {1, 1, 1, 2}},      {170, {136, 106, 86, 58}, {1, 2, 2, 2}},
    {212, {170, 132, 108, 72}, {1, 2, 2, 3}},    {256, {208, 160, 128, 87}, {2, 2, 2, 3}},
    {306, {246, 186, 156, 102}, {2, 2, 3, 3}},   {358, {290, 222, 183, 124}, {2, 2, 3, 4}},
    {416, {336, 256, 208, 145}, {2, 4, 4, 5}},   {476, {384, 292, 244, 165}, {2, 4, 4, 5}},
    {542, {432, 332, 276, 192}, {3, 4, 4, 6}},   {610, {489, 368, 310, 210}, {3, 4, 5, 6}},
};

// ISO/IEC 18004 Table 9: Model 2 codewords and error correction blocks,
// versions 1 to 40 (data codewords = total - blocks x EC codewords per block).
struct Model2Row {
    int total;
    int ecPerBlock[4];
    int blocks[4];
};
const Model2Row kModel2Rows[40] = {
    {26, {7, 10, 13, 17}, {1, 1, 1, 1}},          {44, {10, 16, 22, 28}, {1, 1, 1, 1}},
    {70, {15, 26, 18, 22}, {1, 1, 2, 2}},         {100, {20, 18, 26, 16}, {1, 2, 2, 4}},
    {134, {26, 24, 18, 22}, {1, 2, 4, 4}},        {172, {18, 16, 24, 28}, {2, 4, 4, 4}},
    {196, {20, 18, 18, 26}, {2, 4, 6, 5}},        {242, {24, 22, 22, 26}, {2, 4, 6, 6}},
    {292, {30, 22, 20, 24}, {2, 5, 8, 8}},        {346, {18, 26, 24, 28}, {4, 5, 8, 8}},
    {404, {20, 30, 28, 24}, {4, 5, 8, 11}},       {466, {24, 22, 26, 28}, {4, 8, 10, 11}},
    {532, {26, 22, 24, 22}, {4, 9, 12, 16}},      {581, {30, 24, 20, 24}, {4, 9, 16, 16}},
    {655, {22, 24, 30, 24}, {6, 10, 12, 18}},     {733, {24, 28, 24, 30}, {6, 10, 17, 16}},
    {815, {28, 28, 28, 28}, {6, 11, 16, 19}},     {901, {30, 26, 28, 28}, {6, 13, 18, 21}},
    {991, {28, 26, 26, 26}, {7, 14, 21, 25}},     {1085, {28, 26, 30, 28}, {8, 16, 20, 25}},
    {1156, {28, 26, 28, 30}, {8, 17, 23, 25}},    {1258, {28, 28, 30, 24}, {9, 17, 23, 34}},
    {1364, {30, 28, 30, 30}, {9, 18, 25, 30}},    {1474, {30, 28, 30, 30}, {10, 20, 27, 32}},
    {1588, {26, 28, 30, 30}, {12, 21, 29, 35}},   {1706, {28, 28, 28, 30}, {12, 23, 34, 37}},
    {1828, {30, 28, 30, 30}, {12, 25, 34, 40}},   {1921, {30, 28, 30, 30}, {13, 26, 35, 42}},
    {2051, {30, 28, 30, 30}, {14, 28, 38, 45}},   {2185, {30, 28, 30, 30}, {15, 29, 40, 48}},
    {2323, {30, 28, 30, 30}, {16, 31, 43, 51}},   {2465, {30, 28, 30, 30}, {17, 33, 45, 54}},
    {2611, {30, 28, 30, 30}, {18, 35, 48, 57}},   {2761, {30, 28, 30, 30}, {19, 37, 51, 60}},
    {2876, {30, 28, 30, 30}, {19, 38, 53, 63}},   {3034, {30, 28, 30, 30}, {20, 40, 56, 66}},
    {3196, {30, 28, 30, 30}, {21, 43, 59, 70}},   {3362, {30, 28, 30, 30}, {22, 45, 62, 74}},
    {3532, {30, 28, 30, 30}, {24, 47, 65, 77}},   {3706, {30, 28, 30, 30}, {25, 49, 68, 81}},
};

struct Model2Table {
    VersionCapacity rows[40];
    Model2Table() {
        for (int v = 0; v < 40; ++v) {
            const Model2Row& r = kModel2Rows[v];
            rows[v].total = r.total;
            for (int l = 0; l < 4; ++l) {
                rows[v].data[l] = r.total - r.ecPerBlock[l] * r.blocks[l];
                rows[v].blocks[l] = r.blocks[l];
            }
        }
    }
};

// ISO/IEC 18004 Table 9, Micro QR M1 to M4: one block each; M1 has L only,
// M2 and M3 L and M, M4 L, M and Q. Data codewords count a 4-bit last one.
const VersionCapacity kMicro[4] = {
    {5, {3, 0, 0, 0}, {1, 0, 0, 0}},
    {10, {5, 4, 0, 0}, {1, 1, 0, 0}},
    {17, {11, 9, 0, 0}, {1, 1, 0, 0}},
    {24, {16, 14, 10, 0}, {1, 1, 1, 0}},
};

// ISO/IEC 18004 Table 7: Micro QR data capacity in bits.
const int kMicroDataBits[4][4] = {{20, 0, 0, 0}, {40, 32, 0, 0}, {84, 68, 0, 0}, {128, 112, 80, 0}};

// ISO/IEC 18004 Table 3: character count indicator lengths (N, A, B, K).
const int kCountBitsByClass[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
const int kMicroCountBits[4][4] = {{3, 0, 0, 0}, {4, 3, 0, 0}, {5, 4, 4, 3}, {6, 5, 5, 4}};

}  // namespace

int VersionCount(Model model) {
    switch (model) {
        case Model::Model1: return 14;
        case Model::Model2: return 40;
        default: return 4;
    }
}

const VersionCapacity& Capacity(Model model, int versionIndex) {
    static const Model2Table model2;
    switch (model) {
        case Model::Model1: return kModel1[versionIndex];
        case Model::Model2: return model2.rows[versionIndex];
        default: return kMicro[versionIndex];
    }
}

int SymbolSide(Model model, int versionIndex) {
    return model == Model::Micro ? 2 * (versionIndex + 1) + 9 : 4 * (versionIndex + 1) + 17;
}

int MicroDataBits(int versionIndex, int level) {
    if (versionIndex < 0 || versionIndex > 3 || level < 0 || level > 3) return 0;
    return kMicroDataBits[versionIndex][level];
}

int ModeIndicatorBits(Model model, int versionIndex) {
    return model == Model::Micro ? versionIndex : 4;
}

unsigned ModeIndicator(Model model, Mode mode) {
    // ISO/IEC 18004 Table 2.
    static const unsigned kFull[4] = {0x1, 0x2, 0x4, 0x8};
    return model == Model::Micro ? static_cast<unsigned>(mode) : kFull[static_cast<int>(mode)];
}

int CountIndicatorBits(Model model, int versionIndex, Mode mode) {
    if (model == Model::Micro) return kMicroCountBits[versionIndex][static_cast<int>(mode)];
    return kCountBitsByClass[VersionClass(versionIndex)][static_cast<int>(mode)];
}

bool MicroVersionAllows(int versionIndex, Mode mode) {
    return kMicroCountBits[versionIndex][static_cast<int>(mode)] > 0;
}

int VersionClass(int versionIndex) {
    return versionIndex < 9 ? 0 : versionIndex < 26 ? 1 : 2;
}

int FirstVersionOfClass(int cls) {
    static const int kFirst[3] = {0, 9, 26};
    return kFirst[cls];
}

int LastVersionOfClass(int cls) {
    static const int kLast[3] = {8, 25, 39};
    return kLast[cls];
}

}  // namespace squarel
