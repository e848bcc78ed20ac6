// The label-field class belongs to the barcode library, which registers it
// when it is loaded: this library only makes sure that it is there, loading
// the barcode library for a program that does not link it.
#include "celmora.h"

namespace {

const char kLabFieldClass[] = "labfield";
const char kBarcodeLibrary[] = "Strikod.dll";
HMODULE g_loaded = nullptr;

bool ClassThere(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    return GetClassInfoExA(instance, kLabFieldClass, &wc) != 0;
}

}  // namespace

extern "C" {

int LabField_Register(HINSTANCE instance) {
    if (ClassThere(instance)) return 1;
    if (!g_loaded) g_loaded = LoadLibraryA(kBarcodeLibrary);
    return g_loaded && ClassThere(instance) ? 1 : 0;
}

// The class is the barcode library's for the process' life, and so is a
// load made here: its windows' procedure lives in that library.
int LabField_Unregister(HINSTANCE) { return 1; }

}  // extern "C"
