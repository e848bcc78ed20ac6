// Vostel's answers on the query channel.
#include <cstring>

#include "epl_driver.h"
#include "epl_filter.h"

namespace vostel {
namespace {

constexpr char kDriverName[] = "VOSTEL";
constexpr std::size_t kJobRecordSize = 92;
constexpr std::size_t kDateRecordSize = 9;  // the shorter of the two records that arrive
constexpr std::uint32_t kDialogControlEan128 = 1601;
constexpr unsigned kCapsBase = 0x3458;
constexpr unsigned kCapsClock = 0x34DC;
constexpr unsigned kCaps2Qb = 0x68;
constexpr unsigned kCaps2Other = 0x78;
constexpr int kDefaultFont = 102;
constexpr int kPackedPair = 0x0606;
constexpr int kDefaultGap = 30;
constexpr int kFixedValue = 10;
constexpr int kCapsQb = 2;  // answer of queries 94 and 95 on the QB series

void GreyItems(HMENU menu, std::initializer_list<UINT> ids) {
    if (!menu || !IsMenu(menu)) return;
    for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

bool HasItem(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1); }

// A value that points at a pair of 32-bit words {menu, type or font}.
HMENU PairMenu(tg::PtrWord value, int* second = nullptr) {
    if (!value) return nullptr;
    const auto* pair = reinterpret_cast<const std::int32_t*>(value);
    if (second) *second = pair[1];
    return static_cast<HMENU>(tg::SlotToHandle(static_cast<std::uint32_t>(pair[0])));
}

bool OneOf(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

}  // namespace

void Driver::FillCombo(tg::PtrWord combo, std::initializer_list<int> strings) {
    HWND box = reinterpret_cast<HWND>(combo);
    if (!box || !IsWindow(box)) return;
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (int id : strings) {
        const std::string text = ui_.Text(id);
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

int Driver::AdjustBarcodeMenu(tg::PtrWord value) {
    int type = 0;
    HMENU menu = PairMenu(value, &type);
    type &= 0xFFFF;
    const bool smallQb = opt_.IsQb() || opt_.model == 20;
    int n;
    if (OneOf(type, {BC_CODABAR, BC_CODE39, BC_INTERLEAVED_2OF5, BC_CODE128, BC_EAN128, BC_CODE93, BC_ITF,
                     BC_CODE39_MOD10}))
        n = opt_.model == 20 ? 8 : 10;
    else if (OneOf(type, {BC_EAN13, BC_EAN8, BC_UPCA, BC_UPCE}))
        n = smallQb ? 8 : 4;
    else
        return 0;
    if (menu && IsMenu(menu)) {
        constexpr UINT kFirst = 301, kLast = 308;
        EnableMenuItem(menu, kFirst, MF_BYCOMMAND | MF_ENABLED);
        for (UINT id = 304; id <= static_cast<UINT>(300 + n); ++id) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
        for (UINT id = static_cast<UINT>(301 + n); id <= kLast; ++id) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    }
    return 1;
}

void Driver::FilterText(tg::PtrWord value) {
    if (!value) return;
    auto* record = reinterpret_cast<const DriverTextRecord*>(value);
    char* text = reinterpret_cast<char*>(record->text);
    if (!text || !*text) return;
    const std::string filtered = EplFilterPrintable(static_cast<int>(record->font), codePage_, text);
    std::memcpy(text, filtered.data(), filtered.size());  // same length
}

int Driver::Query(tg::PtrWord value, int code) {
    const int iv = static_cast<int>(static_cast<std::intptr_t>(value));
    const char* text = reinterpret_cast<const char*>(value);
    switch (code) {
    case DQ_MENU_COMMAND_NO_PARENT: return ServiceCommand(nullptr);
    case DQ_DRIVER_NAME:
        if (value) std::strcpy(reinterpret_cast<char*>(value), kDriverName);
        return static_cast<int>(sizeof kDriverName - 1);
    case DQ_CAPABILITIES: return static_cast<int>((opt_.clock ? kCapsClock : kCapsBase) | (opt_.cutter ? 0x2 : 0));
    case DQ_SPEED_RANGE: return EplSpeedRange(opt_);
    case DQ_DENSITY_RANGE: return EplDensityRange(opt_);
    case DQ_DEFAULT_FONT: return kDefaultFont;
    case DQ_SET_SERVICE_CALLBACK:
        service_ = reinterpret_cast<DriverServiceCallbackFn>(value);
        if (port_) port_->SetStatusCallback(service_);
        return 0;
    case DQ_NEXT_PASS: return NextPass();
    case DQ_DISABLE_MENU_ITEMS:
        GreyItems(reinterpret_cast<HMENU>(value), {105, 106, 116, 117, 119});
        return 0;
    case DQ_DISABLE_MORE_MENU_ITEMS:
        GreyItems(reinterpret_cast<HMENU>(value), {310, 311, 312, 360, 361, 362, 307, 309});
        return 0;
    case DQ_SET_COUNTER_FIELD:
        counter_ = DriverCounterValue(value);
        counterMark_ = true;
        return 1;
    case DQ_MAX_VARIABLE_LENGTH: return static_cast<int>(kMaxVariableValue);
    case DQ_LEFT_ORIGIN: {
        const int r = (opt_.maxWidthDots - iv) / 2;
        return r < 0 ? 0 : r;
    }
    case DQ_FIXED_VALUE: return kFixedValue;
    case DQ_ADJUST_BARCODE_MENU: return AdjustBarcodeMenu(value);
    case DQ_ADJUST_BARCODE_DIALOG: {
        HWND dialog = reinterpret_cast<HWND>(value);
        if (dialog && IsWindow(dialog)) {
            const bool ean128 = OwnBarcodeType() == BC_EAN128;
            if (ean128) CheckDlgButton(dialog, kDialogControlEan128, BST_UNCHECKED);
            EnableWindow(GetDlgItem(dialog, kDialogControlEan128), ean128 ? FALSE : TRUE);
        }
        return 1;
    }
    case DQ_SET_LABEL_SIZE:
        if (value & 0xFFFF) labelLength_ = static_cast<int>(value & 0xFFFF);
        labelWidthWord_ = static_cast<int>((value >> 16) & 0xFFFF);
        return 0;
    case DQ_SET_OPTIONS:
        ParseEplOptions(text ? std::string(text).c_str() : "", opt_);
        return 0;
    case DQ_SET_PRINTER_NAME:
        printerEntry_ = text ? text : "";
        return 0;
    case DQ_SET_FIELD:
        fieldBlock_ = reinterpret_cast<std::uint8_t*>(value);
        return 1;
    case DQ_SET_JOB:
        if (value) std::memcpy(job_, reinterpret_cast<const void*>(value), kJobRecordSize);
        return 0;
    case DQ_SET_EXTRA_FILE:
        extraFile_ = text ? text : "";
        dates_ = DateFormats{};
        variableBitmap_ = false;
        writeError_ = false;
        formOpen_ = false;
        wholeLabel_ = opt_.formVariables ? wholeLabelNext_ != 0 : true;
        return 0;
    case DQ_SET_EXTRA_FILE_BYTE:
        extraFileByte_ = static_cast<std::uint8_t>(value & 0xFF);
        return 0;
    case DQ_DRIVER_INFO_DIALOG:
        ui_.DriverInfo(GetActiveWindow());
        return 1;
    case DQ_CHECK_DIGIT_FLAG:
        checkDigit_ = value != 0;
        return 1;
    case DQ_FILL_BUFFER_DIGITS: case DQ_GET_MARGINS: case DQ_IS_FIXED_FONT: case DQ_NO_INTERSPACING: case DQ_PRINTER_COUNTER:
    case DQ_REFUSES_UNLINKED_ADDON: case DQ_ADJUST_COPIES: case DQ_MAX_COUNTER_STEP: case DQ_SET_LABEL_COUNT: case DQ_NATIVE_PDF417:
    case DQ_INIT:
        return 1;
    case DQ_ADJUST_FONT_MENU:
        GreyItems(PairMenu(value), {4096, 4098, 4100, 4104});
        counterMark_ = false;
        return 0;
    case DQ_DEFAULT_COUNTER_BARCODE: return BC_CODE39;
    case DQ_SET_DATE_INFO:
        if (value) std::memcpy(dateInfo_, reinterpret_cast<const void*>(value), kDateRecordSize);
        return 1;
    case DQ_PACKED_PAIR: return kPackedPair;
    case DQ_BARCODE_ORIENTATION:
        barcodeOrientation_ = iv;
        return 1;
    case DQ_TEXT_FILTER:
        FilterText(value);
        return 1;
    case DQ_ADJUST_FIELD_BLOCK:
        if (fieldBlock_) {
            const int own = OwnBarcodeType();
            if (own == BC_UPCA || own == BC_UPCE) fieldBlock_[kBlockLayout1] = fieldBlock_[kBlockLayout2] = 1;
            if (own == BC_EAN128) fieldBlock_[kBlockBarcodeFlags] &= static_cast<std::uint8_t>(~1u);
        }
        return 1;
    case DQ_ABORT:
        if (port_) port_->SetAbort();
        abort_ = true;
        return 1;
    case DQ_SENSOR_MAX: return opt_.noSensor ? 0 : opt_.series == kSeriesTlp ? 1 : 0;
    case DQ_SET_MEDIA_TRACKING:
        tracking_ = iv;
        return 0;
    case DQ_MODEL_CLASS: return EplModelNumber63(opt_);
    case DQ_MODEL_LEVEL: case DQ_TEXT_FONT_QUERY: return EplModelNumber64(opt_);
    case DQ_USES_PRINT_BANDS: case DQ_HAS_DEFAULT_PRINT_MODE: case DQ_DEFAULT_PRINT_MODE: return opt_.IsQb() ? 1 : 0;
    case DQ_SET_FOIL_SAVER:
        value66_ = iv;
        return 0;
    case DQ_FIELD_VARIABLE:
        if (!opt_.noVariable) variableMark_ = true;
        dataText_ = text ? text : "";
        return 1;
    case DQ_NO_COUNTER_BARCODE: return OneOf(iv, {BC_CODABAR, BC_UPCA, BC_UPCE}) ? 1 : 0;
    case DQ_ADDON_TEXT:
        addOn_ = text ? text : "";
        return 1;
    case DQ_FIELD_MASK:
        mask_ = text ? text : "";
        return 0;
    case DQ_CAPABILITIES2: return static_cast<int>(opt_.IsQb() ? kCaps2Qb : kCaps2Other);
    case DQ_ZPL2_TEST: case DQ_PRINT_MODE_COUNT: return opt_.IsQb() ? kCapsQb : 0;
    case DQ_SET_MEDIA_TYPE:
        mediaType_ = iv;
        return 1;
    case DQ_SET_PRINT_MODE:
        printMode_ = iv;
        return 1;
    case DQ_BARCODE_TYPE_SUPPORTED:
        return (iv >= BC_CODE39 && iv <= BC_EAN8) || OneOf(iv, {BC_CODE128, BC_UPCE}) ||
                       (iv >= BC_EAN128 && iv <= BC_ITF)
                   ? 1
                   : 0;
    case DQ_COLOR_BITMAPS: return opt_.dither ? 1 : 0;
    case DQ_CLEAR_COUNTER_MARK:
        counterMark_ = false;
        return value && reinterpret_cast<const std::int32_t*>(value)[2] == 0 ? 1 : 0;
    case DQ_SET_BITMAP_PALETTE:
        palette_ = reinterpret_cast<HPALETTE>(value);
        return 0;
    case DQ_SET_ORIENTATION:
        inverted_ = (value & 0xFF) != 0;
        return 1;
    case DQ_FILL_MEDIA_TYPES:
        FillCombo(value, {kStrBlank, kStrThermTransfer, kStrDirectThermal});
        return 1;
    case DQ_FILL_PRINT_MODES:
        FillCombo(value, {kStrBlank, kStrNormal, kStrPeelOff});
        return 1;
    case DQ_FILL_SENSOR_TYPES:
        FillCombo(value, {kStrGap, kStrBlackMark});
        return 1;
    case DQ_SET_FIELD_NAME:
        fieldName_ = text ? text : "";
        return 1;
    case DQ_BEGIN_PARAGRAPH:
        paragraph_ = true;
        return 1;
    case DQ_END_PARAGRAPH:
        paragraph_ = false;
        paragraphVariable_ = false;
        return 1;
    case DQ_FULL_SETUP_FLAG: {
        const int flag = DriverFlagValue(value);
        if (opt_.formVariables) {
            wholeLabelNext_ = flag;
            if (flag) abort_ = false;
        } else {
            abort_ = false;
        }
        return 1;
    }
    case DQ_DEFAULT_GAP: return kDefaultGap;
    case DQ_SET_GAP_LENGTH:
        gapTenths_ = iv;
        return 1;
    case DQ_SET_LABEL_OFFSET:
        offsetTenths_ = iv;
        return 1;
    case DQ_MODEL_TABLE:
        if (value) *reinterpret_cast<const char* const**>(value) = EplModelList();
        return 1;
    case DQ_PRINTER_PAGE_APPLIED: case DQ_PRINTER_PAGE_CHANGING: return 1;
    case DQ_INSTALL_EDIT_MENU:
    case DQ_INSTALL_PRINT_MENU: {
        HMENU menu = reinterpret_cast<HMENU>(value);
        if (menu && IsMenu(menu) && !HasItem(menu, kServiceMenuId))
            AppendMenuA(menu, MF_STRING, kServiceMenuId, "&Service");
        return 0;
    }
    case DQ_REMOVE_MENU: {
        HMENU menu = reinterpret_cast<HMENU>(value);
        if (menu && IsMenu(menu) && HasItem(menu, kServiceMenuId)) DeleteMenu(menu, kServiceMenuId, MF_BYCOMMAND);
        return 0;
    }
    case DQ_MENU_COMMAND: return ServiceCommand(reinterpret_cast<HWND>(value));
    case DQ_KEEP_CHANNEL_OPEN: case DQ_CLOSE_CHANNEL:
        return tgdrv::AnswerChannelQuery(code, value, &keepOpen_, port_.get());
    case DQ_SET_PRINT_OFFSETS:
        printOffsetX_ = static_cast<std::int16_t>(value & 0xFFFF);
        lengthCorrection_ = static_cast<std::int16_t>((value >> 16) & 0xFFFF);
        return 1;
    case DQ_TEXT_END_CHECK: {
        const std::size_t n = text ? std::strlen(text) : 0;
        return n == 0 || text[n - 1] != '^' ? 1 : 0;
    }
    case DQ_GET_ALARM: return -1;
    case DQ_PRINTER_REQUEST: {
        if (!value) return 0;
        const auto* request = reinterpret_cast<const DriverPrinterRequest*>(value);
        if (request->kind != kPrinterRequestCalibrate) return 0;
        return CalibrationRequest(PrinterRequestText(*request));
    }
    case DQ_IS_2844_FAMILY: return opt_.family2844 ? 1 : 0;
    default:
        return 0;
    }
}

}  // namespace vostel
