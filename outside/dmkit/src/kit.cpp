// The kit's C interface over the ECC 200 steps.
#include <cstdlib>
#include <cstring>

#include "dmkit.h"
#include "dmkit_ecc200.h"

namespace {

constexpr unsigned char kFnc1Byte = 170;  // FNC1 in GS1 data

int DefaultReady() { return 0; }
void DefaultStartHook() {}
int DefaultLookup(int format, const uint16_t** table, int* count) {
    static const uint16_t allBytes[2] = {0, 255};
    if (format != 1) return EC200_ERR_NO_TABLE;
    *table = allBytes;
    *count = 2;
    return 0;
}
void* DefaultAllocate(size_t n) { return std::malloc(n); }
void DefaultRelease(void* p) { std::free(p); }
void DefaultRandomise(uint16_t*, int) {}
void DefaultEbcdic(unsigned char*, int) {}

const EC200Porting kDefaults = {DefaultReady, DefaultStartHook, DefaultLookup, DefaultAllocate,
                                DefaultRelease, DefaultRandomise, DefaultEbcdic};

struct KitState {
    const EC200Porting* porting = &kDefaults;
    bool initialised = false;
    bool prepared = false;
    bool translate = false;
} g_kit;

// Characters the format's table allows: a low and high byte value.
constexpr int kErrOutsideFormat = 1028;

int EncodeChecked(int format, int eccMode, int rows, int columns, const unsigned char* data, int length,
                  EC200Result* result) {
    const uint16_t* table = nullptr;
    int count = 0;
    if (int err = g_kit.porting->lookupFormat(format, &table, &count)) return err;
    if (format != 1) return EC200_ERR_FORMAT;
    if (eccMode != EC200_MODE_ECC200) {
        bool older = eccMode == EC200_MODE_ECC000 || eccMode == EC200_MODE_ECC050 ||
                     eccMode == EC200_MODE_ECC080 || eccMode == EC200_MODE_ECC100 ||
                     eccMode == EC200_MODE_ECC140;
        return older ? EC200_ERR_MODE_UNSUPPORTED : EC200_ERR_BAD_MODE;
    }
    std::vector<const dmkit::SymbolSize*> candidates;
    if (rows == 0 && columns == 0) {
        for (const dmkit::SymbolSize& s : dmkit::SymbolSizes())
            if (s.rows == s.columns) candidates.push_back(&s);
    } else if (const dmkit::SymbolSize* s = dmkit::FindSize(rows, columns)) {
        candidates.push_back(s);
    } else {
        return EC200_ERR_BAD_SIZE;
    }

    unsigned char* copy = nullptr;
    if (g_kit.translate && length > 0) {
        copy = static_cast<unsigned char*>(g_kit.porting->allocate(length));
        if (!copy) return EC200_ERR_NO_MEMORY;
        std::memcpy(copy, data, length);
        g_kit.porting->ebcdicToAscii(copy, length);
        data = copy;
    }
    std::vector<int> input(data, data + length);
    if (copy) g_kit.porting->release(copy);
    for (int& c : input) {
        bool allowed = false;
        for (int i = 0; i + 1 < count; i += 2) allowed |= c >= table[i] && c <= table[i + 1];
        if (!allowed) return kErrOutsideFormat;
    }
    if (!input.empty() && input[0] == kFnc1Byte)
        for (int& c : input)
            if (c == kFnc1Byte) c = dmkit::kFnc1;

    auto encoded = dmkit::EncodeFirstFit(input, candidates);
    if (!encoded) return candidates.size() == 1 ? EC200_ERR_NO_FIT : EC200_ERR_TOO_LONG;
    const dmkit::SymbolSize& size = *encoded->size;
    std::vector<uint8_t> modules = dmkit::PlaceModules(dmkit::AddErrorCorrection(encoded->codewords, size), size);
    result->rows = static_cast<uint16_t>(size.rows);
    result->columns = static_cast<uint16_t>(size.columns);
    std::memcpy(result->modules, modules.data(), modules.size());
    return 0;
}

}  // namespace

extern "C" {

void EC200_SetPorting(const EC200Porting* porting) { g_kit.porting = porting ? porting : &kDefaults; }

int EC200_Initialise(int translateCharacters) {
    g_kit.prepared = false;
    g_kit.translate = translateCharacters != 0;
    int err = g_kit.porting->ready();
    g_kit.initialised = err == 0;
    return err;
}

int EC200_Prepare(void) {
    if (!g_kit.initialised) return EC200_ERR_NOT_READY;
    g_kit.porting->startHook();
    g_kit.prepared = true;
    return 0;
}

int EC200_Encode(int format, int eccMode, int rows, int columns, int, int, const unsigned char* data,
                 int length, EC200Result* result) {
    if (!result || length < 0 || (!data && length > 0)) return EC200_ERR_BAD_ARGS;
    if (!g_kit.initialised || !g_kit.prepared) return EC200_ERR_NOT_READY;
    // Every encode starts from a fresh initialise.
    g_kit.initialised = g_kit.prepared = false;
    try {
        return EncodeChecked(format, eccMode, rows, columns, data, length, result);
    } catch (...) {  // std::bad_alloc from the working vectors
        return EC200_ERR_NO_MEMORY;
    }
}

int EC200_ModuleDark(const EC200Result* result, int row, int column) {
    if (!result || row < 1 || column < 1 || row > result->rows || column > result->columns) return 0;
    return result->modules[(row - 1) * result->columns + (column - 1)] != 0;
}

}  // extern "C"
