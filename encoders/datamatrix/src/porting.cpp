// Porting layer of the encoder kit: ready flag, character tables, memory
// and EBCDIC translation.
#include "porting.h"

#include <cstdlib>

namespace gridello {
namespace {

bool g_ready = false;

int Ready() {
    g_ready = true;
    return 0;
}

void StartHook() {}

// Byte ranges (low, high) the formats accept; the kit encodes format 1.
const uint16_t kFormatTable[] = {
    0, 255,   // 1 and 11: all bytes
    0, 127,   // 2 and 12: 7-bit
    32, 126,  // 3 and 13: printable
    48, 57,   // 4 and 14: digits
    65, 90,   // 5 and 15: capitals
    97, 122,  // 6 and 16: small letters
    32, 94,   // 7 and 17: EDIFACT set
};
const uint16_t kFormat72[] = {0, 255};
constexpr int kUserFormat = 100;
const uint16_t kUserTable[] = {0, 255};

int LookupFormat(int format, const uint16_t** table, int* count) {
    if (format == 0 || format > 656) return EC200_ERR_NO_TABLE;
    int slot = -1;
    if (format >= 1 && format <= 7) slot = format - 1;
    else if (format >= 11 && format <= 17) slot = format - 11;
    if (slot >= 0) {
        *table = kFormatTable + 2 * slot;
        *count = 2;
        return 0;
    }
    if (format == 72) {
        *table = kFormat72;
        *count = 2;
        return 0;
    }
    if (format == kUserFormat) {
        *table = kUserTable;
        *count = static_cast<int>(sizeof kUserTable / sizeof kUserTable[0]);
        return 0;
    }
    return EC200_ERR_TABLE_UNDEFINED;
}

void* Allocate(size_t n) { return std::malloc(n); }
void Release(void* p) { std::free(p); }

// EBCDIC (code page 037) to ISO 8859-1.
const unsigned char kEbcdicToAscii[256] = {
      0,   1,   2,   3, 156,   9, 134, 127, 151, 141, 142,  11,  12,  13,  14,  15,
     16,  17,  18,  19, 157, 133,   8, 135,  24,  25, 146, 143,  28,  29,  30,  31,
    128, 129, 130, 131, 132,  10,  23,  27, 136, 137, 138, 139, 140,   5,   6,   7,
    144, 145,  22, 147, 148, 149, 150,   4, 152, 153, 154, 155,  20,  21, 158,  26,
     32, 160, 226, 228, 224, 225, 227, 229, 231, 241, 162,  46,  60,  40,  43, 124,
     38, 233, 234, 235, 232, 237, 238, 239, 236, 223,  33,  36,  42,  41,  59, 172,
     45,  47, 194, 196, 192, 193, 195, 197, 199, 209, 166,  44,  37,  95,  62,  63,
    248, 201, 202, 203, 200, 205, 206, 207, 204,  96,  58,  35,  64,  39,  61,  34,
    216,  97,  98,  99, 100, 101, 102, 103, 104, 105, 171, 187, 240, 253, 254, 177,
    176, 106, 107, 108, 109, 110, 111, 112, 113, 114, 170, 186, 230, 184, 198, 164,
    181, 126, 115, 116, 117, 118, 119, 120, 121, 122, 161, 191, 208, 221, 222, 174,
     94, 163, 165, 183, 169, 167, 182, 188, 189, 190,  91,  93, 175, 168, 180, 215,
    123,  65,  66,  67,  68,  69,  70,  71,  72,  73, 173, 244, 246, 242, 243, 245,
    125,  74,  75,  76,  77,  78,  79,  80,  81,  82, 185, 251, 252, 249, 250, 255,
     92, 247,  83,  84,  85,  86,  87,  88,  89,  90, 178, 212, 214, 210, 211, 213,
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57, 179, 219, 220, 217, 218, 159,};

void EbcdicToAscii(unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = kEbcdicToAscii[bytes[i]];
}

// No randomising: ECC 000-140, which use it, are not built into the kit.
const EC200Porting kPorting = {Ready, StartHook, LookupFormat, Allocate, Release, nullptr, EbcdicToAscii};

}  // namespace

const EC200Porting& Porting() { return kPorting; }
bool KitReady() { return g_ready; }

}  // namespace gridello
