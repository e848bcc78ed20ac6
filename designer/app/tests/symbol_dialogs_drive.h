// Shared by the tests that make two-dimensional symbols in Tagdesk.exe's
// own dialogs: the four dialogs driven with the data the tests decode, the
// made fields set apart on the label, and each symbol read alone from a
// picture of the label.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "oracle.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "tg_symbol_res.h"
#include "ui_driver.h"

namespace tgtest_app {

constexpr int kSymbolWait = 30000;
constexpr int kSymbolShortWait = 10000;
constexpr int kSymbolPoll = 100;

// The sheet's page: the child dialog that holds the postal code.
inline HWND MaxiPage(HWND sheet) {
    for (HWND child = FindWindowExA(sheet, nullptr, "#32770", nullptr); child;
         child = FindWindowExA(sheet, child, "#32770", nullptr))
        if (GetDlgItem(child, IDC_MAXI_POSTAL)) return child;
    return nullptr;
}

// An edit's new text as typing leaves it: its change notified.
inline void SetData(HWND dialog, int id, const std::string& text) {
    tgui::SetItemText(dialog, id, text);
    tgui::Send(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// New fields stand at one spot until the view gives the mouse position:
// the saved label's symbols are set apart, the first and the fifth on top,
// the others in a row below them, each clear of the others by more than
// the margin a symbol is cut out with.
inline bool SpreadFields(const std::string& label) {
    tg::ResetModel();
    tg::ResetDoc();
    if (tg::ReadLabelFile(label.c_str(), "MADE.LBL") != 1) return false;
    tg::UndoInit();
    constexpr int kFields = 5, kGap = 45;
    const int across[kFields] = {20, 20, 330, 620, 680};
    const bool onTop[kFields] = {true, false, false, false, true};
    int n = 0;
    if (tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table)) {
        std::vector<tg::FieldRecord*> used;
        for (int i = 0; i < tg::Model().slotCount; ++i)
            if (t[i].inUse) used.push_back(&t[i]);
        n = static_cast<int>(used.size());
        if (n == kFields) {
            int below = 0;
            for (int pass = 0; pass < 2; ++pass)
                for (int k = 0; k < kFields; ++k) {
                    if (onTop[k] != (pass == 0)) continue;
                    tg::FieldRecord& r = *used[static_cast<std::size_t>(k)];
                    const int w = r.right - r.left, h = r.bottom - r.top;
                    r.left = across[k];
                    r.top = pass == 0 ? 10 : below;
                    r.right = r.left + w;
                    r.bottom = r.top + h;
                    if (pass == 0) below = std::max(below, r.bottom + kGap);
                }
        }
        tg::FieldTableUnlock(tg::Model().table);
    }
    const bool written = n == kFields && tg::WriteLabelFileLocked(label.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
}

inline std::string Pdf417Data() {
    std::string data;
    for (int i = 0; data.size() < 300; ++i) data += "PDF417 line " + std::to_string(i) + ". ";
    return data.substr(0, 300);
}

// The decoded symbols of an image, as "format:text", sorted.
inline std::vector<std::string> Found(const std::string& image) {
    std::vector<std::string> out;
    for (const tgtest::Decoded& d : tgtest::ZxingWasmRead(image)) out.push_back(d.format + ":" + d.text);
    std::sort(out.begin(), out.end());
    return out;
}

// The MaxiCode sheet of the Field menu and its page; null without them.
inline HWND NewMaxiCode(DWORD pid, HWND main, HWND* page) {
    PostMessageA(main, WM_COMMAND, CMD_NEW_MAXICODE, 0);
    HWND sheet = tgui::WaitForDialog(pid, "MaxiCode", kSymbolWait);
    for (int waited = 0; sheet && waited < kSymbolShortWait && !(*page = MaxiPage(sheet)); waited += kSymbolPoll)
        Sleep(kSymbolPoll);
    return *page ? sheet : nullptr;
}

// The Kanji segment's two characters in Shift JIS, and as they decode.
constexpr char kQrKanjiSjis[] = "\x93\xfa\x96\x7b";
constexpr char kQrKanjiUtf8[] = "\xe6\x97\xa5\xe6\x9c\xac";

// A MaxiCode made on its sheet with a primary message.
struct MaxiCodeMade {
    const char* name;
    const char* country;
    const char* postal;
    const char* serviceClass;
    const char* message;
    int mode;
};
const MaxiCodeMade kMaxiCodesMade[] = {{"USMAXI", "840", "123456789", "001", "Tagmaro MaxiCode", 2},
                                       {"UKMAXI", "826", "W1A0AX", "002", "Tagmaro mode 3", 3}};

// A PDF417 of 300 characters at level 5, a Data Matrix fixed to the
// 18 x 8 rectangle, a QR Code at level Q of mode 5 segments with Kanji and
// MaxiCodes of mode 2 to the United States and mode 3 to the United
// Kingdom, each through its dialog.
inline void MakeSymbolsInDialogs(DWORD pid, HWND main, const std::string& pdf) {
    constexpr int kLongWait = kSymbolWait, kShortWait = kSymbolShortWait;
    PostMessageA(main, WM_COMMAND, CMD_NEW_PDF417, 0);
    HWND dialog = tgui::WaitForDialogWithItem(pid, IDC_PDF_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    // A new field's defaults.
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_MODULE_WIDTH), "5");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_MODULE_HEIGHT), "15");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_ROWS), "6");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_LEVEL), "0");
    tgui::SetItemText(dialog, IDC_PDF_MODULE_WIDTH, "2");
    tgui::SetItemText(dialog, IDC_PDF_MODULE_HEIGHT, "6");
    tgui::SetItemText(dialog, IDC_PDF_LEVEL, "5");
    tgui::SetItemText(dialog, IDC_PDF_ROWS, "0");
    tgui::SetItemText(dialog, IDC_SYM_DATA, pdf);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    PostMessageA(main, WM_COMMAND, CMD_NEW_DATAMATRIX, 0);
    dialog = tgui::WaitForDialogWithItem(pid, IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(SendMessageA(GetDlgItem(dialog, IDC_DM_SIZE), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("18 * 8")),
              CB_ERR);
    tgui::SetItemText(dialog, IDC_DM_MODULE, "6");
    tgui::SetItemText(dialog, IDC_SYM_DATA, "ABC12");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    PostMessageA(main, WM_COMMAND, CMD_NEW_QRCODE, 0);
    dialog = tgui::WaitForDialogWithItem(pid, IDC_QR_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    SendMessageA(GetDlgItem(dialog, IDC_QR_MODEL), CB_SETCURSEL, 1, 0);
    SendMessageA(GetDlgItem(dialog, IDC_QR_LEVEL), CB_SETCURSEL, 2, 0);
    SendMessageA(GetDlgItem(dialog, IDC_QR_MODE), CB_SETCURSEL, 5, 0);
    tgui::SetItemText(dialog, IDC_QR_MODULE, "5");
    // Lower case in an alphanumeric segment keeps OK off.
    SetData(dialog, IDC_SYM_DATA, ">N123>Axy");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    SetData(dialog, IDC_SYM_DATA, std::string(">N0123456789>AQR CODE>K") + kQrKanjiSjis + ">Bmixed >> text");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    for (const MaxiCodeMade& made : kMaxiCodesMade) {
        HWND page = nullptr;
        HWND sheet = NewMaxiCode(pid, main, &page);
        ASSERT_NE(sheet, nullptr);
        tgui::SetItemText(page, IDC_SYM_NAME, made.name);
        tgui::SetItemText(page, IDC_MAXI_COUNTRY, made.country);
        SetData(page, IDC_MAXI_POSTAL, "1234 5");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDOK))) << "a blank in the postal code";
        tgui::SetItemText(page, IDC_MAXI_POSTAL, made.postal);
        tgui::SetItemText(page, IDC_MAXI_CLASS, made.serviceClass);
        SetData(page, IDC_MAXI_MESSAGE, made.message);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDOK))) << made.name;
        tgui::Press(sheet, IDOK);
        ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));
    }

}

struct SymbolWant {
    int kind;
    std::string read;  // format:text as Found gives it
    std::string name;  // of the field; empty: any of the kind
};
inline std::vector<SymbolWant> SymbolWants(const std::string& pdf) {
    std::vector<SymbolWant> wants = {{tg::kKindPdf417, "PDF417:" + pdf, ""},
                                     {tg::kKindDataMatrix, "DataMatrix:ABC12", ""},
                                     {tg::kKindQrCode, std::string("QRCode:0123456789QR CODE") + kQrKanjiUtf8 +
                                                           "mixed > text", ""}};
    for (const MaxiCodeMade& m : kMaxiCodesMade)
        wants.push_back({tg::kKindMaxiCode,
                         std::string("MaxiCode:") + m.postal + "\x1d" + m.country + "\x1d" + m.serviceClass + "\x1d" +
                             m.message,
                         m.name});
    return wants;
}

inline std::string FieldName(const tg::FieldRecord& r) {
    return std::string(r.kd.common.name, strnlen(r.kd.common.name, sizeof r.kd.common.name));
}

// Each field's symbol cut from a picture of the label (dark(x, y) at
// dots per perMm millimetres) with a white margin, written beside stem and
// decoded alone.
inline void ExpectSymbolsRead(const std::vector<tg::FieldRecord>& fields, const std::vector<SymbolWant>& wants,
                              const std::function<bool(int, int)>& dark, int dots, const std::string& stem,
                              int perMm = 1) {
    const int dotsPerMm = dots / perMm;
    for (const tg::FieldRecord& r : fields) {
        if (!r.inUse) continue;
        for (const SymbolWant& want : wants) {
            if (want.kind != r.kind || (!want.name.empty() && want.name != FieldName(r))) continue;
            const int margin = 4 * dotsPerMm;
            const auto at = [&](int units) { return units * dots / (10 * perMm); };
            const int left = at(r.left) - margin, top = at(r.top) - margin;
            const int w = at(r.right - r.left) + 2 * margin, h = at(r.bottom - r.top) + 2 * margin;
            const std::string path = stem + std::to_string(r.kind) + want.name + ".bmp";
            ASSERT_TRUE(tgtest::SavePixels(w, h, [&](int x, int y) { return dark(left + x, top + y); }, path));
            EXPECT_EQ(Found(path), std::vector<std::string>{want.read}) << path;
        }
    }
}

}  // namespace tgtest_app
