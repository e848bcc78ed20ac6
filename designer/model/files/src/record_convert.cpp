// Field records to and from their 191-byte file form.
#include <algorithm>
#include <cstring>

#include "files_internal.h"
#include "tg_bytes.h"

namespace tg {

namespace {

// Text of a string slot: the referenced block's text, or the slot's own
// NUL-terminated bytes.
std::string SlotText(const char* slot, std::size_t size) {
    if (HoldsLongValueRef(slot)) return files::BlockText(LongValueKey(slot));
    std::size_t n = 0;
    while (n < size && slot[n]) ++n;
    return std::string(slot, n);
}

// First 49 characters of a text into a 50-byte file area, NUL-terminated.
void PutHead(std::uint8_t* out, const std::string& text) {
    std::size_t n = std::min(text.size(), kShortTextMax);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void Zero(KindData& kd, std::size_t from, std::size_t to) { std::memset(kd.raw + from, 0, to - from + 1); }


bool IsQuote(std::uint16_t markerWord) { return (markerWord & 0xFF) == '"'; }

// Clears the source-name bytes that the field's marker leaves unused.
void Tidy(int kind, KindData& kd) {
    switch (kind) {
    case kKindText:
        if (kd.text.marker == ' ' || kd.text.marker == '!') Zero(kd, 181, 190);
        break;
    case kKindBarcode:
        if (kd.barcode.marker == ' ' || kd.barcode.marker == '!') Zero(kd, 189, 198);
        break;
    case kKindPicture:
    case kKindBitmap:
        if (kd.picture.marker == 0x20) Zero(kd, 113, 122), Zero(kd, 129, 143);
        break;
    case kKindMultiText:
        if (kd.multi.marker == ' ') Zero(kd, 40, 50), Zero(kd, 77, 91);
        break;
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
        if (GetU16LE(kd.raw + 15) == 0x20) Zero(kd, 21, 45);
        break;
    case kKindRfid:
        if (kd.rfid.marker == 0x20) Zero(kd, 21, 45);
        break;
    case kKindMaxiCode:
        for (int n = 0; n < 4; ++n)
            if (kd.maxi.markers[n] == kMarkerNoSource) std::memset(kd.maxi.parts[n], 0, 25);
        break;
    case kKindMagstripe: {
        static const std::size_t at[3] = {30, 71, 96}, len[3] = {41, 25, 41};
        for (int n = 0; n < 3; ++n)
            if (kd.stripe.trackOn[n] && kd.stripe.markers[n] == kMarkerNoSource) std::memset(kd.raw + at[n], 0, len[n]);
        break;
    }
    default: break;
    }
}

}  // namespace

void PackRect16(std::int16_t out[4], const std::int32_t in[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[i] & 0xFFFF));
}

void UnpackRect16(std::int32_t out[4], const std::int16_t in[4]) {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
}

void PackBitmapHeader(void* out14, const void* in24) {
    BitmapHeader32 in;
    std::memcpy(&in, in24, sizeof in);
    PackedBitmapHeader out{};
    out.type = static_cast<std::int16_t>(in.type);
    out.width = static_cast<std::int16_t>(in.width);
    out.height = static_cast<std::int16_t>(in.height);
    out.widthBytes = static_cast<std::int16_t>(in.widthBytes);
    out.planes = static_cast<std::uint8_t>(in.planes);
    out.bitsPixel = static_cast<std::uint8_t>(in.bitsPixel);
    out.bits = in.bits;
    std::memcpy(out14, &out, sizeof out);
}

void UnpackBitmapHeader(void* out24, const void* in14) {
    PackedBitmapHeader in;
    std::memcpy(&in, in14, sizeof in);
    BitmapHeader32 out{in.type, in.width, in.height, in.widthBytes, in.planes, in.bitsPixel, in.bits};
    std::memcpy(out24, &out, sizeof out);
}

std::vector<std::size_t> FileSlotOffsets(int kind) {
    switch (kind) {
    case kKindText: return {125};
    case kKindBarcode: return {133};
    case kKindPicture:
    case kKindBitmap: return {93};
    case kKindMultiText: return {40};
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
    case kKindRfid: return {21};
    case kKindMaxiCode: return {22, 47, 72, 97};
    case kKindMagstripe: return {30, 71, 96};
    default: return {};
    }
}

std::size_t FileExpressionOffset(int kind) {
    switch (kind) {
    case kKindMultiText: return 98;
    case kKindPdf417: return 87;
    case kKindDataMatrix: return 83;
    case kKindCodablock: return 92;
    case kKindQrCode: return 88;
    default: return 0;
    }
}

void KindDataToFile(int kind, std::uint8_t* out, KindData& kd) {
    Tidy(kind, kd);
    const std::uint8_t* in = kd.raw;
    switch (kind) {
    case kKindText:
    case kKindCounterText:
    case kKindBarcode:
    case kKindCounterBarcode: {
        std::memcpy(out, in, 15);
        PutHead(out + 15, SlotText(kd.text.mask, sizeof kd.text.mask));
        PutHead(out + 65, SlotText(kd.text.value, sizeof kd.text.value));
        if (kind == kKindBarcode || kind == kKindCounterBarcode) {
            std::memcpy(out + 115, in + 171, 38);
        } else {
            std::memcpy(out + 115, in + 171, 29);
            out[144] = static_cast<std::uint8_t>(in[200] | 0x08);
            out[145] = in[201];
        }
        break;
    }
    case kKindPicture:
    case kKindBitmap: {
        const PictureKindData& p = kd.picture;
        std::memcpy(out, in, 15);
        // A picture's mapping mode plays it back at its size; a bitmap's
        // screen copy is made again after loading.
        if (kind == kKindPicture) PutU16LE(out + 15, static_cast<std::uint16_t>(p.mapModeOrBitmap2));
        PackBitmapHeader(out + 17, p.bitmapHeader);
        PutU16LE(out + 31, p.marker);
        std::memcpy(out + 33, p.fileName, 50);
        std::int16_t r[4];
        PackRect16(r, p.unturnedRect);
        std::memcpy(out + 83, r, 8);
        out[91] = p.byte111;
        out[92] = p.dbLink;
        std::memcpy(out + 93, p.sourceHead, 11);
        out[104] = p.paletteValid;
        std::memcpy(out + 107, p.sourceCont, 15);
        out[122] = p.flags2;
        out[123] = p.ditherOptions;
        out[124] = p.ditherValue;
        break;
    }
    case kKindMultiText:
        std::memcpy(out, in, 103);
        out[97] |= 0x08;
        if (kd.multi.marker != '"') std::memset(out + 98, 0, 4);
        break;
    case kKindRectangle:
    case kKindLine: std::memcpy(out, in, 25); break;
    case kKindCircle: std::memcpy(out, in, 22); break;
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode: {
        std::memcpy(out, in, kind == kKindQrCode ? 95 : 96);
        std::size_t e = FileExpressionOffset(kind);
        if (!IsQuote(GetU16LE(in + 15))) std::memset(out + e, 0, 4);
        if (kind == kKindCodablock) out[96] = in[87] ? in[148] : in[154];
        break;
    }
    case kKindRfid: std::memcpy(out, in, 100); break;
    case kKindMaxiCode: std::memcpy(out, in, 153); break;
    case kKindMagstripe: std::memcpy(out, in, 150); break;
    case kTrailerKind: std::memcpy(out, in, 153); break;
    default: break;
    }
}

void RecordToFile(FileFieldRecord& out, FieldRecord& rec) {
    out.inUse = rec.inUse;
    out.zero1 = 0;
    KindDataToFile(rec.kind, out.kd, rec.kd);
    std::int32_t r[4] = {rec.left, rec.top, rec.right, rec.bottom};
    PackRect16(out.rect, r);
    out.kind = rec.kind;
    out.rotation = rec.rotation;
    out.anchorX = static_cast<std::int16_t>(rec.anchorX & 0xFFFF);
    out.anchorY = static_cast<std::int16_t>(rec.anchorY & 0xFFFF);
    out.noPrint = rec.noPrint;
    out.faceCheck = rec.faceCheck;
    std::memcpy(out.fontName, rec.fontName, sizeof out.fontName);
    out.overrideFlags = rec.overrideFlags;
}

void KindDataFromFile(int kind, KindData& out, const std::uint8_t* in) {
    std::uint8_t* o = out.raw;
    switch (kind) {
    case kKindText:
    case kKindCounterText:
    case kKindBarcode:
    case kKindCounterBarcode: {
        std::memcpy(o, in, 15);
        std::memcpy(o + 15, in + 15, 50);
        o[64] = 0;
        std::memcpy(o + 93, in + 65, 50);
        o[142] = 0;
        if (kind == kKindBarcode || kind == kKindCounterBarcode) {
            std::memcpy(o + 171, in + 115, 38);
            break;
        }
        std::memcpy(o + 171, in + 115, 29);
        o[200] = in[144];
        o[201] = in[145];
        if (!(o[200] & 0x08)) {
            o[200] |= 0x08;
            o[201] = static_cast<std::uint8_t>(files::WhiteColorIndex());
        }
        if (o[201] == 0 && o[198] == 0) o[201] = static_cast<std::uint8_t>(files::WhiteColorIndex());
        break;
    }
    case kKindPicture:
    case kKindBitmap: {
        std::uint8_t f[kFileKindDataSize];
        std::memcpy(f, in, sizeof f);
        if (f[104] > 1) {
            PutU16LE(f + 31, 0x20);
            std::memset(f + 33, 0, 50);
            f[92] = 0;
            std::memset(f + 93, 0, 11);
            f[104] = 0;
            std::memset(f + 107, 0, 15);
            f[122] = f[123] = f[124] = 0;
        }
        PictureKindData& p = out.picture;
        std::memcpy(o, f, 15);
        p.mapModeOrBitmap2 = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(GetU16LE(f + 15))));
        UnpackBitmapHeader(p.bitmapHeader, f + 17);
        p.marker = GetU16LE(f + 31);
        std::memcpy(p.fileName, f + 33, 50);
        std::int16_t r[4];
        std::memcpy(r, f + 83, 8);
        UnpackRect16(p.unturnedRect, r);
        p.byte111 = f[91];
        p.dbLink = f[92];
        std::memcpy(p.sourceHead, f + 93, 11);
        p.paletteValid = f[104];
        p.palette = 0;
        std::memcpy(p.sourceCont, f + 107, 15);
        p.flags2 = f[122];
        p.ditherOptions = f[123];
        p.ditherValue = f[124];
        files::NotePictureDither(f[123], f[124]);
        break;
    }
    case kKindMultiText:
        std::memcpy(o, in, 103);
        if (!(o[97] & 0x08)) {
            o[97] |= 0x08;
            o[102] = static_cast<std::uint8_t>(files::WhiteColorIndex());
        }
        if (o[102] == 0 && o[18] == 0) o[102] = static_cast<std::uint8_t>(files::WhiteColorIndex());
        if (out.multi.marker != '"') out.multi.expression = 0;
        break;
    case kKindRectangle:
    case kKindLine: std::memcpy(o, in, 25); break;
    case kKindCircle: std::memcpy(o, in, 22); break;
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
        std::memcpy(o, in, kind == kKindQrCode ? 95 : 96);
        if (!IsQuote(GetU16LE(o + 15))) std::memset(o + FileExpressionOffset(kind), 0, 4);
        break;
    case kKindRfid: std::memcpy(o, in, 100); break;
    case kKindMaxiCode: std::memcpy(o, in, 153); break;
    case kKindMagstripe: std::memcpy(o, in, 150); break;
    case kTrailerKind: std::memcpy(o, in, 153); break;
    default: break;
    }
}

void RecordFromFile(FieldRecord& out, const FileFieldRecord& in) {
    out.inUse = in.inUse;
    out.cachedBitmap = 0;
    std::int32_t r[4];
    std::int16_t packed[4];
    std::memcpy(packed, in.rect, sizeof packed);
    UnpackRect16(r, packed);
    out.left = r[0], out.top = r[1], out.right = r[2], out.bottom = r[3];
    out.kind = in.kind;
    out.rotation = in.rotation;
    out.longData = 0;
    out.anchorX = in.anchorX;
    out.anchorY = in.anchorY;
    out.entryWindow = 0;
    out.noPrint = in.noPrint;
    out.faceCheck = in.faceCheck;
    std::memcpy(out.fontName, in.fontName, sizeof out.fontName);
    out.overrideFlags = in.overrideFlags;
    KindDataFromFile(in.kind, out.kd, in.kd);
}

}  // namespace tg
