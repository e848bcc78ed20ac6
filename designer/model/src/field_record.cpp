#include <cstring>

#include "tg_field_record.h"

namespace tg {

const char* FieldKindWord(int kind) {
    static const char* const kWords[] = {"TEXT",      "BAR",         "AUTOTEXT", "PICTURE",  "BITMAP",
                                         "AUTOBAR",   "MULTITEXT",   "RECTANGLE", "LINE",    "PDF417",
                                         "DATAMATRIX", "CIRCLE",     "CODABLOCK-F", "QRCODE", "MaxiCode",
                                         "Magnetic Stripe", "RfID"};
    if (kind >= 1 && kind <= 17) return kWords[kind - 1];
    return "Field";
}

std::size_t KindDataSize(int kind) {
    switch (kind) {
    case kKindText:
    case kKindCounterText: return sizeof(TextKindData);
    case kKindBarcode:
    case kKindCounterBarcode: return sizeof(BarcodeKindData);
    case kKindPicture:
    case kKindBitmap: return sizeof(PictureKindData);
    case kKindMultiText: return sizeof(MultiTextKindData);
    case kKindRectangle:
    case kKindLine: return sizeof(ShapeKindData);
    case kKindCircle: return sizeof(CircleKindData);
    case kKindPdf417: return sizeof(Pdf417KindData);
    case kKindDataMatrix: return sizeof(DataMatrixKindData);
    case kKindCodablock: return sizeof(CodablockKindData);
    case kKindQrCode: return sizeof(QrCodeKindData);
    case kKindMaxiCode: return sizeof(MaxiCodeKindData);
    case kKindMagstripe: return sizeof(MagstripeKindData);
    case kKindRfid: return sizeof(RfidKindData);
    default: return 0;
    }
}

bool HoldsLongValueRef(const void* slot) {
    LongValueRef ref;
    std::memcpy(&ref, slot, sizeof ref);
    return ref.magic == kLongValueMagic && ref.key != 0;
}

std::uint32_t LongValueKey(const void* slot) {
    if (!HoldsLongValueRef(slot)) return 0;
    LongValueRef ref;
    std::memcpy(&ref, slot, sizeof ref);
    return ref.key;
}

void StoreLongValueRef(void* slot, std::uint32_t key) {
    LongValueRef ref{kLongValueMagic, key};
    std::memcpy(slot, &ref, sizeof ref);
}

}  // namespace tg
