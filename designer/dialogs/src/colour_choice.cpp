// Printer colours and the colour chooser shared by the field dialogs and the
// options sheet.
#include "tg_colour_choice.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "dialog_common.h"
#include "tg_dialog_services.h"
#include "tg_driver_contract.h"

namespace tg {
namespace {

constexpr int kMaxColours = 256;  // a colour index is a byte
constexpr int kCellGap = 7;       // pixels between cells and around the grid
constexpr int kGridMargin = 119;  // (16 + 1) gaps of 7 pixels
constexpr int kCaptionChars = 80;

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kLightGrey = RGB(192, 192, 192),
               kDarkGrey = RGB(128, 128, 128), kSunkenDark = RGB(64, 64, 64);

const DialogTextItem kSelectColourTexts[] = {{IDOK, 20040}, {IDCANCEL, 20041}};

// What the open chooser works on.
struct Chooser {
    int selected = 0;
    std::vector<COLORREF> colours;
    HWND grid = nullptr;
    int cellWidth = 0, cellHeight = 0;
};
Chooser g_chooser;

size_t InTable(const std::vector<COLORREF>& colours, int index) {
    return index >= 0 && index < static_cast<int>(colours.size()) ? static_cast<size_t>(index) : 0;
}

// A one-pixel pen line from (x1, y1) to (x2, y2), the end point left out.
void Line(HDC hdc, int x1, int y1, int x2, int y2) {
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
}

class Pen {
public:
    Pen(HDC hdc, COLORREF colour) : hdc_(hdc), pen_(CreatePen(PS_SOLID, 1, colour)) { old_ = SelectObject(hdc, pen_); }
    ~Pen() {
        SelectObject(hdc_, old_);
        DeleteObject(pen_);
    }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    HDC hdc_;
    HPEN pen_;
    HGDIOBJ old_;
};

void Outline(HDC hdc, const RECT& r, COLORREF colour) {
    Pen pen(hdc, colour);
    HGDIOBJ old = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    SelectObject(hdc, old);
}

// Every second pixel along top, right, bottom and left, from phase.
void DottedOutline(HDC hdc, const RECT& r, COLORREF colour, int phase) {
    int n = phase;
    for (int x = r.left; x < r.right; ++x, ++n)
        if (n % 2 == 0) SetPixel(hdc, x, r.top, colour);
    for (int y = r.top; y < r.bottom; ++y, ++n)
        if (n % 2 == 0) SetPixel(hdc, r.right - 1, y, colour);
    for (int x = r.right - 1; x >= r.left; --x, ++n)
        if (n % 2 == 0) SetPixel(hdc, x, r.bottom - 1, colour);
    for (int y = r.bottom - 1; y >= r.top; --y, ++n)
        if (n % 2 == 0) SetPixel(hdc, r.left, y, colour);
}

void DrawCell(HDC hdc, int i) {
    const RECT c = ColourCellRect(i, g_chooser.cellWidth, g_chooser.cellHeight);
    const bool selected = i == g_chooser.selected;
    const COLORREF menu = GetSysColor(COLOR_MENU);
    HBRUSH fill = CreateSolidBrush(g_chooser.colours[static_cast<size_t>(i)]);
    const RECT inner{c.left + 2, c.top + 2, c.right - 1, c.bottom - 1};
    FillRect(hdc, &inner, fill);
    DeleteObject(fill);
    Outline(hdc, RECT{c.left - 1, c.top - 1, c.right + 2, c.bottom + 2}, selected ? kBlack : menu);
    DottedOutline(hdc, RECT{c.left - 3, c.top - 3, c.right + 4, c.bottom + 4}, selected ? kBlack : menu, i & 1);
    {
        Pen pen(hdc, kSunkenDark);
        Line(hdc, c.left + 1, c.bottom - 1, c.left + 1, c.top + 1);
        Line(hdc, c.left + 1, c.top + 1, c.right, c.top + 1);
    }
    {
        Pen pen(hdc, kDarkGrey);
        Line(hdc, c.left, c.bottom, c.left, c.top);
        Line(hdc, c.left, c.top, c.right + 1, c.top);
    }
    Pen pen(hdc, kWhite);
    Line(hdc, c.left, c.bottom, c.right, c.bottom);
    Line(hdc, c.right, c.bottom, c.right, c.top - 1);
}

RECT GrownCell(int i) {
    RECT r = ColourCellRect(i, g_chooser.cellWidth, g_chooser.cellHeight);
    return RECT{r.left - 3, r.top - 3, r.right + 4, r.bottom + 4};
}

void SelectCell(HWND grid, POINT p) {
    const int hit = ColourCellAt(p, g_chooser.cellWidth, g_chooser.cellHeight,
                                 static_cast<int>(g_chooser.colours.size()));
    if (hit < 0) return;
    RECT old = GrownCell(g_chooser.selected), now = GrownCell(hit);
    g_chooser.selected = hit;
    InvalidateRect(grid, &old, FALSE);
    InvalidateRect(grid, &now, FALSE);
}

LRESULT CALLBACK ColourGridProc(HWND grid, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(grid, &ps);
        RECT client;
        GetClientRect(grid, &client);
        FillRect(hdc, &client, GetSysColorBrush(COLOR_MENU));
        for (int i = 0; i < static_cast<int>(g_chooser.colours.size()); ++i) {
            RECT cell = GrownCell(i), meet;
            if (IntersectRect(&meet, &cell, &ps.rcPaint)) DrawCell(hdc, i);
        }
        EndPaint(grid, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SelectCell(grid, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        return 0;
    case WM_LBUTTONDBLCLK: {
        const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (ColourCellAt(p, g_chooser.cellWidth, g_chooser.cellHeight,
                         static_cast<int>(g_chooser.colours.size())) < 0)
            return 0;
        SelectCell(grid, p);
        PostMessageA(GetParent(grid), WM_COMMAND, IDOK, 0);
        return 0;
    }
    default: return DefWindowProcA(grid, msg, wp, lp);
    }
}

void CentreOnWorkArea(HWND dialog) {
    RECT work{}, r{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CreateGrid(HWND dialog) {
    RECT box{}, frame{};
    GetWindowRect(GetDlgItem(dialog, IDC_SELCOLOR_GRID), &box);
    GetWindowRect(dialog, &frame);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int x = box.left - frame.left, y = box.top - frame.top - caption;
    const int w = box.right - box.left, h = box.bottom - box.top;
    g_chooser.cellWidth = (w - kGridMargin) / kColourCellsPerRow;
    g_chooser.cellHeight = (h - kGridMargin) / kColourCellsPerRow;
    g_chooser.grid = CreateWindowExA(0, kColourGridClass, "", WS_CHILD | WS_VISIBLE, x, y, w, h, dialog, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
}

INT_PTR CALLBACK SelectColourDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 2, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        Localise(dialog, kSelectColourTexts, static_cast<int>(sizeof kSelectColourTexts / sizeof *kSelectColourTexts));
        CentreOnWorkArea(dialog);
        CreateGrid(dialog);
        SetFocus(GetDlgItem(dialog, IDOK));
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            if (g_chooser.grid) DestroyWindow(g_chooser.grid);
            g_chooser.grid = nullptr;
            EndDialog(dialog, LOWORD(wp) == IDOK ? g_chooser.selected : -1);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

std::vector<COLORREF> DriverColourTable(int selector) {
    PrintServices& print = DialogPrintServices();
    print.DrvQueryInt(selector, DQ_SELECT_COLOR_TABLE);
    const std::uint8_t* table = nullptr;
    const int count = print.DrvQueryPtr(&table, DQ_COLOR_TABLE);
    std::vector<COLORREF> colours;
    for (int i = 0; table && i < count && i < kMaxColours; ++i)
        colours.push_back(RGB(table[3 * i], table[3 * i + 1], table[3 * i + 2]));
    return colours;
}

int NearestColourIndex(const std::vector<COLORREF>& colours, COLORREF rgb) {
    int best = -1;
    long bestDistance = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        const long dr = GetRValue(colours[i]) - GetRValue(rgb), dg = GetGValue(colours[i]) - GetGValue(rgb),
                   db = GetBValue(colours[i]) - GetBValue(rgb);
        const long distance = dr * dr + dg * dg + db * db;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

RECT ColourCellRect(int i, int cellWidth, int cellHeight) {
    RECT r;
    r.left = (cellWidth + kCellGap) * (i % kColourCellsPerRow) + kCellGap;
    r.top = (cellHeight + kCellGap) * (i / kColourCellsPerRow) + kCellGap;
    r.right = r.left + cellWidth;
    r.bottom = r.top + cellHeight;
    return r;
}

int ColourCellAt(POINT p, int cellWidth, int cellHeight, int count) {
    for (int i = 0; i < count; ++i) {
        const RECT r = ColourCellRect(i, cellWidth, cellHeight);
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

int ChooseDriverColour(HWND owner, const std::vector<COLORREF>& colours, int current) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ColourGridProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kColourGridClass;
    if (!RegisterClassA(&wc)) return -1;
    g_chooser = Chooser{};
    g_chooser.colours.assign(colours.begin(), colours.begin() + std::min<size_t>(colours.size(), kMaxColours));
    g_chooser.selected = current;
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), "SELECT_COLOR", owner, SelectColourDlgProc, 0);
    UnregisterClassA(kColourGridClass, GetModuleHandleA(nullptr));
    g_chooser = Chooser{};
    return result < 0 ? -1 : static_cast<int>(result);
}

int ColorSelectDialog(HWND parent, bool /*preprinted*/, int current, int selector) {
    return ChooseDriverColour(parent, DriverColourTable(selector), current);
}

const ColorButtonEntry* FindColorButton(const ColorButtonEntry* list, int controlId) {
    for (; list && list->controlId != -1; ++list)
        if (list->controlId == controlId) return list;
    return nullptr;
}

void DrawDottedFrame(HDC hdc, const RECT& rect) {
    RECT r = rect;
    if ((r.right - r.left) % 2 == 0) --r.right;
    if ((r.bottom - r.top) % 2 == 0) --r.bottom;
    DottedOutline(hdc, r, kBlack, 0);
}

int DrawColorButton(HWND dialog, const DRAWITEMSTRUCT& item, const ColorButtonEntry* list, bool focusFrame) {
    if (item.CtlType != ODT_BUTTON) return 1;
    HDC hdc = item.hDC;
    const std::string caption = DlgText(dialog, static_cast<int>(item.CtlID), kCaptionChars);
    SIZE extent{};
    GetTextExtentPoint32A(hdc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0, selected = (item.itemState & ODS_SELECTED) != 0;
    RECT r = item.rcItem;
    if (const ColorButtonEntry* e = FindColorButton(list, static_cast<int>(item.CtlID))) {
        FillRect(hdc, &r, disabled ? static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)) : *e->faceBrush);
        SetBkMode(hdc, TRANSPARENT);
        if (e->textColour) SetTextColor(hdc, disabled ? kWhite : *e->textColour);
        else if (disabled) SetTextColor(hdc, kWhite);
    } else if (disabled) {
        SetTextColor(hdc, kWhite);
    }
    const int shift = selected ? 1 : 0;
    TextOutA(hdc, (r.left + r.right - extent.cx) / 2 + shift, (r.top + r.bottom - extent.cy) / 2 + shift,
             caption.c_str(), static_cast<int>(caption.size()));
    const int right = r.right - 1, bottom = r.bottom - 1;
    if (item.itemState & ODS_FOCUS) {
        if (focusFrame) DrawDottedFrame(hdc, RECT{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
        Outline(hdc, r, kBlack);
        if (selected) {
            Outline(hdc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDarkGrey);
        } else {
            {
                Pen pen(hdc, kBlack);
                Line(hdc, r.left + 1, bottom - 1, right - 1, bottom - 1);
                Line(hdc, right - 1, bottom - 1, right - 1, r.top);
            }
            {
                Pen pen(hdc, kWhite);
                Line(hdc, r.left + 2, bottom - 2, r.left + 2, r.top + 2);
                Line(hdc, r.left + 2, r.top + 2, right - 2, r.top + 2);
            }
            Pen pen(hdc, kDarkGrey);
            Line(hdc, r.left + 3, bottom - 2, right - 2, bottom - 2);
            Line(hdc, right - 2, bottom - 2, right - 2, r.top + 2);
        }
        return 1;
    }
    {
        Pen pen(hdc, kLightGrey);
        Line(hdc, r.left, bottom, r.left, r.top);
        Line(hdc, r.left, r.top, right, r.top);
    }
    {
        Pen pen(hdc, kWhite);
        Line(hdc, r.left + 1, bottom - 1, r.left + 1, r.top + 1);
        Line(hdc, r.left + 1, r.top + 1, right - 1, r.top + 1);
    }
    {
        Pen pen(hdc, kBlack);
        Line(hdc, r.left, bottom, right, bottom);
        Line(hdc, right, bottom, right, r.top - 1);
    }
    Pen pen(hdc, kDarkGrey);
    Line(hdc, r.left + 1, bottom - 1, right - 1, bottom - 1);
    Line(hdc, right - 1, bottom - 1, right - 1, r.top);
    return 1;
}

int DrawColorIndexButton(HWND dialog, const DRAWITEMSTRUCT& item, int buttonId, const std::vector<COLORREF>& colours,
                         int index) {
    const int id = buttonId ? buttonId : IDC_COLOR_LIST;
    if (static_cast<int>(item.CtlID) != id) return 0;
    if (colours.empty()) return 1;
    HBRUSH brush = CreateSolidBrush(colours[InTable(colours, index)]);
    const ColorButtonEntry list[] = {{id, &brush, nullptr}, {-1, nullptr, nullptr}};
    DrawColorButton(dialog, item, list, false);
    DeleteObject(brush);
    return 1;
}

void ShowColorControls(HWND dialog, int colourCount, int labelId, int listId) {
    ShowWindow(GetDlgItem(dialog, labelId), colourCount < 2 ? SW_HIDE : SW_SHOW);
    EnableWindow(GetDlgItem(dialog, listId), colourCount >= 2);
}

void FillColorCombo(HWND dialog, int selected, const std::vector<COLORREF>& colours) {
    HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (COLORREF c : colours) SendMessageA(list, CB_ADDSTRING, 0, static_cast<LPARAM>(c));
    SendMessageA(list, CB_SETCURSEL, InTable(colours, selected), 0);
    const bool any = !colours.empty();
    for (int id : {IDC_COLOR_LIST_LABEL, IDC_COLOR_LIST}) {
        ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
        EnableWindow(GetDlgItem(dialog, id), any);
    }
}

int GetColorComboSelection(HWND dialog, int colourCount) {
    const LRESULT chosen = SendDlgItemMessageA(dialog, IDC_COLOR_LIST, CB_GETCURSEL, 0, 0);
    return chosen >= 0 && chosen < colourCount ? static_cast<int>(chosen) : 0;
}

int ColorComboMeasureItem(HWND, MEASUREITEMSTRUCT& item) {
    if (item.CtlID != IDC_COLOR_LIST) return 0;
    item.itemHeight = kColourItemHeight;
    return 1;
}

void DrawColorSwatch(const DRAWITEMSTRUCT& item) {
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(item.itemData));
    HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
    HGDIOBJ oldPen = SelectObject(item.hDC, GetStockObject(BLACK_PEN));
    Rectangle(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
    SelectObject(item.hDC, oldPen);
    SelectObject(item.hDC, oldBrush);
    DeleteObject(brush);
}

int ColorComboDrawItem(HWND, const DRAWITEMSTRUCT& item, int colourCount) {
    if (item.CtlID != IDC_COLOR_LIST) return 0;
    if (colourCount <= 0) return 1;
    if (item.itemID == static_cast<UINT>(-1)) return 0;
    DrawColorSwatch(item);
    return (item.itemAction & ODA_DRAWENTIRE) ? 1 : 0;
}

}  // namespace tg
