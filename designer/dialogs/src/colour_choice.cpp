// The driver colour choice shared by the text and barcode dialogs.
#include "tg_colour_choice.h"

#include <commdlg.h>

#include <cstdint>

#include "tg_dialog_services.h"
#include "tg_driver_contract.h"

namespace tg {
namespace {

constexpr int kMaxColours = 256;  // a colour index is a byte
constexpr int kCustomColours = 16;

size_t InTable(const std::vector<COLORREF>& colours, int index) {
    return index >= 0 && index < static_cast<int>(colours.size()) ? static_cast<size_t>(index) : 0;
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

int ChooseDriverColour(HWND owner, const std::vector<COLORREF>& colours, int current) {
    if (colours.empty()) return -1;
    COLORREF custom[kCustomColours];
    for (int i = 0; i < kCustomColours; ++i)
        custom[i] = i < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(i)] : RGB(255, 255, 255);
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = colours[InTable(colours, current)];
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&cc)) return -1;
    return NearestColourIndex(colours, cc.rgbResult);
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

void DrawColourButton(const DRAWITEMSTRUCT& item, const std::vector<COLORREF>& colours, int index) {
    if (colours.empty()) return;
    RECT r = item.rcItem;
    HBRUSH brush = CreateSolidBrush(colours[InTable(colours, index)]);
    FillRect(item.hDC, &r, brush);
    DeleteObject(brush);
    DrawEdge(item.hDC, &r, (item.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if (item.itemState & ODS_FOCUS) {
        InflateRect(&r, -3, -3);
        DrawFocusRect(item.hDC, &r);
    }
}

}  // namespace tg
