// RFID transponders, the read test, sensor calibration, the printer's clock
// and the information dialogs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tg_driver_util.h"
#include "tg_localtime.h"
#include "zpl_driver.h"
#include "zpl_resource.h"

namespace kormin {

const RfidType kRfidTypes[] = {
    {"Default", 1, 32, 0, 255},
    {"ISO 15693", 5, 32, 0, 255},
    {"Texas Instrument Tag-it", 2, 4, 0, 7},
    {"Philips I-Code", 3, 4, 3, 15},
    {"Inside Technologies Picotag 2K", 4, 8, 2, 31},
};
const int kRfidTypeCount = static_cast<int>(sizeof kRfidTypes / sizeof kRfidTypes[0]);

namespace {

const char kReadTestSection[] = "ReadTest";

using DialogBody = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// No exception leaves a dialog procedure.
template <DialogBody Body>
INT_PTR CALLBACK Guarded(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return Body(dialog, message, wParam, lParam);
    } catch (...) {
        if (message == WM_INITDIALOG || message == WM_COMMAND) EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
}

// A decimal number and nothing else.
bool ParseNumber(const char* text, int* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end) return false;
    *out = static_cast<int>(v);
    return true;
}

int ReadSetting(const std::string& ini, const char* key, const char* fallbackText, int fallback) {
    char value[64] = {};
    GetPrivateProfileStringA(kReadTestSection, key, fallbackText, value, sizeof value, ini.c_str());
    int v = 0;
    return ParseNumber(value, &v) ? v : fallback;
}

void WriteSetting(const std::string& ini, const char* key, int value) {
    const std::string text = std::to_string(value);
    WritePrivateProfileStringA(kReadTestSection, key, text.c_str(), ini.c_str());
}

// Two hexadecimal digits every three characters; invalid pairs are skipped.
std::string HexBytes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
        std::uint8_t b = 0;
        if (tgdrv::OptParseHexByte(text.c_str() + i, &b)) out += static_cast<char>(b);
    }
    return out;
}

std::string LoadString(HINSTANCE module, UINT id) {
    char buf[512] = {};
    const int n = module ? LoadStringA(module, id, buf, sizeof buf) : 0;
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Strings from first up to the first missing one; 0xA4 shows as a quote.
void FillListFromStrings(HWND list, HINSTANCE module, UINT first) {
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (UINT id = first;; ++id) {
        std::string s = LoadString(module, id);
        if (s.empty()) break;
        for (char& c : s)
            if (static_cast<unsigned char>(c) == 0xA4) c = '"';
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
}

INT_PTR InfoListProcBody(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto module = reinterpret_cast<HINSTANCE>(lParam);
        if (HWND list = GetDlgItem(dialog, IDC_MODEL_LIST)) {
            HWND header = GetDlgItem(dialog, IDC_MODEL_HEADER);
            SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
            SetWindowTextA(header, LoadString(module, IDS_MODEL_HEADER).c_str());
            SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
            FillListFromStrings(list, module, IDS_MODEL_FIRST);
        }
        tgdrv::CenterDialog(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void ReadTestSettings::Load(const std::string& ini) {
    readTagId = ReadSetting(ini, "ReadTagId", "0", 0);
    fromBlock = ReadSetting(ini, "FromBlock", "1", 0);
    noBlocks = ReadSetting(ini, "NoBlocks", "1", 1);
    xPos = ReadSetting(ini, "xPos", "100", 100);
    yPos = ReadSetting(ini, "yPos", "100", 100);
    fontSize = ReadSetting(ini, "nFontSize", "20", 100);
    noLabels = ReadSetting(ini, "NoLabels", "1", 1);
}

void ReadTestSettings::Save(const std::string& ini) const {
    WriteSetting(ini, "ReadTagId", readTagId);
    WriteSetting(ini, "FromBlock", fromBlock);
    WriteSetting(ini, "NoBlocks", noBlocks);
    WriteSetting(ini, "xPos", xPos);
    WriteSetting(ini, "yPos", yPos);
    WriteSetting(ini, "nFontSize", fontSize);
    WriteSetting(ini, "NoLabels", noLabels);
}

int Driver::RfidWrite(const RfidDriverRecord* record) {
    const int index = record->transponder < kRfidTypeCount ? record->transponder : 0;
    const std::string text = record->data ? record->data : "";
    const std::string data = record->hexData ? HexBytes(text) : TranslateText(job_.charset, text);
    if (InPass1()) {
        FieldDataSafe(data);
        return 1;
    }
    if (!FieldDataSafe(data)) return 0;
    char buf[96];
    std::snprintf(buf, sizeof buf, "RS%d\r\n", kRfidTypes[index].tagType);
    bool ok = out_.Fmt(buf);
    std::snprintf(buf, sizeof buf, "WT%d,0,0,%d,0", record->startBlock + 1, record->writeProtect ? 1 : 0);
    ok = ok && out_.Fmt(buf);
    const std::string f(1, out_.prefixes.format);
    ok = ok && out_.Put(f + "FD" + data + f + "FS\r\n");
    return ok ? 1 : 0;
}

int Driver::Calibrate(const DriverPrinterRequest* request) {
    const char* text = PrinterRequestText(*request);
    std::string port = text ? text : "";
    if (port.compare(0, 3, "CAL") == 0) port = port.substr(3);
    port.erase(0, port.find_first_not_of(' '));  // "CAL LPT1" as well as "CALLPT1"
    out_.SetCopyFolder(moduleDir_, cfg_.copyToFile);
    if (!out_.Open(port, "CaliBr", job_.fullSetup)) return 1;
    out_.Put("~JC");
    out_.Close();
    return 1;
}

bool Driver::SendReadTest(const ReadTestSettings& s, int transponder, const std::string& port) {
    out_.SetCopyFolder(moduleDir_, cfg_.copyToFile);
    if (!out_.Open(port, "ReadTest", true)) return false;
    const int index = transponder >= 0 && transponder < kRfidTypeCount ? transponder : 0;
    char buf[256];
    if (s.readTagId)
        std::snprintf(buf, sizeof buf,
                      "^XA\r\n^RS%d\r\n^FO%d,%d^A0N,%d^FN0^FS\r\n^RI0^FS^FD ^FS\r\n^PQ%d\r\n^XZ\r\n",
                      kRfidTypes[index].tagType, s.xPos, s.yPos, s.fontSize, s.noLabels);
    else
        std::snprintf(buf, sizeof buf, "^XA\r\n^RS%d\r\n^FO%d,%d^A0N,%d^FN0^FS\r\n^RT0,%d,%d^FS\r\n^PQ%d\r\n^XZ\r\n",
                      kRfidTypes[index].tagType, s.xPos, s.yPos, s.fontSize, s.fromBlock, s.noBlocks, s.noLabels);
    const bool ok = out_.Put(buf);
    out_.Close();
    return ok;
}

void Driver::SetPrinterClock(HWND owner) {
    if (!cfg_.clock || printerEntry_.empty()) {
        MessageBeep(MB_OK);
        return;
    }
    int t[tg::kTimeFieldCount];
    tg::GetLocalTimeRecord(t);
    char text[256];
    std::snprintf(text, sizeof text, "Set clock in Zebra printer at port %s ?\n%04d-%02d-%02d %02d:%02d",
                  printerEntry_.c_str(), t[tg::kTimeYear], t[tg::kTimeMonth], t[tg::kTimeDay], t[tg::kTimeHour],
                  t[tg::kTimeMinute]);
    if (desktop_->Message(owner, text, "Stop", MB_YESNO) != IDYES) return;
    job_.fullSetup = true;
    out_.SetCopyFolder(moduleDir_, cfg_.copyToFile);
    if (!out_.Open(printerEntry_, "ClockLbl", true)) {
        job_.fullSetup = false;
        desktop_->Message(owner, ("Cannot open port " + printerEntry_).c_str(), "Error!", MB_OK | MB_ICONERROR);
        return;
    }
    char st[96];
    std::snprintf(st, sizeof st, "ST%d,%d,%d,%d,%d,%d,M", t[tg::kTimeMonth], t[tg::kTimeDay], t[tg::kTimeYear],
                  t[tg::kTimeHour], t[tg::kTimeMinute], t[tg::kTimeSecond]);
    out_.BeginFormat() && out_.Fmt(st) && out_.EndFormat();
    out_.Close();
    job_.fullSetup = false;
    desktop_->Message(owner, ("Clock set in Zebra printer at port " + printerEntry_).c_str(), "OK", MB_OK);
}

INT_PTR DriverInfoProcBody(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<Driver*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        d = reinterpret_cast<Driver*>(lParam);
        if (HWND list = GetDlgItem(dialog, IDC_OPTION_LIST)) {
            SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
            FillListFromStrings(list, d->resources_, IDS_OPTION_FIRST);
        }
        tgdrv::CenterDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_COUNTRY_BUTTON:
            DialogBoxParamA(d->resources_, "COUNTRYINFO", dialog, Guarded<InfoListProcBody>,
                            reinterpret_cast<LPARAM>(d->resources_));
            return TRUE;
        case IDC_MODEL_BUTTON:
            DialogBoxParamA(d->resources_, "MODELINFO", dialog, Guarded<InfoListProcBody>,
                            reinterpret_cast<LPARAM>(d->resources_));
            return TRUE;
        case IDC_SET_CLOCK:
            d->SetPrinterClock(dialog);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

int Driver::ShowDriverInfo() {
    const bool cpl = cfg_.model == kModelCpl;
    if (cpl)
        DialogBoxParamA(resources_, "CPLINFO", GetActiveWindow(), Guarded<InfoListProcBody>,
                        reinterpret_cast<LPARAM>(resources_));
    else
        DialogBoxParamA(resources_, "DRIVERINFO", GetActiveWindow(), Guarded<DriverInfoProcBody>,
                        reinterpret_cast<LPARAM>(this));
    return 1;
}

namespace {

const int kReadTestNumbers[] = {IDC_FIRST_BLOCK, IDC_BLOCK_COUNT, IDC_X_POSITION, IDC_Y_POSITION,
                                IDC_FONT_SIZE, IDC_LABEL_COUNT};

bool FieldNumber(HWND dialog, int id, int* out) {
    char text[32] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return ParseNumber(text, out);
}

void ShowBlockFields(HWND dialog) {
    const bool blocks = IsDlgButtonChecked(dialog, IDC_READ_BLOCKS) == BST_CHECKED;
    for (int id = IDC_FIRST_BLOCK; id <= IDC_BLOCK_COUNT; ++id)
        if (HWND w = GetDlgItem(dialog, id)) ShowWindow(w, blocks ? SW_SHOW : SW_HIDE);
}

// Test is offered only while every shown number holds a number and a port is named.
void UpdateTestButton(HWND dialog) {
    const bool blocks = IsDlgButtonChecked(dialog, IDC_READ_BLOCKS) == BST_CHECKED;
    bool ok = GetWindowTextLengthA(GetDlgItem(dialog, IDC_READ_PORT)) > 0;
    for (int id : kReadTestNumbers) {
        if (!blocks && (id == IDC_FIRST_BLOCK || id == IDC_BLOCK_COUNT)) continue;
        int v = 0;
        ok = ok && FieldNumber(dialog, id, &v);
    }
    EnableWindow(GetDlgItem(dialog, IDC_READ_TEST), ok);
}

ReadTestSettings SettingsFromDialog(HWND dialog, const ReadTestSettings& base) {
    ReadTestSettings s = base;
    s.readTagId = IsDlgButtonChecked(dialog, IDC_READ_TAG_ID) == BST_CHECKED ? 1 : 0;
    FieldNumber(dialog, IDC_FIRST_BLOCK, &s.fromBlock);
    FieldNumber(dialog, IDC_BLOCK_COUNT, &s.noBlocks);
    FieldNumber(dialog, IDC_X_POSITION, &s.xPos);
    FieldNumber(dialog, IDC_Y_POSITION, &s.yPos);
    FieldNumber(dialog, IDC_FONT_SIZE, &s.fontSize);
    FieldNumber(dialog, IDC_LABEL_COUNT, &s.noLabels);
    return s;
}

}  // namespace

INT_PTR ReadTestProcBody(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<Driver*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        d = reinterpret_cast<Driver*>(lParam);
        ReadTestSettings s;
        s.Load(d->ReadTestIniPath());
        CheckRadioButton(dialog, IDC_READ_BLOCKS, IDC_READ_TAG_ID, s.readTagId ? IDC_READ_TAG_ID : IDC_READ_BLOCKS);
        SetDlgItemInt(dialog, IDC_FIRST_BLOCK, s.fromBlock, TRUE);
        SetDlgItemInt(dialog, IDC_BLOCK_COUNT, s.noBlocks, TRUE);
        SetDlgItemInt(dialog, IDC_X_POSITION, s.xPos, TRUE);
        SetDlgItemInt(dialog, IDC_Y_POSITION, s.yPos, TRUE);
        SetDlgItemInt(dialog, IDC_FONT_SIZE, s.fontSize, TRUE);
        SetDlgItemInt(dialog, IDC_LABEL_COUNT, s.noLabels, TRUE);
        SetDlgItemTextA(dialog, IDC_READ_PORT, d->readTest_.port ? d->readTest_.port : "");
        ShowBlockFields(dialog);
        UpdateTestButton(dialog);
        tgdrv::CenterDialog(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDC_READ_BLOCKS || id == IDC_READ_TAG_ID) {
            ShowBlockFields(dialog);
            UpdateTestButton(dialog);
        } else if (HIWORD(wParam) == EN_CHANGE) {
            UpdateTestButton(dialog);
        } else if (id == IDC_READ_TEST) {
            ReadTestSettings base;
            base.Load(d->ReadTestIniPath());
            const ReadTestSettings s = SettingsFromDialog(dialog, base);
            char port[MAX_PATH] = {};
            GetDlgItemTextA(dialog, IDC_READ_PORT, port, sizeof port);
            if (d->SendReadTest(s, d->readTest_.transponder, port))
                d->desktop().Message(dialog, "Read/Print command sent to printer", "OK", MB_OK);
            else
                d->desktop().Message(dialog, (std::string("Cannot open port ") + port).c_str(), "Error!",
                              MB_OK | MB_ICONERROR);
        } else if (id == IDOK || id == IDCANCEL) {
            // Only OK keeps what was typed.
            if (id == IDOK) {
                ReadTestSettings base;
                base.Load(d->ReadTestIniPath());
                SettingsFromDialog(dialog, base).Save(d->ReadTestIniPath());
            }
            EndDialog(dialog, id);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

int Driver::RfidReadTest(const RfidDriverRecord* record) {
    readTest_ = *record;
    HWND owner = record->owner && IsWindow(record->owner) ? record->owner : GetActiveWindow();
    DialogBoxParamA(resources_, "READTEST", owner, Guarded<ReadTestProcBody>, reinterpret_cast<LPARAM>(this));
    return 1;
}

}  // namespace kormin
