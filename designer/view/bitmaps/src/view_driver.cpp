/*
 * Answers the painters' questions about colours, barcode types and rectangles by asking the
 * installed view driver. The current colour index and the text bitmap switch are kept here and
 * shared by all callers, so a painter must set them before it looks a colour up.
 */
#include "tg_view_driver.h"

#include "tg_barcode_render.h"
#include "tg_seam.h"

namespace tg {

namespace {

Seam<ViewDriver> g_driver{"ViewDriver"};

constexpr int kHookBarcodeType = 10;
constexpr int kFullColourTable = 16;
constexpr int kTableBytesPerEntry = 3;
const COLORREF kWhite = RGB(255, 255, 255);

struct ColourState {
    int current = 0;
    bool textBitmap = false;
};
ColourState g_colour;

// The driver's colour table: its entry count and the bytes red, green, blue.
int ColourTable(const std::uint8_t** table) {
    PtrWord address = 0;
    const int count = ViewDriverServices().QueryPtr(&address, DQ_COLOR_TABLE);
    *table = reinterpret_cast<const std::uint8_t*>(address);
    // A null table counts as empty whatever number the driver gave, which keeps callers from
    // reading through it.
    return *table ? count : 0;
}

// Does not check the index, so callers must keep it within the count. Entry 5 is read from bytes
// 15 to 17.
COLORREF Entry(const std::uint8_t* table, int i) {
    const std::uint8_t* e = table + i * kTableBytesPerEntry;
    return RGB(e[0], e[1], e[2]);
}

}  // namespace

int ViewDriver::DrawingType(int type) {
    switch (type) {
    // A driver without this capability gets the type drawn as interleaved 2 of 5.
    case kBarItf14: return (Capabilities() & DC_KEEPS_TYPE_115) ? kBarItf14 : kBarInterleaved25;
    case kBarAiEan128: return kBarEan128;
    case kBarExtension: return OptionalHook(kHookBarcodeType, kBarExtension, 0);
    default: return type;
    }
}

void SetViewDriver(ViewDriver* driver) { g_driver.Install(driver); }
ViewDriver& ViewDriverServices() { return g_driver.Get(); }

void SetCurrentColorIndex(int index) { g_colour.current = index; }
int CurrentColorIndex() { return g_colour.current; }
void SetTextBitmapSwitch(bool on) { g_colour.textBitmap = on; }
bool TextBitmapSwitch() { return g_colour.textBitmap; }

COLORREF GetColorRgb(int index) {
    const std::uint8_t* table = nullptr;
    const int count = ColourTable(&table);
    // An index out of range falls back to entry 0, such as 20 in a table of 16. A shorter table is
    // used only while the text bitmap switch is off.
    if (count >= kFullColourTable) return Entry(table, index >= 0 && index < count ? index : 0);
    if (count <= 0 || g_colour.textBitmap) return GetSysColor(COLOR_WINDOWTEXT);
    return Entry(table, index >= 0 && index < count ? index : 0);
}

COLORREF GetCurrentColorRgb() { return GetColorRgb(g_colour.current); }

int FindWhiteColorIndex() {
    // Table 1 is chosen before the search and stays selected afterwards.
    ViewDriverServices().QueryInt(1, DQ_SELECT_COLOR_TABLE);
    const std::uint8_t* table = nullptr;
    const int count = ColourTable(&table);
    for (int i = 0; i < count; ++i)
        if (Entry(table, i) == kWhite) return i;
    // The same answer as for white found at entry 0, so callers cannot tell the two apart.
    return 0;
}

void RectToDevice(RECT* rect) { ViewDriverServices().QueryPtr(rect, DQ_RECT_TO_DEVICE); }

RECT LabelRectToDots(const RECT& labelRect) {
    // Works on a copy, converted in two steps: first to printer units, then in place to the
    // device's.
    RECT dots = labelRect;
    ViewDriverServices().ActualToPrinter(&dots, &labelRect);
    RectToDevice(&dots);
    return dots;
}

}  // namespace tg
