// Barcode type rules: check digits, padding, validity, flags and sizes.
#include "tg_barcode_rules.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "strikod.h"
#include "tg_charset.h"
#include "tg_colour_choice.h"
#include "tg_date_macros.h"
#include "tg_dialog_services.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_references.h"
#include "tg_symbol_libs.h"

namespace tg {
namespace {

const KindData* g_current = nullptr;
POINT g_insertion{0, 0};

// Strikod's code for a Tagdesk type (the view's mapping).
int LibraryCode(int type) {
    switch (type) {
    case BC_CODE39: return TGBAR_CODE39;
    case BC_INTERLEAVED_2OF5: case BC_ITF: return TGBAR_INTERLEAVED_2OF5;
    case BC_EAN13: return TGBAR_EAN13;
    case BC_EAN8: return TGBAR_EAN8;
    case BC_INDUSTRIAL_2OF5: return TGBAR_INDUSTRIAL_2OF5;
    case BC_MATRIX_2OF5: return TGBAR_MATRIX_2OF5;
    case BC_CODE128: return TGBAR_CODE128;
    case BC_UPCA: return TGBAR_UPCA;
    case BC_UPCE: return TGBAR_UPCE;
    case BC_ADDON2: return TGBAR_ADDON2;
    case BC_ADDON5: return TGBAR_ADDON5;
    case BC_EAN128: case BC_AI_EAN128: return TGBAR_GS1_128;
    case BC_CODE93: return TGBAR_CODE93;
    case BC_CODE32: return TGBAR_CODE32;
    case BC_MSI: return TGBAR_MSI;
    case BC_CODE39_MOD10: return TGBAR_CODE39_MOD10;
    case BC_MS7: return TGBAR_MS7;
    case BC_RSS: case BC_PHARMACODE: return type;
    default: return TGBAR_CODABAR;
    }
}

bool IsCodabarStartStop(char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); }

// A buffer a Strikod call may write three characters beyond the text into.
std::vector<char> Buffer(const std::string& s) {
    std::vector<char> b(std::max<size_t>(s.size() + 4, kMaxBarContent + 4), '\0');
    std::memcpy(b.data(), s.data(), s.size());
    return b;
}

std::string Expanded(const std::string& content) {
    std::string s = content.substr(0, kMaxBarContent - 1);
    ExpandDateCodes(s);
    return s;
}

char LibCheck(int libCode, unsigned flags, const std::string& content) {
    std::vector<char> b = Buffer(content);
    return static_cast<char>(TgBar_GetBarcodeChkDigit(static_cast<DWORD>(libCode), flags, b.data()));
}

std::string WithAiCheckDigits(const std::string& content) {
    std::vector<char> b = Buffer(content);
    TgBar_CalcEAN128AIcheckDigits(b.data());
    return b.data();
}

// The mod-10 digit of DataBar's 13 digits after "01" at position 15.
std::string RssRecomputed(const std::string& content) {
    std::string s = content;
    const char c = LibCheck(TGBAR_EAN13, 0, s.substr(2, 14));
    if (c) s[15] = c;
    return s.substr(0, 16) + WithAiCheckDigits(s.substr(16));
}

unsigned MsiFlags(int option2) {
    return (option2 & (kOpt2MsiMod11 | kOpt2MsiUseOne)) ? TGBAR_FLAG_MSI_MOD11 : 0;
}

// The content with its MSI check digit(s) in the last place(s); false
// when a modulus 11 check has no digit.
bool MsiWithChecks(std::string content, int option2, std::string& out) {
    const bool two = (option2 & kOpt2MsiTwoDigits) != 0;
    if (two && content.size() < 3) content.resize(3, '0');
    const size_t last = content.size() - 1;
    const char c1 = LibCheck(TGBAR_MSI, MsiFlags(option2), two ? content.substr(0, last) : content);
    if (!c1) return false;
    content[two ? last - 1 : last] = c1;
    if (two) {
        const char c2 = LibCheck(TGBAR_MSI, 0, content);
        if (!c2) return false;
        content[last] = c2;
    }
    out = content;
    return true;
}

bool HasRule(const int* list, int n, int type) { return std::find(list, list + n, type) != list + n; }

int PrintDrvQuery(PtrWord value, int code) { return DialogPrintServices().DrvQuery(value, code); }

// A height in label units as device units of the bound driver.
int DeviceHeight(int labelUnits) {
    const RECT in{0, 0, 0, labelUnits};
    RECT out = in;
    DialogPrintServices().DrvActualToPrinter(&out, &in);
    return out.bottom - out.top;
}

int PointsToDeviceUnits(int points) { return DeviceHeight(MulDiv(points, 254, 72)); }

// GS1 DataBar measured by its library with the current field's layout;
// false when no symbol was made.
bool MeasureRss(SIZE& size, int option2, int moduleDots, const std::string& text, bool forValidation) {
    static const KindData none{};
    const BarcodeKindData& b = (g_current ? *g_current : none).barcode;
    int variant = option2 & kOpt2RssVariant;
    if (forValidation && variant == kRssExpandedStacked) variant = kRssExpanded;
    const int height = DeviceHeight(b.barHeight ? b.barHeight : kNewBarHeight);
    const int points = b.param172 ? b.param172 : kNewRssTextPoints;
    return RssMeasureField(&size, variant, 0, moduleDots, b.params185[0], b.params185[1], height,
                           (option2 & kOpt2RssComposite) ? 1 : 0, (option2 & kOpt2RssNotUccEan) ? 0 : 1, text.c_str(),
                           BarHasReadableText(b) ? 1 : 0, PointsToDeviceUnits(points),
                           (b.symbologyOptions & kOpt2RssNoParens) ? 0 : 1, (b.symbologyOptions & kOpt2RssSpaces) ? 1 : 0,
                           (b.symbologyOptions & kOpt2RssAbove) ? 1 : 0) != 0;
}

bool MeasurePharmacode(SIZE& size, int moduleDots, int barHeight, const std::string& text) {
    // The library takes the colour itself: the field's index in the driver's table.
    COLORREF colour = RGB(0, 0, 0);
    if (g_current) {
        const std::vector<COLORREF> table = DriverColourTable(g_current->barcode.asBitmap ? 1 : 0);
        const std::size_t index = g_current->barcode.dialogColour;
        if (index < table.size()) colour = table[index];
    }
    return PharmacodeMeasure(&size, static_cast<PtrWord>(moduleDots), static_cast<PtrWord>(barHeight),
                             reinterpret_cast<PtrWord>(text.c_str()), 0, colour) != 0;
}

}  // namespace

int BarLibraryCode(int drawingType) { return LibraryCode(drawingType); }

bool RssLibraryAnswers() {
    SIZE size{};
    return RssMeasureField(&size, 0, 0, 1, 0, 0, 50, 0, 1, "0100000000000000", 0, 0, 1, 0, 0) != 0;
}

bool PharmacodeLibraryAnswers() {
    SIZE size{};
    static const char kSample[] = "1234";
    return PharmacodeMeasure(&size, 1, 20, reinterpret_cast<PtrWord>(kSample), 0, 0) != 0;
}
void SetCurrentBarcodeField(const KindData* kd) { g_current = kd; }
const KindData* CurrentBarcodeField() { return g_current; }
void SetBarcodeInsertionPoint(POINT p) { g_insertion = p; }

int BarTypeToDriverType(int type) {
    switch (type) {
    case BC_ITF: return (DialogPrintServices().DrvGetCapabilities() & DC_KEEPS_TYPE_115) ? BC_ITF : BC_INTERLEAVED_2OF5;
    case BC_AI_EAN128: return BC_EAN128;
    case BC_EXTENSION: return 0;  // the extension hook: nothing installs it
    default: return type;
    }
}

bool BarTypeNeedsCheck(int type, int checkDigit) {
    if (!checkDigit) return false;
    return (type >= BC_CODABAR && type <= BC_MATRIX_2OF5 && type != BC_EXTENSION) || type == BC_UPCA ||
           type == BC_EAN128 || (type >= BC_ITF && type <= BC_RSS);
}

char CalcCheckDigit(int type, int option2, const std::string& content) {
    const int code = LibraryCode(BarTypeToDriverType(type));
    unsigned flags = 0;
    if (code == TGBAR_CODABAR && (option2 & kOpt2CodabarMod10)) flags = TGBAR_FLAG_LUHN;
    if (code == TGBAR_MSI) flags = MsiFlags(option2);
    return LibCheck(code, flags, Expanded(content));
}

bool CheckBarcodeCheckDigit(int type, std::string& content, int option2) {
    if (type == BC_CODABAR && content.size() < 3) {
        const char second = content.size() > 1 && content[1] >= '0' && content[1] <= '9' ? content[1] : '0';
        content = std::string("A") + second + "A";
    } else if (content.size() < 2) {
        content.resize(2, '0');
    }
    const size_t n = content.size() - 1;
    switch (type) {
    case BC_CODABAR: {
        std::string wrapped = content;
        if (!IsCodabarStartStop(wrapped.front())) wrapped.insert(wrapped.begin(), 'A');
        if (!IsCodabarStartStop(wrapped.back())) wrapped.push_back('A');
        const char c = CalcCheckDigit(type, option2, wrapped);
        return c == 0 || wrapped[wrapped.size() - 2] == c;
    }
    case BC_EAN128: case BC_AI_EAN128:
        return !(option2 & kOpt2AiContent) || WithAiCheckDigits(content) == content;
    case BC_CODE93: {
        std::vector<char> b = Buffer(content.substr(0, n - 1));
        const unsigned ck = static_cast<unsigned>(TgBar_GetCode93ChkDigit(b.data()));
        return static_cast<unsigned char>(content[n - 1]) == (ck & 0xFF) &&
               static_cast<unsigned char>(content[n]) == ((ck >> 8) & 0xFF);
    }
    case BC_MSI: {
        if ((option2 & kOpt2MsiTwoDigits) && content.size() < 3) content.resize(3, '0');
        std::string right;
        return MsiWithChecks(content, option2, right) && right == content;
    }
    case BC_RSS:
        if (content.compare(0, 2, "01") == 0) {
            if (content.size() < 16) return false;
            return RssRecomputed(content) == content;
        }
        return WithAiCheckDigits(content) == content;
    default: {
        const char c = CalcCheckDigit(type, 0, content);
        return c == 0 || content[n] == c;
    }
    }
}

CheckWrite AppendBarcodeCheckDigit(int type, int option2, std::string& content) {
    if (content.empty()) return kCheckSame;
    const std::string before = content;
    const size_t n = content.size() - 1;
    switch (type) {
    case BC_CODABAR: {
        const char c = CalcCheckDigit(type, option2, content);
        const size_t at = IsCodabarStartStop(content[n]) && n > 0 ? n - 1 : n;
        if (c) content[at] = c;
        break;
    }
    case BC_EAN128: case BC_AI_EAN128:
        content = WithAiCheckDigits(content);
        return kCheckWritten;
    case BC_MSI: {
        std::string right;
        if (!MsiWithChecks(content, option2, right)) return kCheckImpossible;
        content = right;
        break;
    }
    case BC_RSS:
        if (content.compare(0, 2, "01") == 0) {
            if (content.size() >= 16) content = RssRecomputed(content);
        } else {
            content = WithAiCheckDigits(content);
        }
        return kCheckWritten;
    default: {
        const char c = CalcCheckDigit(type, 0, content);
        if (c && content[n] != c) content[n] = c;
        break;
    }
    }
    return content == before ? kCheckSame : kCheckWritten;
}

unsigned BarTypeFlags(const BarcodeKindData& b) {
    unsigned flags = b.symbologyOptions & kOpt2NoPlaceholder;
    const int t = b.barType;
    if (t == BC_CODABAR || t == BC_EAN128 || t == BC_MSI || t == BC_AI_EAN128 || t == BC_RSS)
        flags |= b.symbologyOptions;
    if (t == BC_UPCA || t == BC_UPCE) flags |= (static_cast<unsigned>(BarUpcCheckPos(b)) << 8) + BarUpcSystemPos(b);
    return flags;
}

std::string DefaultBarcodeMask(int type, int option2) {
    switch (type) {
    case BC_EAN13: return std::string(13, '^');
    case BC_EAN8: case BC_MS7: return std::string(8, '^');
    case BC_UPCA: return std::string(12, '^');
    case BC_UPCE: return std::string(7, '^');
    case BC_ADDON2: return "^^";
    case BC_ADDON5: return "^^^^^";
    case BC_ITF: return std::string(14, '^');
    case BC_CODE32: return std::string(9, '^');
    case BC_RSS: {
        const int variant = option2 & kOpt2RssVariant;
        return variant == kRssExpanded || variant == kRssExpandedStacked ? "" : std::string(16, '^');
    }
    default: return "";
    }
}

bool IsDefaultBarcodeMask(const std::string& mask) {
    if (mask.empty()) return false;
    static const int kMaskTypes[] = {BC_EAN13, BC_EAN8, BC_UPCA, BC_UPCE, BC_ADDON2, BC_ADDON5, BC_ITF, BC_CODE32, BC_RSS};
    for (int t : kMaskTypes)
        if (DefaultBarcodeMask(t, 0) == mask) return true;
    return false;
}

int BarcodeContentLength(int type, const std::string& mask, int option2) {
    const std::string d = DefaultBarcodeMask(type, option2);
    return static_cast<int>(d.empty() ? mask.size() : d.size());
}

bool ValidateBarcodeContent(int libCode, const std::string& content, int option2) {
    const std::string s = Expanded(content);
    SIZE size{};
    constexpr int kCheckModule = 10, kCheckHeight = 30;
    if (libCode == BC_PHARMACODE) return MeasurePharmacode(size, kCheckModule, kCheckHeight, s);
    if (libCode == BC_RSS) return MeasureRss(size, option2, 0, s, true);
    unsigned flags = 0;
    if (libCode == TGBAR_CODABAR && (option2 & 0x20)) flags = 0x20;
    if ((libCode == TGBAR_CODE128 || libCode == TGBAR_GS1_128) && (option2 & kOpt2AiContent)) flags = TGBAR_FLAG_AI_TEXT;
    std::vector<char> b = Buffer(s);
    return TgBar_CheckOKbarcodeContent(static_cast<DWORD>(libCode), b.data(), flags) != 0;
}

bool PadBarcodeContent(std::string& content, int type, int checkDigit, int flags, const std::string& mask) {
    static const int kAlwaysCheck[] = {BC_EAN13, BC_EAN8, BC_UPCA, BC_ITF, BC_CODE32, BC_CODE39_MOD10};
    if (HasRule(kAlwaysCheck, 6, type)) checkDigit = 1;
    if ((type == BC_EAN128 && (flags & kOpt2AiContent)) || type == BC_RSS) {
        content = WithAiCheckDigits(content);
        return true;
    }
    const int fixed = BarcodeContentLength(type, mask, flags);
    if (fixed > 0 && static_cast<int>(content.size()) != fixed) content.resize(static_cast<size_t>(fixed), '0');
    bool accepted = true;
    if (!ValidateBarcodeContent(LibraryCode(type), content, flags)) {
        content.assign(content.size(), '0');
        accepted = false;
    }
    if (checkDigit && AppendBarcodeCheckDigit(type, flags, content) == kCheckImpossible) accepted = false;
    return accepted;
}

bool BarcodeContentToDriver(std::string& out, const KindData& kd) {
    const BarcodeKindData& b = kd.barcode;
    out = Expanded(std::string(b.value, strnlen(b.value, sizeof b.value)));
    PrintDrvQuery(reinterpret_cast<PtrWord>(&kd), DQ_SET_FIELD);
    std::string mask(b.mask, strnlen(b.mask, sizeof b.mask));
    PrintDrvQuery(reinterpret_cast<PtrWord>(mask.c_str()), DQ_FIELD_MASK);
    std::vector<char> buffer = Buffer(out);
    BarcodeRequest r{};
    r.first = static_cast<PtrWord>(static_cast<unsigned char>(b.marker));
    r.content = reinterpret_cast<PtrWord>(buffer.data());
    r.printable = 1;
    PrintDrvQuery(reinterpret_cast<PtrWord>(&r), kDqBarcodeRequest);
    buffer.back() = '\0';
    out = buffer.data();
    if (out.empty()) {
        out = "0";
        return false;
    }
    return true;
}

int WidthIdToDots(int widthId) { return widthId - kWidthIdBase; }

int DotsToLabelUnits(int dots) {
    const RECT hundred{0, 0, 100, 100};
    RECT device = hundred;
    DialogPrintServices().DrvActualToPrinter(&device, &hundred);
    const int per10mm = device.right - device.left;
    return per10mm > 0 ? MulDiv(dots, 100, per10mm) : dots;
}


bool BarAllowsOddWidth(int type, int ratioId) {
    static const int kAlways[] = {BC_EAN13, BC_EAN8, BC_CODE128, BC_UPCA, BC_UPCE, BC_ADDON2, BC_ADDON5,
                                  BC_EAN128, BC_CODE93, BC_CODE32, BC_MSI, BC_MS7, BC_AI_EAN128, BC_RSS};
    return HasRule(kAlways, 14, type) || ratioId != kRatio25;
}

int CalcSymbolLength(int libCode, int option2, int ratioX10, int moduleDots, const std::string& text,
                     int upcCheckPos, int upcSystemPos, int leftQuiet, int rightQuiet) {
    SIZE size{};
    constexpr int kMeasureHeight = 20;
    if (libCode == BC_PHARMACODE) return MeasurePharmacode(size, moduleDots, kMeasureHeight, text) ? size.cx : 0;
    if (libCode == BC_RSS) return MeasureRss(size, option2, moduleDots, text, false) ? size.cx : 0;
    const KindData* cur = g_current;
    const DWORD readable = cur && BarHasReadableText(cur->barcode) ? 1 : 0;
    std::vector<char> b = Buffer(text);
    return TgBar_CalcBarcodeLength(static_cast<DWORD>(libCode), static_cast<DWORD>(ratioX10), moduleDots, b.data(),
                                   readable, static_cast<DWORD>((upcCheckPos << 8) + upcSystemPos),
                                   static_cast<BYTE>(leftQuiet), static_cast<BYTE>(rightQuiet));
}

int CalcBarcodeWidth(int type, int ratioId, int widthId, int length, const std::string& text, int asBitmap,
                     const KindData& kd, int rotation) {
    const std::string s = Expanded(text);
    KindData copy = kd;
    BarcodeKindData& b = copy.barcode;
    if (BarQuietZones(b) && (type == BC_EAN13 || type == BC_UPCA || type == BC_UPCE)) SetBarReadableText(b, false);
    const KindData* saved = g_current;
    g_current = &copy;
    int width;
    if (!asBitmap) {
        PrintDrvQuery(static_cast<PtrWord>(static_cast<std::intptr_t>(rotation)), DQ_BARCODE_ORIENTATION);
        width = tgprint::DrvGetBarCodeWidthEx(type, ratioId, widthId, length, s.c_str());
        if (type == BC_MS7) width += 20;
    } else {
        const int dots = WidthIdToDots(widthId);
        width = CalcSymbolLength(LibraryCode(type), b.symbologyOptions, RatioTenths(ratioId), dots, s,
                                 BarUpcCheckPos(b), BarUpcSystemPos(b), 0, 0);
        if (BarQuietZones(b)) {
            const int q = TgBar_GetQuietZoneLgForBarcode(static_cast<DWORD>(LibraryCode(type)));
            width += (TGBAR_QUIET_LEFT(q) + TGBAR_QUIET_RIGHT(q)) * dots;
        }
        if (type == BC_MS7) width += 20;
        width = DotsToLabelUnits(width);
    }
    g_current = saved;
    return width;
}

int CalcBarcodeFieldSize(const KindData& kd) {
    const BarcodeKindData& b = kd.barcode;
    PrintDrvQuery(reinterpret_cast<PtrWord>(&kd), DQ_SET_FIELD);
    int height;
    if (!b.asBitmap) {
        RECT readable{};
        height = tgprint::DrvGetBarCodeHeight(b.barHeight, b.moduleWidth, BarHasReadableText(b) ? &readable : nullptr);
        if (height <= 0) height = b.barHeight;
    } else if (b.barType == BC_PHARMACODE) {
        height = b.barHeight;
    } else if (b.barType == BC_RSS) {
        const KindData* saved = g_current;
        g_current = &kd;
        SIZE size{};
        const std::string content = Expanded(std::string(b.value, strnlen(b.value, sizeof b.value)));
        height = MeasureRss(size, b.symbologyOptions, WidthIdToDots(b.moduleWidth), content, false)
                     ? DotsToLabelUnits(size.cy * 100) / 100
                     : b.barHeight;
        g_current = saved;
    } else {
        std::string content(b.value, strnlen(b.value, sizeof b.value));
        std::vector<char> buf = Buffer(content);
        const int hundred = DotsToLabelUnits(100 * WidthIdToDots(b.moduleWidth));
        height = TgBar_CalcBarcodeHeight(static_cast<DWORD>(LibraryCode(BarTypeToDriverType(b.barType))),
                                         static_cast<DWORD>(b.ratio), b.barHeight, BarHasReadableText(b) ? 1 : 0,
                                         buf.data(), hundred);
    }
    if (b.barType == BC_MS7) height += 20;
    return height;
}

int BuildBarcodeField(int index, const std::string& content, KindData& kd, int rotation, std::uint8_t noPrint,
                      int* outIndex, int newKind) {
    BarcodeKindData& b = kd.barcode;
    const bool follows = b.textAlignment == 0;
    if (outIndex) *outIndex = index;
    std::string oldContent;
    if (index >= 0) {
        FieldRecord* t = FieldTableLock(Model().table);
        if (t && index < Model().slotCount)
            oldContent.assign(t[index].kd.barcode.value, strnlen(t[index].kd.barcode.value, sizeof b.value));
        FieldTableUnlock(Model().table);
    }
    std::memset(b.value, 0, sizeof b.value);
    std::memcpy(b.value, content.data(), std::min(content.size(), sizeof b.value - 1));
    PrintDrvQuery(reinterpret_cast<PtrWord>(&kd), DQ_SET_FIELD);
    RECT r{g_insertion.x, g_insertion.y, g_insertion.x, g_insertion.y};
    if (index < 0 || follows) {
        const std::string mask(b.mask, strnlen(b.mask, sizeof b.mask));
        PrintDrvQuery(reinterpret_cast<PtrWord>(mask.c_str()), DQ_FIELD_MASK);
        std::vector<char> copy = Buffer(content);
        BarcodeRequest req{};
        req.first = static_cast<PtrWord>(static_cast<unsigned char>(b.marker));
        req.content = reinterpret_cast<PtrWord>(copy.data());
        PrintDrvQuery(reinterpret_cast<PtrWord>(&req), kDqBarcodeRequest);
        copy.back() = '\0';
        const std::string printable = copy.data();
        if (printable.empty()) {
            DialogShellServices().Beep();
            return 0;
        }
        const int drawType = BarTypeToDriverType(b.barType);
        r.right = r.left + CalcBarcodeWidth(drawType, b.ratio, b.moduleWidth, static_cast<int>(printable.size()),
                                            printable, b.asBitmap, kd, rotation);
        r.bottom = r.top + CalcBarcodeFieldSize(kd);
    }
    if (!b.asBitmap) {
        struct {
            std::uint8_t system, check, unused[2];
            std::uint32_t type;
        } positions{BarUpcSystemPos(b), BarUpcCheckPos(b), {0, 0}, b.barType};
        if (PrintDrvQuery(reinterpret_cast<PtrWord>(&positions), kDqUpcPositions)) {
            BarUpcSystemPos(b) = positions.system;
            BarUpcCheckPos(b) = positions.check;
        }
    }
    if (index < 0) {
        AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(newKind),
                 static_cast<std::int16_t>(rotation), 0, noPrint, 0);
        if (outIndex) *outIndex = Model().lastAdded;
        return 1;
    }
    if (follows) {
        const int withText = CalcBarcodeFieldSize(kd);
        FieldRecord* t = FieldTableLock(Model().table);
        if (t && index < Model().slotCount) t[index].noPrint = noPrint;
        FieldTableUnlock(Model().table);
        WorkingBlock(kKindBarcode) = kd;
        ApplyWorkingAttributes(index, r.right - r.left, withText);
    } else {
        FieldRecord* t = FieldTableLock(Model().table);
        if (t && index < Model().slotCount) {
            t[index].noPrint = noPrint;
            std::memcpy(&t[index].kd, &kd, sizeof kd.barcode);
        }
        FieldTableUnlock(Model().table);
    }
    if (b.marker != kSourceExpression && b.name[0]) {
        // The fields built from this one follow its new content.
        ApplyFieldReferenceToAll(index, content, oldContent);
        RecalcFieldFromReferences(0, index, true);
    }
    return 1;
}

bool BarcodeContentChangesSize(const KindData& kd, const std::string& newContent, const std::string& oldContent,
                               int rotation) {
    const BarcodeKindData& b = kd.barcode;
    if (!BarKeepsSize(b)) return true;
    switch (b.barType) {
    case BC_CODABAR: case BC_CODE39: case BC_INTERLEAVED_2OF5: case BC_INDUSTRIAL_2OF5: case BC_MATRIX_2OF5:
    case BC_CODE93: case BC_CODE32: case BC_MSI: case BC_CODE39_MOD10: case BC_PHARMACODE:
        return newContent.size() != oldContent.size();
    case BC_CODE128: case BC_EAN128: case BC_AI_EAN128: {
        const int t = BarTypeToDriverType(b.barType);
        return CalcBarcodeWidth(t, b.ratio, b.moduleWidth, static_cast<int>(newContent.size()), newContent,
                                b.asBitmap, kd, rotation) !=
               CalcBarcodeWidth(t, b.ratio, b.moduleWidth, static_cast<int>(oldContent.size()), oldContent,
                                b.asBitmap, kd, rotation);
    }
    default: return false;
    }
}

std::string BarcodeTextToOem(int libCode, const std::string& text) {
    if (libCode == TGBAR_CODE128 || libCode == TGBAR_GS1_128) return text;
    return AnsiToOem(text);
}

int FindEanFieldByName(const char* name) {
    if (!name) return -1;
    const std::vector<FieldRecord> table = TableCopy();
    for (size_t i = 0; i < table.size(); ++i) {
        const FieldRecord& r = table[i];
        if (!r.inUse || (r.kind != kKindBarcode && r.kind != kKindCounterBarcode)) continue;
        const int t = r.kd.barcode.barType;
        if (t != BC_EAN13 && t != BC_EAN8 && t != BC_UPCA && t != BC_UPCE) continue;
        if (std::strncmp(r.kd.barcode.name, name, sizeof r.kd.barcode.name) == 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tg
