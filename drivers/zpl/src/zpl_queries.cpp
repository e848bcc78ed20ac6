// Kormin's answers on the query channel.
#include <cstring>

#include "zpl_driver.h"

namespace kormin {
namespace {

void GreyItems(HMENU menu, std::initializer_list<UINT> ids) {
    if (!menu || !IsMenu(menu)) return;
    for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

HMENU MenuAt(tg::PtrWord value) {
    if (!value) return nullptr;
    return static_cast<HMENU>(tg::SlotToHandle(*reinterpret_cast<const std::uint32_t*>(value)));
}

void FillCombo(tg::PtrWord value, std::initializer_list<const char*> items) {
    HWND combo = reinterpret_cast<HWND>(value);
    if (!combo || !IsWindow(combo)) return;
    for (const char* s : items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

}  // namespace

std::intptr_t Driver::Query(tg::PtrWord value, int code) {
    const int m = cfg_.model;
    const int iv = static_cast<int>(static_cast<std::intptr_t>(value));
    const char* text = reinterpret_cast<const char*>(value);
    switch (code) {
    case DQ_DRIVER_NAME: {
        std::string base = moduleBase_.substr(0, moduleBase_.find('.'));
        if (value) std::strcpy(reinterpret_cast<char*>(value), base.c_str());
        return static_cast<std::intptr_t>(base.size());
    }
    case DQ_CAPABILITIES: {
        unsigned caps = cfg_.clock ? 0x1DAE : 0x1C2E;
        if (m != kModelCpl && m != kModelHerma) caps |= 0x40;
        if (jobOpen_) caps |= 0x10;
        return caps;
    }
    case DQ_SPEED_RANGE: return model_.maxSpeed * 256 + 1;
    case DQ_DENSITY_RANGE: return model_.maxDensity ? model_.maxDensity * 256 + 1 : 0;
    case DQ_DEFAULT_FONT: return IsOldModel() ? 103 : 109;
    case DQ_SET_SERVICE_CALLBACK:
        service_ = reinterpret_cast<DriverServiceCallbackFn>(value);
        if (port_) port_->SetStatusCallback(service_);
        return 0;
    case DQ_NEXT_PASS: return NextPassQuery();
    case DQ_CHECK_ROTATION: return IsOldModel() ? (iv == 0 || iv == 1 ? 0 : -2) : 0;
    case DQ_IS_DOUBLE_BYTE_FONT: return iv == 104 || iv == 108;
    case DQ_IS_SCALABLE_FONT: return iv == 109;
    case DQ_DISABLE_MENU_ITEMS:
        GreyItems(reinterpret_cast<HMENU>(value), {106, 105});
        return 0;
    case DQ_SET_COUNTER_FIELD:
        if (value) std::memcpy(&counter_, reinterpret_cast<const void*>(value), sizeof counter_);
        counterMark_ = true;
        return 1;
    case DQ_MAX_VARIABLE_LENGTH: return 12;
    case 20: case 51: case 74: case 77: return 1;
    case DQ_LEFT_ORIGIN: {
        int r = 0;
        if (cfg_.centredOrigin) r = (model_.maxWidthDots - iv) / 2 + cfg_.centredOffset;
        else if (cfg_.leftJustify || (IsOldModel() && !cfg_.wide)) r = model_.maxWidthDots - iv;
        return r < 0 ? 0 : r;
    }
    case DQ_ADJUST_BARCODE_MENU: {
        HMENU menu = MenuAt(value);
        if (menu && IsMenu(menu))
            for (UINT id = 304; id <= 320; ++id) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
        return 1;
    }
    case DQ_SET_LABEL_SIZE:
        labelLength_ = static_cast<int>(value & 0xFFFF);
        labelWidth_ = static_cast<int>((value >> 16) & 0xFFFF);
        return 0;
    case DQ_SET_OPTIONS:
        options_ = text ? text : "";
        ParseModelOptions(options_.c_str(), moduleBase_, cfg_);
        Derive();
        if (!jobOpen_) {
            fmtPrefix_ = cfg_.formatPrefix;
            cmdPrefix_ = cfg_.commandPrefix;
        }
        return 0;
    case DQ_SET_PRINTER_NAME:
        printerEntry_ = text ? text : "";
        return 0;
    case DQ_IS_UPPERCASE_FONT: return iv == 101 || iv == 108;
    case DQ_SET_FIELD:
        fieldBlock_ = reinterpret_cast<const std::uint8_t*>(value);
        return 1;
    case DQ_SET_JOB:
        if (value) {
            std::memcpy(job_, reinterpret_cast<const void*>(value), sizeof job_);
            haveJob_ = true;
        }
        Derive();
        return 0;
    case DQ_SET_EXTRA_FILE:
        extraFile_ = text ? text : "";
        writeFailed_ = false;
        fullSetup_ = fullSetupValue_ != 0;
        return 0;
    case DQ_SET_EXTRA_FILE_BYTE:
        extraFileByte_ = static_cast<std::uint8_t>(value & 0xFF);
        return 0;
    case DQ_DRIVER_INFO_DIALOG:
        MessageBoxA(nullptr, IsCpl() ? "CPL printer driver" : "ZPL printer driver",
                    IsCpl() ? "CPLINFO" : "DRIVERINFO", MB_OK);
        return 1;
    case DQ_CHECK_DIGIT_FLAG:
        checkDigit_ = value != 0;
        return 1;
    case 43:
        if (value) {
            reinterpret_cast<char*>(value)[0] = '0';
            reinterpret_cast<char*>(value)[6] = '3';
        }
        return 1;
    case 44: {
        HMENU menu = MenuAt(value);
        GreyItems(menu, {4096, 4098, 4100, 4104});
        if (!IsOldModel() && !cfg_.zpl2) {
            if (m == 89 || m == 91 || m == 140 || (m >= 142 && m <= 144) || (m >= 219 && m <= 223))
                GreyItems(menu, {102});
            else if (!((m >= 106 && m <= 113) || m == 130 || m == 160 || m == 170 || m == 171 || m == 400 ||
                       m == 402 || m == 506 || m == 508 || m == 600 || m == 9999))
                GreyItems(menu, {102, 101, 106, 107});
        }
        counterMark_ = false;
        return 0;
    }
    case 45: return 108;
    case 57: return iv != 109;
    case DQ_ABORT:
        if (port_) port_->SetAbort();
        return 1;
    case 59: case 113: return 2;
    case DQ_SET_MEDIA_TRACKING:
        tracking_ = iv;
        return 1;
    case DQ_FIELD_VARIABLE:
        variableMark_ = true;
        return 1;
    case DQ_CAPABILITIES2: return (IsOldModel() || IsHerma() || cfg_.zpl2) ? 0x10018 : 0x10008;
    case 94: return cfg_.zpl2 ? 2 : 0;
    case 95: return PrintModeCount(cfg_);
    case 96: mediaType_ = iv; return 1;
    case 97: printMode_ = iv; return 1;
    case 98: pageSize_ = iv; return 0;
    case 100: return cfg_.blackWhiteBitmaps ? 1 : 0;
    case 108: return DownloadFontQuery(text);
    case 116: palette_ = reinterpret_cast<HPALETTE>(value); return 0;
    case 121:
        if (IsOldModel() || IsHerma() || cfg_.zpl2) {
            inverted_ = value != 0;
            return 1;
        }
        return 0;
    case 122:
        if (m == 402) FillCombo(value, {" ", "DirectThermal"});
        else FillCombo(value, {" ", "ThermTransfer", "DirectThermal"});
        return 1;
    case 123: return ((m >= 106 && m <= 113) || m == 160) ? 1 : 0;
    case 124:
        if (m == kModelRfid) FillCombo(value, {" ", "Tear Off", "  ", "Peel Off"});
        else FillCombo(value, {" ", "Tear Off", "Rewind", "Peel Off", "Cutter", "Applicator"});
        return 1;
    case 125: return ((m >= 106 && m <= 113) || m == 160) ? 2 : 0;
    case 126: FillCombo(value, {"Gap", "Black Mark", "Default"}); return 1;
    case 133:
        fullSetupValue_ = value ? *reinterpret_cast<const std::int32_t*>(value) : 0;
        return 0;
    case DQ_MODEL_TABLE:
        if (value) *reinterpret_cast<const char* const**>(value) = ModelWordList();
        return 1;
    case 146: return 1;
    case 170:
        keepOpen_ = value ? *reinterpret_cast<const std::int32_t*>(value) : 0;
        if (port_) port_->SetKeepOpen(keepOpen_);
        return 1;
    case 171:
        if (port_) port_->Forget();
        return 1;
    case 182: return -1;
    case 185: return 0;
    case 254: return 1;
    default: return 0;
    }
}

}  // namespace kormin
