// The Bar Code Viewer: pick a symbology and its settings, view the barcode
// at screen resolution and copy it to the clipboard as a bitmap.
#include <algorithm>
#include <cstring>
#include <string>

#include "exports_common.h"
#include "viewer.h"
#include "viewer_res.h"

namespace strikod {
namespace {

enum DialogCode : unsigned {
    kDlgCodabar = 100, kDlgCode39 = 101, kDlgInterleaved = 102, kDlgEan13 = 103, kDlgEan8 = 104,
    kDlgIndustrial = 105, kDlgMatrix = 106, kDlgCode128 = 107, kDlgUpcA = 108, kDlgUpcE = 109, kDlgAddOn2 = 110,
    kDlgAddOn5 = 111, kDlgEan128 = 112, kDlgCode93 = 113, kDlgItf = 114, kDlgCode32 = 115, kDlgMsi = 116,
    kDlgCode39Mod10 = 117, kDlgMs7 = 118, kDlgFirst = kDlgCodabar, kDlgLast = kDlgMs7
};
constexpr unsigned kDialogTypes[] = {kCodabar, kCode39, kInterleaved, kEan13, kEan8, kIndustrial, kMatrix,
                                     kCode128, kUpcA, kUpcE, kAddOn2, kAddOn5, kGs1_128, kCode93,
                                     kItf14, kCode32, kMsi, kCode39Mod10, kMs7};
enum RatioCode : unsigned { kRatioCode3 = 200, kRatioCode25 = 201, kRatioCode2 = 202 };
constexpr unsigned kUpcDefaultOptions = 0x3333;
constexpr unsigned kEan128ShowAi = 0x02;
constexpr unsigned kMsiTwo = 0x08, kMsiMod11 = 0x10;
constexpr int kMaxContent = 79;
constexpr int kFreeLength = 80;
constexpr int kMaxModule = 40;
constexpr int kViewCaptionChars = 39;
constexpr int kMs7FrameTenths = 8;
constexpr COLORREF kViewerGrey = RGB(192, 192, 192);
constexpr UINT kLabfieldAllowFunctionKeys = WM_USER + 33;  // LFM_ALLOWFUNCTIONKEYS

bool In(unsigned code, std::initializer_list<unsigned> list) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

HINSTANCE Instance() { return StrikodInstance(); }

std::string ContentOf(HWND d) {
    char s[kMaxContent + 1] = {};
    GetDlgItemTextA(d, IDC_VW_CONTENT, s, sizeof s);
    return s;
}

// The labfield edit control where the library offers it, else the plain
// edit of the template.
void UseLabfield(HWND d) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExA(Instance(), "labfield", &wc)) return;
    HWND edit = GetDlgItem(d, IDC_VW_CONTENT);
    RECT r;
    GetWindowRect(edit, &r);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
    HWND field = CreateWindowExA(WS_EX_CLIENTEDGE, "labfield", "", static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)),
                                 r.left, r.top, r.right - r.left, r.bottom - r.top, d,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_VW_CONTENT)), Instance(), nullptr);
    if (!field) return;
    SetWindowPos(field, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    DestroyWindow(edit);
}

void AllowFunctionKeys(HWND d, bool on) { SendDlgItemMessageA(d, IDC_VW_CONTENT, kLabfieldAllowFunctionKeys, on ? 1 : 0, 0); }

std::string LoadText(int id) {
    char s[80] = {};
    LoadStringA(Instance(), static_cast<UINT>(id), s, sizeof s);
    return s;
}

void ApplyTypeStates(HWND d, unsigned code) {
    ShowWindow(GetDlgItem(d, IDC_VW_HINT), code == kDlgCode128 || code == kDlgEan128 ? SW_SHOW : SW_HIDE);
    const bool compulsory = In(code, {kDlgEan13, kDlgEan8, kDlgCode128, kDlgUpcA, kDlgUpcE, kDlgAddOn2, kDlgAddOn5,
                                      kDlgEan128, kDlgCode93, kDlgItf, kDlgCode32, kDlgCode39Mod10, kDlgMs7});
    if (compulsory) CheckDlgButton(d, IDC_VW_CHECKDIGIT, BST_CHECKED);
    Enable(d, IDC_VW_CHECKDIGIT, !compulsory);
    Enable(d, IDC_VW_ADVANCED, In(code, {kDlgUpcA, kDlgUpcE, kDlgEan128, kDlgMsi}));
    Enable(d, IDC_VW_RATIO, In(code, {kDlgCodabar, kDlgCode39, kDlgInterleaved, kDlgIndustrial, kDlgMatrix, kDlgCode32,
                                      kDlgCode39Mod10}));
    const int length = Bar_GetDataLengthFromType(Bar_TypeFromDialogCode(code));
    if (length > 0) SetDlgItemInt(d, IDC_VW_LEGAL_LENGTH, static_cast<UINT>(length), FALSE);
    else SetDlgItemTextA(d, IDC_VW_LEGAL_LENGTH, "*");
    SendDlgItemMessageA(d, IDC_VW_CONTENT, EM_LIMITTEXT, static_cast<WPARAM>(length > 0 ? length : kFreeLength), 0);
}

void ContentChanged(HWND d) {
    const std::string content = ContentOf(d);
    for (int id : {IDC_VW_VIEW, IDOK, IDC_VW_COPY_EXIT}) Enable(d, id, !content.empty());
    SetDlgItemInt(d, IDC_VW_LENGTH, static_cast<UINT>(content.size()), FALSE);
}

// ---- Set-up dialogs ----

INT_PTR CALLBACK SetupDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = 0;
    if (Bar_DialogPreHandler(d, msg, wp, lp, &result, ViewerSetupScheme)) return result;
    BarcodeDialogRecord* r = DialogRecord(d);
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(d, DWLP_USER, lp);
        r = DialogRecord(d);
        Bar_CenterWindow(d);
        for (int list : {IDC_VW_SYSTEM_POS, IDC_VW_CHECK_POS}) {
            if (!GetDlgItem(d, list)) continue;
            for (int i = 0; i < 3; ++i)
                SendDlgItemMessageA(d, list, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(LoadText(IDS_VW_POS_NONE + i).c_str()));
            const unsigned shift = list == IDC_VW_SYSTEM_POS ? 0 : 8;
            SendDlgItemMessageA(d, list, CB_SETCURSEL, (r->options >> shift) & 0xFF, 0);
        }
        CheckDlgButton(d, IDC_VW_SHOW_AI, (r->options & kEan128ShowAi) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(d, IDC_VW_MSI_TWO, (r->options & kMsiTwo) ? BST_CHECKED : BST_UNCHECKED);
        CheckRadioButton(d, IDC_VW_MSI_MOD10, IDC_VW_MSI_MOD11, (r->options & kMsiMod11) ? IDC_VW_MSI_MOD11 : IDC_VW_MSI_MOD10);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK && r && !GetDlgItem(d, IDC_VW_I25_DUMMY)) {
            if (GetDlgItem(d, IDC_VW_SYSTEM_POS)) {
                const LRESULT system = SendDlgItemMessageA(d, IDC_VW_SYSTEM_POS, CB_GETCURSEL, 0, 0);
                const LRESULT check = SendDlgItemMessageA(d, IDC_VW_CHECK_POS, CB_GETCURSEL, 0, 0);
                r->options = static_cast<unsigned>(std::max<LRESULT>(system, 0)) |
                             static_cast<unsigned>(std::max<LRESULT>(check, 0)) << 8;
            } else if (GetDlgItem(d, IDC_VW_SHOW_AI)) {
                r->options = Checked(d, IDC_VW_SHOW_AI) ? kEan128ShowAi : 0;
            } else {
                r->options = (Checked(d, IDC_VW_MSI_TWO) ? kMsiTwo : 0) | (Checked(d, IDC_VW_MSI_MOD11) ? kMsiMod11 : 0);
                if (r->options & kMsiTwo) r->checkDigit = 1;
            }
            EndDialog(d, IDOK);
        } else if (LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDC_VW_I25_DUMMY || LOWORD(wp) == IDOK) {
            EndDialog(d, LOWORD(wp));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Validation, size and bitmap ----

bool ValidateViewerInput(HWND d, BarcodeDialogRecord& r) {
    const std::string content = ContentOf(d);
    std::memset(r.content, 0, sizeof r.content);
    std::memcpy(r.content, content.data(), std::min<size_t>(content.size(), kMaxContent));
    std::uint16_t height = 0;
    GetDlgItemHeight(d, IDC_VW_HEIGHT, &height, static_cast<int>(r.unit));
    r.height = height;
    r.humanReadable = Checked(d, IDC_VW_READABLE) ? 1 : 0;
    r.checkDigit = Checked(d, IDC_VW_CHECKDIGIT) ? 1 : 0;
    r.rotation = 0;
    for (int id = IDC_VW_ROT0; id <= IDC_VW_ROT270; ++id)
        if (Checked(d, id)) {
            r.rotation = static_cast<unsigned>(id - IDC_VW_ROT0);
            break;
        }
    const LRESULT selection = SendDlgItemMessageA(d, IDC_VW_TYPE, CB_GETCURSEL, 0, 0);
    if (selection < 0) {
        ShowLibError(IDS_VW_NO_TYPE);
        return false;
    }
    r.typeCode = static_cast<unsigned>(selection) + kDlgFirst;
    if (r.typeCode == kDlgMs7) r.humanReadable = 1;
    const LRESULT ratio = SendDlgItemMessageA(d, IDC_VW_RATIO, CB_GETCURSEL, 0, 0);
    r.ratio = ratio == 1 ? 25 : ratio == 2 ? 20 : 30;
    BOOL ok = FALSE;
    const UINT module = GetDlgItemInt(d, IDC_VW_MODULE, &ok, FALSE);
    if (!ok || module == 0 || module > kMaxModule) {
        ShowLibError(IDS_VW_BAD_MODULE);
        return false;
    }
    r.moduleWidth = module;
    const unsigned type = Bar_TypeFromDialogCode(r.typeCode);
    const int length = Bar_GetDataLengthFromType(type);
    if (length > 0 && static_cast<int>(content.size()) != length) {
        ShowLibError(IDS_VW_BAD_LENGTH);
        return false;
    }
    char buffer[kMaxContent + 8] = {};
    std::memcpy(buffer, r.content, sizeof r.content);
    if (!Bar_CheckOKbarcodeContent(type, buffer, r.options)) {
        ShowLibError(IDS_VW_BAD_DATA);
        return false;
    }
    if (r.typeCode == kDlgInterleaved && content.size() % 2 == 1) {
        const INT_PTR answer = DialogBoxParamA(Instance(), "DTINTERLEAVE2_5", d, SetupDlgProc, reinterpret_cast<LPARAM>(&r));
        if (answer == IDOK) {
            SetDlgItemTextA(d, IDC_VW_CONTENT, ("0" + content).c_str());
            return false;
        }
        if (answer != IDC_VW_I25_DUMMY) return false;
    }
    std::memcpy(buffer, r.content, sizeof r.content);
    if (r.checkDigit && Bar_IsCheckDigitPossible(type) &&
        !Bar_DataHasOkChkDigit(type, buffer, static_cast<BYTE>(r.options))) {
        if (ShowLibMessage(IDS_VW_BAD_CHECK, IDS_VW_ERROR, MB_YESNO | MB_ICONSTOP) == IDYES) {
            std::memcpy(buffer, r.content, sizeof r.content);
            if (!Bar_MakeChkDigitsInData(type, static_cast<BYTE>(r.options), buffer) && type == kMsi)
                ShowLibError(IDS_VW_NO_MOD11);
            else
                SetDlgItemTextA(d, IDC_VW_CONTENT, buffer);
            return false;
        }
    }
    return true;
}

int LoMetricToPixels(int tenths, bool vertical) {
    HDC dc = GetDC(nullptr);
    SetMapMode(dc, MM_LOMETRIC);
    POINT p{vertical ? 0 : tenths, vertical ? tenths : 0};
    LPtoDP(dc, &p, 1);
    ReleaseDC(nullptr, dc);
    return std::abs(vertical ? p.y : p.x);
}

void CalcViewerRectangle(BarcodeDialogRecord& r) {
    r.height = static_cast<unsigned>(LoMetricToPixels(static_cast<int>(r.height), r.rotation % 2 == 0));
    int w = 0, h = 0;
    char buffer[kMaxContent + 8] = {};
    std::memcpy(buffer, r.content, sizeof r.content);
    Bar_CalcBarcodeRectangle(Bar_TypeFromDialogCode(r.typeCode), r.rotation, static_cast<int>(r.height), r.ratio,
                             static_cast<int>(r.moduleWidth), buffer, r.humanReadable, r.options, 0, 0, &w, &h);
    r.rect[0] = r.rect[1] = 0;
    r.rect[2] = w - 1;
    r.rect[3] = h - 1;
}

HBITMAP MakeBitmap(BarcodeDialogRecord& r) {
    char buffer[kMaxContent + 8] = {};
    std::memcpy(buffer, r.content, sizeof r.content);
    const DWORD options = r.typeCode == kDlgMs7 ? static_cast<DWORD>(LoMetricToPixels(kMs7FrameTenths, false)) : r.options;
    return Bar_BarToBitmap(Bar_TypeFromDialogCode(r.typeCode), nullptr, r.rect[2] + 1, r.rect[3] + 1, r.ratio,
                           static_cast<int>(r.height), r.humanReadable, r.rotation, buffer, options, RGB(0, 0, 0), 0, 0);
}

// ---- The view window ----

INT_PTR CALLBACK ViewDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = 0;
    if (Bar_DialogPreHandler(d, msg, wp, lp, &result, ViewerSetupScheme)) return result;
    const BarcodeDialogRecord* r = DialogRecord(d);
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(d, DWLP_USER, lp);
        r = DialogRecord(d);
        std::string caption = LoadText(DialogCodeTextId(r->typeCode)).substr(0, kViewCaptionChars);
        if (!r->humanReadable && r->rotation % 2 == 0) caption += std::string(" - ") + r->content;
        SetWindowTextA(d, caption.c_str());
        const int caption2 = GetSystemMetrics(SM_CYCAPTION), border = GetSystemMetrics(SM_CXBORDER);
        RECT ok;
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
        const int okW = ok.right - ok.left, okH = ok.bottom - ok.top;
        const int w = std::min(static_cast<int>(r->rect[2]) + 1 + 2 * border + caption2, GetSystemMetrics(SM_CXSCREEN));
        const int h = std::min(static_cast<int>(r->rect[3]) + 1 + 2 * (border + caption2) + okH, GetSystemMetrics(SM_CYSCREEN));
        SetWindowPos(d, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                     h + caption2 / 2, SWP_NOZORDER);
        RECT client;
        GetClientRect(d, &client);
        SetWindowPos(GetDlgItem(d, IDOK), nullptr, (client.right - okW) / 2,
                     client.bottom - caption2 - okH + 2 * GetSystemMetrics(SM_CYBORDER), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(d, &ps);
        const int half = GetSystemMetrics(SM_CYCAPTION) / 2;
        if (r) DrawBitmapAt(dc, static_cast<HBITMAP>(ULongToHandle(r->viewBitmap)), half, half);
        EndPaint(d, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(d, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

void View(HWND d, BarcodeDialogRecord& r) {
    if (!ValidateViewerInput(d, r)) return;
    CalcViewerRectangle(r);
    HBITMAP bmp = MakeBitmap(r);
    if (!bmp) {
        ShowLibError(IDS_VW_NO_BITMAP);
        return;
    }
    r.viewBitmap = HandleToULong(bmp);
    DialogBoxParamA(Instance(), "DTVIEW", d, ViewDlgProc, reinterpret_cast<LPARAM>(&r));
    r.viewBitmap = 0;
    DeleteObject(bmp);
}

bool Copy(HWND d, BarcodeDialogRecord& r) {
    if (!ValidateViewerInput(d, r)) return false;
    CalcViewerRectangle(r);
    HBITMAP bmp = MakeBitmap(r);
    if (!bmp) {
        ShowLibError(IDS_VW_NO_BITMAP);
        return false;
    }
    if (!OpenClipboard(d)) {
        ShowLibError(IDS_VW_NO_CLIPBOARD);
        DeleteObject(bmp);
        return false;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_BITMAP, bmp)) DeleteObject(bmp);  // on success the clipboard owns it
    CloseClipboard();
    CheckDlgButton(d, IDC_VW_COPIED, BST_CHECKED);
    r.copied = 1;
    return true;
}

void SelectType(HWND d, BarcodeDialogRecord& r) {
    const LRESULT selection = SendDlgItemMessageA(d, IDC_VW_TYPE, CB_GETCURSEL, 0, 0);
    if (selection < 0) return;
    r.typeCode = static_cast<unsigned>(selection) + kDlgFirst;
    ApplyTypeStates(d, r.typeCode);
    AllowFunctionKeys(d, false);
    if (r.typeCode == kDlgCode128 || r.typeCode == kDlgEan128) {
        r.options = 0;
        AllowFunctionKeys(d, true);
    } else if (r.typeCode == kDlgUpcA || r.typeCode == kDlgUpcE) {
        if (!r.options) r.options = kUpcDefaultOptions;
    } else {
        r.options = 0;
    }
}

void InitViewer(HWND d, BarcodeDialogRecord& r) {
    UseLabfield(d);
    AllowFunctionKeys(d, false);
    SendDlgItemMessageA(d, IDC_VW_CONTENT, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), FALSE);
    r.copied = 0;
    Bar_CenterWindow(d);
    if (r.typeCode == 0) {
        r.typeCode = kDlgCode39;
        r.ratio = kRatioCode3;
        r.height = 150;
        r.moduleWidth = 2;
        r.humanReadable = 1;
        r.checkDigit = 0;
        r.options = 0;
        r.rotation = 0;
        std::memset(r.content, 0, sizeof r.content);
    }
    if (r.unit < kUnitMm || r.unit > kUnitPoint) r.unit = kUnitMm;
    SetUnitLabels(d, 1, static_cast<int>(r.unit));
    CheckRadioButton(d, IDC_VW_UNIT_MM, IDC_VW_UNIT_POINT, static_cast<int>(r.unit));
    r.content[sizeof r.content - 1] = 0;
    SetDlgItemTextA(d, IDC_VW_CONTENT, r.content);
    SetDlgItemHeight(d, IDC_VW_HEIGHT, static_cast<int>(r.height), static_cast<int>(r.unit));
    for (unsigned code = kDlgFirst; code <= kDlgLast; ++code)
        SendDlgItemMessageA(d, IDC_VW_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(DialogCodeTextId(code)).c_str()));
    SendDlgItemMessageA(d, IDC_VW_TYPE, CB_SETCURSEL, r.typeCode - kDlgFirst, 0);
    for (unsigned code = kRatioCode3; code <= kRatioCode2; ++code)
        SendDlgItemMessageA(d, IDC_VW_RATIO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(RatioTextId(code)).c_str()));
    const unsigned ratioCode = r.ratio >= kRatioCode3 && r.ratio <= kRatioCode2 ? r.ratio
                               : r.ratio == 25 ? unsigned{kRatioCode25} : r.ratio == 20 ? unsigned{kRatioCode2}
                                                                                        : unsigned{kRatioCode3};
    SendDlgItemMessageA(d, IDC_VW_RATIO, CB_SETCURSEL, ratioCode - kRatioCode3, 0);
    SetDlgItemInt(d, IDC_VW_MODULE, r.moduleWidth, FALSE);
    CheckDlgButton(d, IDC_VW_READABLE, r.humanReadable ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d, IDC_VW_CHECKDIGIT, r.checkDigit ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(d, IDC_VW_ROT0, IDC_VW_ROT270, IDC_VW_ROT0 + static_cast<int>(r.rotation % 4));
    ApplyTypeStates(d, r.typeCode);
    ContentChanged(d);
}

void ChangeUnit(HWND d, BarcodeDialogRecord& r, int unit) {
    std::uint16_t height = 0;
    GetDlgItemHeight(d, IDC_VW_HEIGHT, &height, static_cast<int>(r.unit));
    r.unit = static_cast<unsigned>(unit);
    SetUnitLabels(d, 1, unit);
    SetDlgItemHeight(d, IDC_VW_HEIGHT, height, unit);
}

void Advanced(HWND d, BarcodeDialogRecord& r) {
    const char* name = r.typeCode == kDlgEan128 ? "DTEAN128ADVANCED" : r.typeCode == kDlgMsi ? "DTMSIADVANCED" : "DTADVANCED";
    // The record holds the box's state only from the last content check.
    r.checkDigit = Checked(d, IDC_VW_CHECKDIGIT) ? 1 : 0;
    DialogBoxParamA(Instance(), name, d, SetupDlgProc, reinterpret_cast<LPARAM>(&r));
    CheckDlgButton(d, IDC_VW_CHECKDIGIT, r.checkDigit ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR ViewerCommand(HWND d, BarcodeDialogRecord& r, int id, int notification) {
    switch (id) {
    case IDC_VW_TYPE:
        if (notification == CBN_SELCHANGE) SelectType(d, r);
        return TRUE;
    case IDC_VW_CONTENT:
        if (notification == EN_CHANGE) ContentChanged(d);
        return TRUE;
    case IDC_VW_VIEW: View(d, r); return TRUE;
    case IDOK: Copy(d, r); return TRUE;
    case IDC_VW_COPY_EXIT:
        if (Copy(d, r)) EndDialog(d, static_cast<INT_PTR>(r.copied));
        return TRUE;
    case IDCANCEL: EndDialog(d, static_cast<INT_PTR>(r.copied)); return TRUE;
    case IDC_VW_UNIT_MM: case IDC_VW_UNIT_INCH: case IDC_VW_UNIT_POINT:
        if (static_cast<unsigned>(id) != r.unit) ChangeUnit(d, r, id);
        return TRUE;
    case IDC_VW_ADVANCED: Advanced(d, r); return TRUE;
    case IDC_VW_ABOUT: DialogBoxParamA(Instance(), "DTABOUT", d, AboutDlgProc, reinterpret_cast<LPARAM>(&r)); return TRUE;
    case IDC_VW_HEIGHT_UP: case IDC_VW_HEIGHT_DOWN: case IDC_VW_MODULE_UP: case IDC_VW_MODULE_DOWN:
        LibStopSpinRepeat(d);
        SetFocus(GetDlgItem(d, LibArrowBuddy(id)));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

unsigned Bar_TypeFromDialogCode(unsigned code) {
    return code >= kDlgCode39 && code <= kDlgLast ? kDialogTypes[code - kDlgFirst] : kCodabar;
}

int DialogCodeTextId(unsigned code) {
    return code >= kDlgFirst && code <= kDlgLast ? IDS_VW_TYPE_FIRST + static_cast<int>(code - kDlgFirst) : IDS_VW_TYPE_FIRST;
}

int RatioTextId(unsigned ratioCode) {
    return ratioCode == kRatioCode25 ? IDS_VW_RATIO_FIRST + 1 : ratioCode == kRatioCode2 ? IDS_VW_RATIO_FIRST + 2
                                                                                         : IDS_VW_RATIO_FIRST;
}

}  // namespace strikod

using namespace strikod;

extern "C" INT_PTR CALLBACK fnBarcodeDlg(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    return Guarded([&]() -> INT_PTR {
        INT_PTR result = 0;
        if (Bar_DialogPreHandler(d, msg, wp, lp, &result, ViewerMainScheme)) return result;
        BarcodeDialogRecord* r = DialogRecord(d);
        switch (msg) {
        case WM_INITDIALOG:
            if (!lp) {
                EndDialog(d, 0);
                return TRUE;
            }
            SetWindowLongPtrA(d, DWLP_USER, lp);
            InitViewer(d, *DialogRecord(d));
            return TRUE;
        case WM_COMMAND:
            return r ? ViewerCommand(d, *r, LOWORD(wp), HIWORD(wp)) : FALSE;
        case WM_DRAWITEM:
            LibSpinDrawItem(d, reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_TIMER:
            if (wp == kSpinTimer) LibSpinStep(d, LastSpinArrow());
            return TRUE;
        case WM_LBUTTONDOWN: {
            RECT icon;
            GetWindowRect(GetDlgItem(d, IDC_VW_ABOUT), &icon);
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            ClientToScreen(d, &p);
            if (PtInRect(&icon, p)) PostMessageA(d, WM_COMMAND, IDC_VW_ABOUT, 0);
            return TRUE;
        }
        case WM_DESTROY:
            LibStopSpinRepeat(d);
            return FALSE;
        default:
            return FALSE;
        }
    }, static_cast<INT_PTR>(FALSE));
}

extern "C" int STRIKOD_CALL Bar_BarToClipboard(void) {
    return Guarded([] {
        LoadUnitNames();
        BarcodeDialogRecord record{};
        HBRUSH brush = CreateSolidBrush(kViewerGrey);
        record.unit = kUnitMm;
        record.mainBrush = record.setupBrush = HandleToULong(brush);
        record.mainColour = record.setupColour = kViewerGrey;
        const INT_PTR result = DialogBoxParamA(StrikodInstance(), "DTBARCODE", GetActiveWindow(), fnBarcodeDlg,
                                               reinterpret_cast<LPARAM>(&record));
        if (brush) DeleteObject(brush);
        return result > 0 ? 1 : 0;
    }, 0);
}
