// Kormin's answers on the query channel: a table of the fixed answers, then
// the answers that read or change the instance.
#include <cstring>

#include "zpl_driver.h"

namespace kormin {
namespace {

struct FixedAnswer {
    int code;
    std::intptr_t answer;
};

const FixedAnswer kFixedAnswers[] = {
    {DQ_MAX_VARIABLE_LENGTH, 12},
    {DQ_CAPABILITY_PROBE, 1},
    {DQ_TEXT_FILTER, 1},
    {DQ_KEEPS_BITMAPS, 1},
    {DQ_NO_INTERSPACING, 1},
    {DQ_DEFAULT_COUNTER_BARCODE, BC_CODE128},
    {DQ_SENSOR_MAX, 2},
    {DQ_PASS_COUNT, 2},
    {DQ_NATIVE_PDF417, 1},
    {DQ_GET_ALARM, -1},
    {DQ_INIT, 1},
};


void GreyItems(HMENU menu, std::initializer_list<UINT> ids) {
    if (!menu || !IsMenu(menu)) return;
    for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

HMENU MenuAt(tg::PtrWord value) {
    if (!DriverValueIsRecord(value)) return nullptr;
    return static_cast<HMENU>(tg::SlotToHandle(*reinterpret_cast<const std::uint32_t*>(value)));
}

// Combo-box filling codes start from an empty box, so asking twice does not
// list every entry twice.
void FillCombo(tg::PtrWord value, std::initializer_list<const char*> items) {
    HWND combo = reinterpret_cast<HWND>(value);
    if (!combo || !IsWindow(combo)) return;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const char* s : items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}


// Capabilities: text measured by the driver, date codes of one field group,
// scalable fonts, the print dialog group, control 3700, continuous stock;
// with the clock also the other date-code group and the shifts.
constexpr unsigned kCaps = DC_PRINT_DIALOG_GROUP | DC_DATE_CODES | DC_SCALABLE_FONTS | DC_DRIVER_MEASURES_TEXT |
                           DC_COMMAND_LANGUAGE | DC_EXTRA_CONTROL | DC_CONTINUOUS;
constexpr unsigned kClockCaps = kCaps | DC_DATE_CODES_2 | DC_DATE_SHIFTS;
static_assert(kCaps == 0x1C2E && kClockCaps == 0x1DAE, "Kormin's capabilities");

}  // namespace

// RFID transponder types: list name, tag type, block size, first and last block.
std::intptr_t Driver::Query(tg::PtrWord value, int code) {
    for (const FixedAnswer& f : kFixedAnswers)
        if (f.code == code) return f.answer;
    bool known = false;
    const std::intptr_t answer = StatefulAnswer(value, code, &known);
    return known ? answer : 0;
}

std::intptr_t Driver::StatefulAnswer(tg::PtrWord value, int code, bool* known) {
    *known = true;
    const int m = cfg_.model;
    const int iv = static_cast<int>(static_cast<std::intptr_t>(value));
    const char* text = reinterpret_cast<const char*>(value);
    const bool zpl2Like = cfg_.oldModel || m == kModelHerma || cfg_.zpl2;
    const bool rfid = cfg_.rfidModel;
    switch (code) {
    case DQ_DRIVER_NAME: {
        const std::string base = moduleBase_.substr(0, moduleBase_.find('.'));
        if (value) std::strcpy(reinterpret_cast<char*>(value), base.c_str());
        return static_cast<std::intptr_t>(base.size());
    }
    case DQ_CAPABILITIES: {
        unsigned caps = cfg_.clock ? kClockCaps : kCaps;
        if (m != kModelCpl && m != kModelHerma) caps |= DC_PRINTER_COUNTERS;
        if (job_.open) caps |= DC_JOB_OPEN;
        return caps;
    }
    case DQ_CAPABILITIES2: return zpl2Like ? DC2_FORMAT_STAYS | DC2_FLIP_LABEL | DC2_NATIVE_LINES
                                           : DC2_FORMAT_STAYS | DC2_NATIVE_LINES;
    case DQ_SPEED_RANGE: return model_.maxSpeed * 256 + 1;
    case DQ_DENSITY_RANGE: return model_.maxDensity ? model_.maxDensity * 256 + 1 : 0;
    case DQ_DEFAULT_FONT: return cfg_.oldModel ? 103 : kVectorFont;
    case DQ_SET_SERVICE_CALLBACK:
        service_ = reinterpret_cast<DriverServiceCallbackFn>(value);
        out_.SetStatusCallback(service_);
        return 0;
    case DQ_NEXT_PASS: return NextPassQuery();
    case DQ_CHECK_ROTATION: return cfg_.oldModel ? (iv == 0 || iv == 1 ? 0 : -2) : 0;
    case DQ_IS_DOUBLE_BYTE_FONT: return iv == 104 || iv == 108;
    case DQ_IS_SCALABLE_FONT: return iv == kVectorFont;
    case DQ_IS_UPPERCASE_FONT: return iv == 101 || iv == 108;
    case DQ_IS_FIXED_FONT: return iv != kVectorFont;
    case DQ_DISABLE_MENU_ITEMS:
        GreyItems(reinterpret_cast<HMENU>(value), {106, 105});
        return 0;
    case DQ_SET_COUNTER_FIELD:
        job_.counter = DriverCounterValue(value);
        job_.counterMark = true;
        return 1;
    case DQ_LEFT_ORIGIN: {
        int r = 0;
        if (cfg_.centredOrigin) r = (model_.maxWidthDots - iv) / 2 + cfg_.centredOffset;
        else if (cfg_.leftJustify || (cfg_.oldModel && !cfg_.wide)) r = model_.maxWidthDots - iv;
        return r < 0 ? 0 : r;
    }
    case DQ_ADJUST_BARCODE_MENU: {
        HMENU menu = MenuAt(value);
        if (menu && IsMenu(menu))
            for (UINT id = 304; id <= 320; ++id) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
        return 1;
    }
    case DQ_SET_LABEL_SIZE:
        job_.labelLength = static_cast<int>(value & 0xFFFF);
        job_.labelWidth = static_cast<int>((value >> 16) & 0xFFFF);
        return 0;
    case DQ_SET_OPTIONS:
        options_ = text ? text : "";
        ParseModelOptions(options_.c_str(), moduleBase_, cfg_);
        Derive();
        if (!job_.open) {
            out_.prefixes = Prefixes{cfg_.formatPrefix, cfg_.commandPrefix};
            out_.binaryShortcuts = cfg_.binaryShortcuts;
        }
        return 0;
    case DQ_SET_PRINTER_NAME:
        printerEntry_ = text ? text : "";
        return 0;
    case DQ_SET_FIELD:
        fieldBlock_ = reinterpret_cast<const std::uint8_t*>(value);
        return 1;
    case DQ_SET_JOB:
        if (DriverValueIsRecord(value)) {
            std::memcpy(&job_.params, reinterpret_cast<const void*>(value), sizeof job_.params);
            job_.haveParams = true;
        }
        Derive();
        return 0;
    case DQ_SET_EXTRA_FILE:
        job_.extraFile = text ? text : "";
        out_.ClearFailed();
        job_.fullSetup = job_.fullSetupValue != 0;
        return 0;
    case DQ_SET_EXTRA_FILE_BYTE:
        job_.extraFileByte = static_cast<std::uint8_t>(value & 0xFF);
        return 0;
    case DQ_FULL_SETUP_FLAG:
        job_.fullSetupValue = DriverFlagValue(value);
        return 0;
    case DQ_DRIVER_INFO_DIALOG: return ShowDriverInfo();
    case DQ_CHECK_DIGIT_FLAG:
        job_.checkDigit = value != 0;
        return 1;
    case DQ_FILL_BUFFER_DIGITS:
        if (DriverValueIsRecord(value)) {
            reinterpret_cast<char*>(value)[0] = '0';
            reinterpret_cast<char*>(value)[6] = '3';
        }
        return 1;
    case DQ_ADJUST_FONT_MENU: {
        HMENU menu = MenuAt(value);
        GreyItems(menu, {4096, 4098, 4100, 4104});
        if (!cfg_.oldModel && !cfg_.zpl2) {
            if (GreysFontCOnly(m)) GreyItems(menu, {102});
            else if (!KeepsEveryFont(m)) GreyItems(menu, {102, 101, 106, 107});
        }
        job_.counterMark = false;
        return 0;
    }
    case DQ_ABORT:
        out_.SetAbort();
        return 1;
    case DQ_SET_MEDIA_TRACKING: job_.tracking = iv; return 1;
    case DQ_FIELD_VARIABLE: job_.variableMark = true; return 1;
    case DQ_ZPL2_TEST: return cfg_.zpl2 ? 2 : 0;
    case DQ_PRINT_MODE_COUNT: return PrintModeCount(cfg_);
    case DQ_SET_MEDIA_TYPE: job_.mediaType = iv; return 1;
    case DQ_SET_PRINT_MODE: job_.printMode = iv; return 1;
    case DQ_SET_PAGE_SIZE: job_.pageSize = iv; return 0;
    case DQ_COLOR_BITMAPS: return cfg_.blackWhiteBitmaps ? 1 : 0;
    case DQ_DOWNLOAD_FONT: return DownloadFontQuery(text);
    case DQ_SET_BITMAP_PALETTE: palette_ = reinterpret_cast<HPALETTE>(value); return 0;
    case DQ_SET_ORIENTATION:
        if (!zpl2Like) return 0;
        job_.inverted = value != 0;
        return 1;
    case DQ_FILL_MEDIA_TYPES:
        if (m == kModelT402) FillCombo(value, {" ", "DirectThermal"});
        else FillCombo(value, {" ", "ThermTransfer", "DirectThermal"});
        return 1;
    case DQ_HAS_DEFAULT_PRINT_MODE: return Is105Series(m) ? 1 : 0;
    case DQ_FILL_PRINT_MODES:
        if (m == kModelRfid) FillCombo(value, {" ", "Tear Off", "  ", "Peel Off"});
        else FillCombo(value, {" ", "Tear Off", "Rewind", "Peel Off", "Cutter", "Applicator"});
        return 1;
    case DQ_DEFAULT_PRINT_MODE: return Is105Series(m) ? 2 : 0;
    case DQ_FILL_SENSOR_TYPES: FillCombo(value, {"Gap", "Black Mark", "Default"}); return 1;
    case DQ_MODEL_TABLE:
        if (DriverValueIsRecord(value)) *reinterpret_cast<const char* const**>(value) = ModelWordList();
        return 1;
    case DQ_CLOCK_FIELD_TEST: return ClockFieldTest(DriverValueIsRecord(value) ? text : nullptr);
    case DQ_KEEP_CHANNEL_OPEN:
        keepOpen_ = DriverFlagValue(value);
        out_.SetKeepOpen(keepOpen_);
        return 1;
    case DQ_CLOSE_CHANNEL:
        out_.Forget();
        return 1;
    case DQ_PRINTER_REQUEST: {
        if (!DriverValueIsRecord(value)) return 0;
        const auto* request = reinterpret_cast<const DriverPrinterRequest*>(value);
        return request->kind == kPrinterRequestCalibrate ? Calibrate(request) : 0;
    }
    case DQ_RFID_SUPPORT: return rfid ? 1 : 0;
    case DQ_RFID_WRITE: return rfid && DriverValueIsRecord(value) ? RfidWrite(reinterpret_cast<const RfidDriverRecord*>(value)) : 0;
    case DQ_FILL_RFID_TYPES:
        if (!rfid) return 0;
        {
            HWND combo = reinterpret_cast<HWND>(value);
            if (combo && IsWindow(combo)) {
                SendMessageA(combo, CB_RESETCONTENT, 0, 0);
                for (int i = 0; i < kRfidTypeCount; ++i)
                    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kRfidTypes[i].name));
            }
        }
        return 1;
    case DQ_RFID_BLOCK_SIZE:
        return rfid && iv >= 0 && iv < kRfidTypeCount ? kRfidTypes[iv].blockSize : 0;
    case DQ_RFID_BLOCK_COUNT:
        return rfid && iv >= 0 && iv < kRfidTypeCount
                   ? (static_cast<std::intptr_t>(kRfidTypes[iv].lastBlock) << 16) | kRfidTypes[iv].firstBlock
                   : 0;
    case DQ_SHOW_RFID_TEST: {
        HWND button = reinterpret_cast<HWND>(value);
        if (!rfid || !button || !IsWindow(button)) return 0;
        rfidTestButton_ = button;
        ShowWindow(button, SW_SHOW);
        EnableWindow(button, TRUE);
        return 1;
    }
    case DQ_RFID_READ_TEST:
        return rfid && DriverValueIsRecord(value) ? RfidReadTest(reinterpret_cast<const RfidDriverRecord*>(value)) : 0;
    default:
        *known = false;
        return 0;
    }
}

}  // namespace kormin
