// The computing exports: properties, checks, lengths, and the Code 128,
// Code 93 and GS1-128 services the drivers reach through Tagdesk.
#include <algorithm>
#include <vector>

#include "exports_common.h"
#include "tg_charset.h"

using namespace strikod;

namespace {

// The exported table: the core's records in the callers' layout.
const Ean128AIRecord* ExportedAiTable() {
    static const std::vector<Ean128AIRecord> table = [] {
        std::vector<Ean128AIRecord> t;
        for (int i = 0; i <= kAiCount; ++i) {
            const AiRecord& r = kAiTable[i];
            t.push_back({r.ai, r.codeLength, r.dataLength, r.numeric, r.variable, r.predefined, r.aiLength});
        }
        return t;
    }();
    return table.data();
}

static_assert(sizeof(Ean128AIRecord) == 7 * sizeof(void*), "seven pointer-width words");

}  // namespace

extern "C" {

void STRIKOD_CALL Bar_CalcBarcodeRectangle(DWORD type, DWORD rotation, int barHeight, DWORD ratio, int moduleWidth,
                                           char* data, DWORD humanReadable, DWORD textFlags, BYTE leftQuiet,
                                           BYTE rightQuiet, int* outWidth, int* outHeight) {
    Guarded([&] {
        int length = TgBar_CalcBarcodeLength(type, ratio, moduleWidth, data, humanReadable, textFlags, leftQuiet,
                                             rightQuiet);
        int height = SymbolHeight(type, humanReadable != 0, barHeight, moduleWidth * 100);
        if (type == kMs7) {
            length += 28 * moduleWidth + 16;
            height += 16;
        }
        if (rotation % 2) std::swap(length, height);
        if (outWidth) *outWidth = length;
        if (outHeight) *outHeight = height;
        return 0;
    }, 0);
}

int STRIKOD_CALL TgBar_CheckOKbarcodeContent(DWORD type, char* data, DWORD flags) {
    return Guarded([&] { return data && ContentOk(type, data, flags) ? 1 : 0; }, 0);
}

int STRIKOD_CALL Bar_CheckOKbarcodeContent(DWORD type, char* data, DWORD flags) {
    return TgBar_CheckOKbarcodeContent(type, data, flags);
}

int STRIKOD_CALL Bar_DataHasOkChkDigit(DWORD type, char* data, BYTE flags) {
    return Guarded([&] {
        if (!data || type > kLastType) return 0;
        std::string text = data;
        const int ok = DataHasOkCheck(type, text, flags) ? 1 : 0;
        WriteText(data, text);  // padded by at most three characters
        return ok;
    }, 0);
}

int STRIKOD_CALL Bar_GetDataLengthFromType(DWORD type) { return FixedDataLength(type); }
int STRIKOD_CALL Bar_IsCheckDigitCompulsory(DWORD type) { return CheckDigitCompulsory(type) ? 1 : 0; }
int STRIKOD_CALL Bar_IsCheckDigitPossible(DWORD type) { return CheckDigitPossible(type) ? 1 : 0; }

int STRIKOD_CALL Bar_MakeChkDigitsInData(DWORD type, BYTE flags, char* data) {
    return Guarded([&] {
        if (!data) return 0;
        std::string text = data;
        const int r = MakeCheckInData(type, flags, text);
        WriteText(data, text);
        return r;
    }, 0);
}

int STRIKOD_CALL TgBar_CalcBarcodeHeight(DWORD type, DWORD, int barHeight, DWORD humanReadable, char*,
                                         int moduleWidthX100) {
    return SymbolHeight(type, humanReadable != 0, barHeight, moduleWidthX100);
}

int STRIKOD_CALL TgBar_CalcBarcodeLength(DWORD type, DWORD ratio, int moduleWidth, char* data, DWORD humanReadable,
                                         DWORD textFlags, BYTE leftQuiet, BYTE rightQuiet) {
    return Guarded([&] {
        std::string text = Text(data);
        // Lengths are those of the OEM form the printers receive.
        if (type != kCode128 && type != kGs1_128) text = tg::AnsiToOem(text);
        return SymbolLength(type, ratio, moduleWidth, text, humanReadable != 0, textFlags, leftQuiet, rightQuiet);
    }, 0);
}

int STRIKOD_CALL TgBar_CalcEAN128AIcheckDigits(char* data) {
    return Guarded([&] {
        if (!data) return -1;
        std::string text = data;
        const int r = CalcAiCheckDigits(text);
        WriteText(data, text);
        return r;
    }, -1);
}

int STRIKOD_CALL TgBar_CalcUPCEcheckDigit(char* data) {
    return Guarded([&] {
        std::string text;
        if (!ReadText(data, 7, text)) return 0;
        return static_cast<int>(static_cast<unsigned char>(UpcECheck(text)));
    }, 0);
}

int STRIKOD_CALL TgBar_ControlCharsBeforeLowercase(char* text) {
    return text ? ControlCharsBeforeLowercase(reinterpret_cast<const uint8_t*>(text)) : 0;
}

int STRIKOD_CALL TgBar_LowercaseCharsBeforeControl(char* text) {
    return text ? LowercaseCharsBeforeControl(reinterpret_cast<const uint8_t*>(text)) : 0;
}

int STRIKOD_CALL TgBar_EncodeShortestCode128FromAscii(char* out, const char* in, DWORD addFnc1) {
    return Guarded([&] {
        if (!out) return 0;
        const std::string key = Text(in);
        const std::string internal = EncodeCode128(key, addFnc1 != 0);
        const size_t room = 2 * key.size() + 4;
        if (internal.empty() || internal.size() > room) {
            out[0] = static_cast<char>(255);  // nothing encoded
            return 0;
        }
        std::memcpy(out, internal.data(), internal.size());
        if (internal.size() < room) out[internal.size()] = 0;
        return 1;
    }, 0);
}

int STRIKOD_CALL TgBar_GetBarcodeChkDigit(DWORD type, DWORD flags, char* data) {
    return Guarded([&] {
        if (!data) return 0;
        return static_cast<int>(static_cast<unsigned char>(CheckChar(type, flags, data)));
    }, 0);
}

int STRIKOD_CALL TgBar_GetCode93ChkDigit(char* internalText) {
    return Guarded([&] { return static_cast<int>(Code93Check(Text(internalText))); }, 0);
}

const Ean128AIRecord* STRIKOD_CALL TgBar_GetEan128AItab(void) {
    return Guarded([] { return ExportedAiTable(); }, static_cast<const Ean128AIRecord*>(nullptr));
}

char* STRIKOD_CALL TgBar_GetNextAIfieldFromString(char* text, char* field, const Ean128AIRecord** record,
                                                  int* index, char** aiPosition) {
    return Guarded([&]() -> char* {
        if (!text) return nullptr;
        AiField f;
        if (!NextAiField(text, 0, f)) return nullptr;
        if (field) WriteText(field, f.data);
        if (record) *record = ExportedAiTable() + f.index;
        if (index) *index = f.index;
        if (aiPosition) *aiPosition = text + f.aiPos;
        return text + f.next;
    }, static_cast<char*>(nullptr));
}

int STRIKOD_CALL TgBar_GetQuietZoneLgForBarcode(DWORD type) { return static_cast<int>(QuietZoneWord(type)); }

void STRIKOD_CALL TgBar_MakeHumanReadableEAN128(char* out, char* in, DWORD byAI, DWORD showQuoted) {
    Guarded([&] {
        if (out) WriteText(out, HumanReadableGs1(Text(in), byAI != 0, showQuoted != 0));
        return 0;
    }, 0);
}

int STRIKOD_CALL TgBar_MakeInternalCode93(char* out, const char* in, int* ok) {
    return Guarded([&] {
        bool good = false;
        const std::string internal = InternalCode93(Text(in), good);
        if (ok) *ok = good ? 1 : 0;
        if (out) WriteText(out, internal);
        return static_cast<int>(internal.size());
    }, 0);
}

}  // extern "C"
