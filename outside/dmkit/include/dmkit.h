// EC200 encoder kit: Data Matrix ECC 200 symbols (ISO/IEC 16022) as a module
// matrix. The caller runs EC200_Initialise, EC200_Prepare and EC200_Encode
// for every symbol, then asks EC200_ModuleDark for each module.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Error numbers; 0 is success.
enum {
    EC200_ERR_FORMAT = 1013,          // format number is not 1
    EC200_ERR_BAD_SIZE = 1024,        // forced rows/columns are no ECC 200 size
    EC200_ERR_NO_FIT = 1025,          // data do not fit the forced size
    EC200_ERR_TOO_LONG = 1026,        // data do not fit the largest size
    EC200_ERR_BAD_ARGS = 1027,        // null data or result, negative length
    EC200_ERR_NOT_READY = 1030,       // encode without initialise and prepare
    EC200_ERR_BAD_MODE = 1041,        // error correction mode unknown
    EC200_ERR_MODE_UNSUPPORTED = 1042,// ECC 000-140: known, not built into this kit
    EC200_ERR_NO_TABLE = 2011,        // character table lookup: no such format
    EC200_ERR_TABLE_UNDEFINED = 2013, // character table lookup: format not defined
    EC200_ERR_NO_MEMORY = 4100
};

// Error correction modes as the kit numbers them.
enum {
    EC200_MODE_ECC000 = 0,
    EC200_MODE_ECC050 = 3,
    EC200_MODE_ECC080 = 6,
    EC200_MODE_ECC100 = 8,
    EC200_MODE_ECC140 = 12,
    EC200_MODE_ECC200 = 26
};

#define EC200_MAX_SIDE 144

// One encoded symbol; modules row by row from the top left, 1 = dark.
typedef struct EC200Result {
    uint16_t rows;
    uint16_t columns;
    uint8_t modules[EC200_MAX_SIDE * EC200_MAX_SIDE];
} EC200Result;

// Functions the kit's user supplies (the porting layer).
typedef struct EC200Porting {
    int (*ready)(void);                 // called by EC200_Initialise
    void (*startHook)(void);            // called by EC200_Prepare
    // Character table of a format: entries and count, or an error number.
    int (*lookupFormat)(int format, const uint16_t** table, int* count);
    void* (*allocate)(size_t bytes);
    void (*release)(void* block);
    // ECC 000-140 only; may be null, as this kit does not build those.
    void (*randomise)(uint16_t* words, int byteCount);
    void (*ebcdicToAscii)(unsigned char* bytes, int count);
} EC200Porting;

// Installs the porting functions (kept by pointer); null restores the defaults.
void EC200_SetPorting(const EC200Porting* porting);

int EC200_Initialise(int translateCharacters);
int EC200_Prepare(void);
// format 1; rows and columns 0 = smallest square size that holds the data.
// In the data the byte 170 stands for FNC1 when it is the first byte
// (GS1 data): there and wherever else it occurs.
int EC200_Encode(int format, int eccMode, int rows, int columns, int reserved0, int reserved1,
                 const unsigned char* data, int length, EC200Result* result);
// row and column counted from 1, row 1 at the top; 0 outside the symbol.
int EC200_ModuleDark(const EC200Result* result, int row, int column);

#ifdef __cplusplus
}
#endif
