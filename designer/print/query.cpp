// DrvQuery, the query channel, with the codes it answers partly itself.
#include <array>
#include <cstring>

#include "tg_print_driver.h"

namespace tgprint {

namespace {

// Answers driver queries by code, mostly by passing them on to RawQuery and handling a few itself,
// before or after the driver is asked. DrvQuery is the central path and the only one that first
// checks for a driver entry. DrvQueryPacked and DrvPassCount go through it, while
// DrvGetCapabilities and DrvQueryCode2 call RawQuery directly. The shared state is the driver
// binding, made writable here so that DrvQuery can record the current field block and its layout
// bytes.
DriverBinding& B() { return const_cast<DriverBinding&>(Binding()); }

bool AnyDriverEntry() {
    return (B().instance && B().prnIO) || B().ordinals[16] /* GetPrinterName */;
}

// The parts fill the table exactly: 16 fixed colours, 8 * 8 * 4 - 27 = 229 from the cube, and 11
// more make 256 entries of three bytes.
std::array<std::uint8_t, 768> MakeColorTable() {
    std::array<std::uint8_t, 768> t{};
    static const std::uint8_t first16[16][3] = {
        {0, 0, 0},     {255, 0, 255}, {0, 0, 255},     {255, 255, 0}, {0, 0, 128},   {0, 128, 0},
        {0, 128, 128}, {128, 0, 0},   {128, 0, 128},   {255, 128, 0}, {192, 192, 192}, {128, 128, 128},
        {0, 255, 0},   {0, 255, 255}, {255, 0, 0},     {255, 255, 255}};
    static const std::uint8_t last11[11][3] = {{64, 64, 64}, {32, 32, 32}, {192, 0, 0}, {96, 0, 0},
                                               {64, 0, 0},   {0, 192, 0},  {0, 96, 0},  {0, 64, 0},
                                               {0, 0, 192},  {0, 0, 96},   {0, 0, 64}};
    static const int rg[8] = {0, 37, 72, 109, 146, 182, 219, 255};
    static const int bl[4] = {0, 85, 170, 255};
    // The 27 combinations of the cube that the table leaves out.
    static const std::uint8_t skipped[][3] = {
        {0, 0, 0},     {0, 37, 0},    {0, 255, 0},    {37, 0, 0},    {72, 0, 0},    {109, 0, 0},
        {146, 0, 0},   {182, 0, 0},   {219, 0, 0},    {255, 0, 0},   {255, 37, 0},  {255, 255, 0},
        {0, 0, 85},    {37, 0, 85},   {72, 0, 85},    {109, 0, 85},  {146, 0, 85},  {182, 0, 85},
        {219, 0, 85},  {255, 0, 85},  {0, 0, 170},    {37, 0, 170},  {72, 0, 170},  {0, 0, 255},
        {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
    auto left_out = [](int r, int g, int b) {
        for (auto& c : skipped)
            if (c[0] == r && c[1] == g && c[2] == b) return true;
        return false;
    };
    int n = 0;
    auto put = [&](int r, int g, int b) {
        if (n >= 256) return;
        t[n * 3] = static_cast<std::uint8_t>(r);
        t[n * 3 + 1] = static_cast<std::uint8_t>(g);
        t[n * 3 + 2] = static_cast<std::uint8_t>(b);
        ++n;
    };
    for (auto& c : first16) put(c[0], c[1], c[2]);
    // Nesting order fixes the palette indexes: green runs fastest, blue slowest. Index 16 is (0,
    // 72, 0), because (0, 0, 0) and (0, 37, 0) are skipped.
    for (int b : bl)
        for (int r : rg)
            for (int g : rg)
                if (!left_out(r, g, b)) put(r, g, b);
    for (auto& c : last11) put(c[0], c[1], c[2]);
    return t;
}

}  // namespace

const std::uint8_t* BuiltInColorTable() {
    static const std::array<std::uint8_t, 768> table = MakeColorTable();
    return table.data();
}

int DrvQuery(tg::PtrWord value, int code) {
    if (!AnyDriverEntry()) return 0;
    // Codes above 100 never reach the switch, so a case added below works only for codes up to
    // 100.
    if (code > 100) return RawQuery(value, code);
    switch (code) {
    case DQ_DRIVER_NAME: {
        char name[100] = {};
        RawQuery(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME);
        name[sizeof name - 1] = '\0';
        // A name such as "ABC.DRV" becomes "ABC" and returns 3, with 4 bytes copied. A zero value
        // just asks for the length.
        if (char* dot = std::strchr(name, '.')) *dot = '\0';
        const std::size_t n = std::strlen(name);
        if (value) std::memcpy(reinterpret_cast<char*>(value), name, n + 1);
        return static_cast<int>(n);
    }
    case DQ_DISABLE_MENU_ITEMS: {
        const int answer = RawQuery(value, code);
        if (value && !Host().AutoBarDialogOpen()) {
            HMENU menu = reinterpret_cast<HMENU>(value);
            const UINT state = GetMenuState(menu, 113, MF_BYCOMMAND);
            // GetMenuState gives -1 when item 113 is missing, and 120 is then left alone.
            // Otherwise 120 copies the grey state of 113, and is enabled if neither flag is set.
            if (state != static_cast<UINT>(-1))
                EnableMenuItem(menu, 120, MF_BYCOMMAND | (state & (MF_GRAYED | MF_DISABLED)));
        }
        return answer;
    }
    case DQ_SET_FIELD: {
        auto block = reinterpret_cast<const std::uint8_t*>(value);
        // Keeps the pointer, not a copy, so the block must outlive its use. A null block clears it
        // but leaves the old layout bytes.
        B().fieldBlock = block;
        if (block) {
            B().layoutBytes[0] = block[kKindLayoutByte1];
            B().layoutBytes[1] = block[kKindLayoutByte2];
        }
        return RawQuery(value, code);
    }
    case DQ_COLOR_TABLE:
        if (Host().CurrentFieldPreprinted()) {
            if (value) *reinterpret_cast<tg::PtrWord*>(value) = reinterpret_cast<tg::PtrWord>(BuiltInColorTable());
            return 256;
        }
        return RawQuery(value, code);
    case DQ_COLOR_BITMAPS:
        if (Host().DitherDialogOpen() || Host().CurrentFieldPreprinted()) return 1;
        return RawQuery(value, code);
    default:
        return RawQuery(value, code);
    }
}

unsigned DrvGetCapabilities() { return static_cast<unsigned>(RawQuery(0, DQ_CAPABILITIES)); }

int DrvQueryCode2(char* text) { return RawQuery(reinterpret_cast<tg::PtrWord>(text), DQ_TEXT_HOOK); }

int DrvQueryPacked(std::int32_t pair[2], int code) {
    // Without initAnswer the pair travels by value: {3, 5} becomes 0x00050003. The masks keep a
    // negative first number from spilling into the upper half.
    if (Binding().initAnswer) return DrvQuery(reinterpret_cast<tg::PtrWord>(pair), code);
    const std::uint32_t packed = (static_cast<std::uint32_t>(pair[1]) & 0xFFFF) << 16 |
                                 (static_cast<std::uint32_t>(pair[0]) & 0xFFFF);
    return DrvQuery(packed, code);
}

int DrvPassCount() { return DrvQuery(0, DQ_PASS_COUNT); }

}  // namespace tgprint
