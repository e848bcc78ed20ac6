// Pelo's answers on the query channel, and the language of its own texts.
#include <cstring>
#include <initializer_list>

#include "srp_driver.h"
#include "srp_texts.h"
#include "tg_bytes.h"

namespace pelo {
namespace {

constexpr unsigned kCapabilities = 0x144D;
constexpr unsigned kCapabilitiesCutter = 0x144F;
constexpr unsigned kCapabilities2 = 0x8020;
constexpr int kSpeedRange = 0x0401;    // 1..4
constexpr int kDensityRange = 0x1501;  // 1..21
constexpr int kDefaultFont = 103;
constexpr int kLongestVariable = 27;
constexpr int kFixedValue = 10;
constexpr int kPackedPair = 0x0404;
constexpr int kSensorMax = 2;
constexpr int kMediaTypeTest = 2;
constexpr int kDefaultGap = 30;
constexpr int kJobRecordSize = 92;
constexpr int kComboThirdEntry = 2;

// Barcode and text menu items the printer cannot serve.
constexpr UINT kGreyedTypeItems[] = {105, 106, 107, 111, 112, 115, 116, 117, 118, 119, 120, 121, 122};
constexpr UINT kBarcodeItemFirst = 301;
constexpr UINT kBarcodeItemLastServed = 309;
constexpr UINT kBarcodeItemLast = 340;
constexpr int kBarcodeTypesServed[] = {BC_CODABAR, BC_CODE39, BC_INTERLEAVED_2OF5, BC_EAN13, BC_EAN8,
                                       BC_CODE128, BC_UPCA,   BC_EAN128,           BC_CODE93};
constexpr int kDialogControl1603 = 1603;
constexpr UINT kDialogMenuItem120 = 120;
constexpr UINT kStyleNormalItem = 4096;
constexpr UINT kStyleBoldItem = 4098;
constexpr UINT kStyleItems[] = {kStyleNormalItem, kStyleBoldItem};
constexpr UINT kStyleItemsGreyed[] = {4100, 4104, 4352, 4354};
constexpr UINT kDialogMenuItems[] = {kDialogMenuItem120};

// Text offsets of the languages EN, FR, DE, SP, IT, KO, JA.
const char* const kLanguageCodes[] = {"EN", "FR", "DE", "SP", "IT", "KO", "JA"};
constexpr int kLanguageOffsets[] = {0, 2000, 3000, 4000, 1000, 5000, 6000};
constexpr int kLanguageCount = 7;

struct EnglishText {
    int number;
    const char* text;
};
const EnglishText kEnglish[] = {
    {SRP_TX_THERMAL_TRANSFER, SRP_EN_THERMAL_TRANSFER}, {SRP_TX_DIRECT_THERMAL, SRP_EN_DIRECT_THERMAL},
    {SRP_TX_BLACK_MARK, SRP_EN_BLACK_MARK},             {SRP_TX_GAP, SRP_EN_GAP},
    {SRP_TX_BLANK, SRP_EN_BLANK},                       {SRP_TX_INFO_TITLE, SRP_EN_INFO_TITLE},
    {SRP_TX_CODE_PAGES, SRP_EN_CODE_PAGES},             {SRP_TX_CHARACTER_SET, SRP_EN_CHARACTER_SET},
    {SRP_TX_FLASH_GROUP, SRP_EN_FLASH_GROUP},           {SRP_TX_BUFFERING, SRP_EN_BUFFERING},
    {SRP_TX_DOUBLE_BUFFERING, SRP_EN_DOUBLE_BUFFERING}, {SRP_TX_SINGLE_BUFFERING, SRP_EN_SINGLE_BUFFERING},
    {SRP_TX_FLASH, SRP_EN_FLASH},                       {SRP_TX_FLASH_NOTE, SRP_EN_FLASH_NOTE},
    {SRP_TX_FLASH_WARNING, SRP_EN_FLASH_WARNING},       {SRP_TX_PARAMETERS, SRP_EN_PARAMETERS},
    {SRP_TX_OK, SRP_EN_OK},
};

template <typename Ids>
void SetItems(HMENU menu, const Ids& ids, UINT state) {
    if (!menu || !IsMenu(menu)) return;
    for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | state);
}

void SetItemRange(HMENU menu, UINT first, UINT last, UINT state) {
    if (!menu || !IsMenu(menu)) return;
    for (UINT id = first; id <= last; ++id) EnableMenuItem(menu, id, MF_BYCOMMAND | state);
}

// {menu, number} pairs come by address: the menu in a 32-bit slot.
HMENU PairMenu(tg::PtrWord value) {
    if (!value) return nullptr;
    return static_cast<HMENU>(tg::SlotToHandle(tg::GetU32LE(reinterpret_cast<const void*>(value))));
}
int PairNumber(tg::PtrWord value) {
    return value ? tg::GetI32LE(reinterpret_cast<const std::uint8_t*>(value) + 4) : 0;
}

std::string TextArg(tg::PtrWord value) { return value ? reinterpret_cast<const char*>(value) : ""; }

}  // namespace

void Driver::ReadLanguage() {
    const int chars = Service(DS_LANGUAGE_CHARS, 0);
    char code[3] = {static_cast<char>(toupper(chars & 0xFF)), static_cast<char>(toupper((chars >> 8) & 0xFF)), 0};
    language_ = 0;
    for (int i = 0; i < kLanguageCount; ++i)
        if (std::strcmp(code, kLanguageCodes[i]) == 0) language_ = i;
}

bool Driver::LanguageText(int number, std::string* out) const {
    return screen_.LoadText(number + kLanguageOffsets[language_], out);
}

std::string Driver::TextOf(int number) const {
    std::string text;
    if (LanguageText(number, &text) || screen_.LoadText(number, &text)) return text;
    for (const EnglishText& e : kEnglish)
        if (e.number == number) return e.text;
    return std::string();
}

std::intptr_t Driver::Query(tg::PtrWord value, int code) {
    const int iv = static_cast<int>(static_cast<std::intptr_t>(value));
    auto fillCombo = [&](std::initializer_list<int> texts) {
        HWND combo = reinterpret_cast<HWND>(value);
        if (!combo || !IsWindow(combo)) return;
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        for (int n : texts) {
            const std::string s = TextOf(n);
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        }
    };
    switch (code) {
    case DQ_DRIVER_NAME:
        if (value) std::strcpy(reinterpret_cast<char*>(value), "PELO");
        systemVersion_ = GetVersion();
        if (options_.empty()) {
            cfg_.maxWidth = kMaxWidthDots;
            cfg_.maxLength = kMaxLengthSingle;
        }
        return 4;
    case DQ_CAPABILITIES: return cfg_.cutter ? kCapabilitiesCutter : kCapabilities;
    case DQ_SPEED_RANGE: return kSpeedRange;
    case DQ_DENSITY_RANGE: return kDensityRange;
    case DQ_DEFAULT_FONT: return kDefaultFont;
    case DQ_SET_SERVICE_CALLBACK:
        service_ = reinterpret_cast<DriverServiceCallbackFn>(value);
        if (port_) port_->SetStatusCallback(service_);
        return 0;
    case DQ_IS_SCALABLE_FONT: return 0;
    case DQ_DISABLE_MENU_ITEMS:
        SetItems(reinterpret_cast<HMENU>(value), kGreyedTypeItems, MF_GRAYED);
        return 0;
    case DQ_SET_COUNTER_FIELD:
        counterDescription_ = DriverCounterValue(value);
        counterMark_ = true;
        return 1;
    case DQ_MAX_VARIABLE_LENGTH: return kLongestVariable;
    case DQ_MAX_CHAR_EXTENT_ACROSS: return DotsToLabel(cfg_.maxLength, kDotsPer10mm);
    case DQ_MAX_CHAR_EXTENT_ALONG: return DotsToLabel(cfg_.maxWidth, kDotsPer10mm);
    case DQ_CAPABILITY_PROBE: case DQ_CAN_STOP_PRINTER: case DQ_IS_FIXED_FONT: case DQ_SET_BANDS:
    case DQ_TEXT_AS_IS: case DQ_PASS_COUNT: case DQ_NATIVE_PDF417: case DQ_NATIVE_MAXICODE:
    case DQ_TEXT_FILTER: case DQ_DEFAULT_SENSOR:
        return 1;
    case DQ_FIXED_VALUE: return kFixedValue;
    case DQ_ADJUST_BARCODE_MENU: {
        HMENU menu = PairMenu(value);
        const int type = PairNumber(value);
        bool served = false;
        for (int t : kBarcodeTypesServed) served = served || t == type;
        if (served) {
            SetItemRange(menu, kBarcodeItemFirst, kBarcodeItemLastServed, MF_ENABLED);
            SetItemRange(menu, kBarcodeItemLastServed + 1, kBarcodeItemLast, MF_GRAYED);
        } else {
            SetItemRange(menu, kBarcodeItemFirst, kBarcodeItemLast, MF_GRAYED);
        }
        return 0;
    }
    case DQ_DRIVER_FONT_HEIGHT:
        return value ? tg::GetU16LE(reinterpret_cast<const std::uint8_t*>(value) + 16) - kSpacingBase : 0;
    case DQ_ADJUST_BARCODE_DIALOG: {
        HWND dialog = reinterpret_cast<HWND>(value);
        if (dialog && IsWindow(dialog)) {
            if (HWND control = GetDlgItem(dialog, kDialogControl1603)) EnableWindow(control, FALSE);
            SetItems(GetMenu(dialog), kDialogMenuItems, MF_GRAYED);
        }
        return 0;
    }
    case DQ_SET_LABEL_SIZE:
        labelLength_ = static_cast<int>(value & 0xFFFF);
        labelWidth_ = static_cast<int>((value >> 16) & 0xFFFF);
        return 0;
    case DQ_SET_OPTIONS:
        options_ = TextArg(value);
        ParseOptions(options_.c_str(), cfg_);
        return 0;
    case DQ_SET_PRINTER_NAME:
        printerEntry_ = TextArg(value);
        return 0;
    case DQ_SET_FIELD:
        haveFieldBlock_ = value != 0;
        fieldBarType_ = value ? tg::GetU16LE(reinterpret_cast<const std::uint8_t*>(value) + kKindDataBarcodeType) : 0;
        return 1;
    case DQ_SET_JOB:
        if (value) {
            std::uint8_t job[kJobRecordSize];
            std::memcpy(job, reinterpret_cast<const void*>(value), sizeof job);
            jobRows_ = job[0];
            jobColumns_ = job[1];
            jobPitchX_ = tg::GetI32LE(job + 4);
            jobPitchY_ = tg::GetI32LE(job + 8);
            jobOffsetX_ = tg::GetI32LE(job + 12);
            jobOffsetY_ = tg::GetI32LE(job + 16);
            jobContinuous_ = tg::GetI32LE(job + 20);
            jobCutAtEnd_ = job[36];
        }
        return 0;
    case DQ_SET_EXTRA_FILE:
        extraFile_ = TextArg(value);
        templateMode_ = (nextTemplateMode_ & 0xFFFF) != 0;
        if (templateMode_) {
            // A new template label: the list is filled again from its fields.
            fields_.clear();
            ResetNumbering();
            imageNumber_ = 0;
        }
        return 0;
    case DQ_STOP_PRINTER: return 0;
    case DQ_DRIVER_INFO_DIALOG:
        ReadLanguage();
        screen_.ShowDriverInfo(*this);
        return 1;
    case DQ_CHECK_DIGIT_FLAG:
        checkDigit_ = value;
        return 1;
    case DQ_ADJUST_FONT_MENU: {
        HMENU menu = PairMenu(value);
        if (menu && IsMenu(menu)) {
            if (FindFont(PairNumber(value)).bold) {
                SetItems(menu, kStyleItems, MF_GRAYED);
                CheckMenuItem(menu, kStyleNormalItem, MF_BYCOMMAND | MF_UNCHECKED);
                CheckMenuItem(menu, kStyleBoldItem, MF_BYCOMMAND | MF_CHECKED);
            } else {
                SetItems(menu, kStyleItems, MF_ENABLED);
            }
            SetItems(menu, kStyleItemsGreyed, MF_GRAYED);
        }
        counterMark_ = false;
        return 1;
    }
    case DQ_PACKED_PAIR: return kPackedPair;
    case DQ_ABORT:
        if (port_) port_->SetAbort();
        copies_ = 0;
        abort_ = 1;
        return 0;
    case DQ_SENSOR_MAX: return kSensorMax;
    case DQ_SET_MEDIA_TRACKING:
        mediaTracking_ = iv;
        return 1;
    case DQ_FIELD_VARIABLE:
        variableMark_ = true;
        dataText_ = TextArg(value);
        return 1;
    case DQ_ADDON_TEXT:
        addOn_ = TextArg(value);
        return 1;
    case DQ_FIELD_MASK:
        mask_ = TextArg(value);
        return 0;
    case DQ_CAPABILITIES2: return kCapabilities2;
    case DQ_ZPL2_TEST: return cfg_.mediaTypes ? kMediaTypeTest : 0;
    case DQ_SET_MEDIA_TYPE:
        mediaType_ = iv;
        return cfg_.mediaTypes ? 1 : 0;
    case DQ_DOWNLOAD_FONT:
        if (value) {
            downloadFace_ = TextArg(value);
            downloadFlags_ = static_cast<unsigned char>(reinterpret_cast<const char*>(value)[downloadFace_.size() + 1]);
        }
        return 0;
    case DQ_SET_BITMAP_PALETTE:
        palette_ = reinterpret_cast<HPALETTE>(value);
        return 0;
    case DQ_FILL_MEDIA_TYPES:
        if (cfg_.mediaTypes) fillCombo({SRP_TX_BLANK, SRP_TX_THERMAL_TRANSFER, SRP_TX_DIRECT_THERMAL});
        else fillCombo({});
        return 1;
    case DQ_HAS_DEFAULT_PRINT_MODE: return cfg_.mediaTypes ? 1 : 0;
    case DQ_FILL_SENSOR_TYPES:
        fillCombo({SRP_TX_BLANK, SRP_TX_GAP, SRP_TX_BLACK_MARK});
        return 1;
    case DQ_SET_FIELD_NAME:
        fieldName_ = TextArg(value);
        return 1;
    case DQ_SET_CODE_PAGE:
        codePage_ = iv & 0xFF;
        return 0;
    case DQ_FULL_SETUP_FLAG:
        nextTemplateMode_ = DriverFlagValue(value) & 0xFFFF;
        return 1;
    case DQ_DEFAULT_GAP: return kDefaultGap;
    case DQ_SET_GAP_LENGTH:
        gapDots_ = LabelToDots(iv, kDotsPer10mm);
        return 1;
    case DQ_MODEL_TABLE:
        if (value) *reinterpret_cast<const char* const**>(value) = ModelWordList();
        return 1;
    case DQ_CLOCK_FIELD_TEST: case DQ_GET_ALARM: return -1;
    case DQ_INSTALL_EDIT_MENU: case DQ_INSTALL_PRINT_MENU: case DQ_MENU_COMMAND:
        ReadLanguage();
        return 0;
    case DQ_KEEP_CHANNEL_OPEN: case DQ_CLOSE_CHANNEL:
        return tgdrv::AnswerChannelQuery(code, value, &keepOpen_, port_.get());
    case DQ_NATIVE_QRCODE: return cfg_.nativeQr ? 1 : 0;
    case DQ_THIRD_ENTRY_SELECTED: {
        HWND combo = reinterpret_cast<HWND>(value);
        return combo && IsWindow(combo) && SendMessageA(combo, CB_GETCURSEL, 0, 0) == kComboThirdEntry ? 1 : 0;
    }
    case DQ_INIT:
        // Until the configured options arrive the printer is taken for an SRP770IIC.
        ParseOptions("SRP770IIC", cfg_);
        return 1;
    default: return 0;
    }
}

}  // namespace pelo
