// Codelet, the Pharmacode library: ordinals 2 (draw), 3 (measure) and 4,
// which is bound and required but not called.
#include "codelet.h"
#include "library_file.h"
#include "tg_symbol_libs.h"

namespace tg {

namespace {

struct CodeletEntries {
    Pharmacode_Draw_t draw = nullptr;
    Pharmacode_Measure_t measure = nullptr;
    Pharmacode_Bars_t bars = nullptr;
};
CodeletEntries g_codelet;

int Int(PtrWord w) { return static_cast<int>(static_cast<std::intptr_t>(w)); }

}  // namespace

HMODULE PharmacodeLoad(const char* path) {
    HMODULE m = LoadLibraryFile(path);
    if (!m) return nullptr;
    CodeletEntries e;
    e.draw = Entry<Pharmacode_Draw_t>(m, MAKEINTRESOURCEA(CODELET_ORD_DRAW));
    e.measure = Entry<Pharmacode_Measure_t>(m, MAKEINTRESOURCEA(CODELET_ORD_MEASURE));
    e.bars = Entry<Pharmacode_Bars_t>(m, MAKEINTRESOURCEA(CODELET_ORD_BARS));
    if (!e.draw || !e.measure || !e.bars) {
        FreeLibrary(m);
        return nullptr;
    }
    g_codelet = e;
    return m;
}

void PharmacodeUnload(HMODULE module) {
    g_codelet = CodeletEntries{};
    if (module) FreeLibrary(module);
}

// The library's order is a1, a7, a2, a3, a4, a5, a6, a8, a9.
int PharmacodeDraw(PtrWord a1, PtrWord a2, PtrWord a3, PtrWord a4, PtrWord a5, PtrWord a6, PtrWord a7, PtrWord a8,
                   PtrWord a9) {
    if (!g_codelet.draw) return 0;
    return g_codelet.draw(reinterpret_cast<HDC>(a1), reinterpret_cast<const char*>(a7), Int(a2), Int(a3), Int(a4),
                          Int(a5), Int(a6), Int(a8), static_cast<COLORREF>(a9));
}

// The measure entry takes (a3, a1, a2, a4, a5, width out, height out).
int PharmacodeMeasure(SIZE* out, PtrWord a1, PtrWord a2, PtrWord a3, PtrWord a4, PtrWord a5) {
    SIZE s{0, 0};
    int result = 0;
    if (g_codelet.measure)
        result = g_codelet.measure(reinterpret_cast<const char*>(a3), Int(a1), Int(a2), Int(a4),
                                   static_cast<COLORREF>(a5), &s.cx, &s.cy);
    if (!result) s = SIZE{0, 0};
    if (out) *out = s;
    return result;
}

}  // namespace tg
