// A label-field class for the program's dialogs until the barcode library
// brings its own: an edit control by another name.
#include "celmora.h"

namespace {

const char kLabFieldClass[] = "labfield";
HINSTANCE g_registeredFor = nullptr;

}  // namespace

extern "C" {

int LabField_Register(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExA(instance, kLabFieldClass, &wc)) return 1;
    WNDCLASSEXA edit{};
    edit.cbSize = sizeof edit;
    if (!GetClassInfoExA(nullptr, "EDIT", &edit)) return 0;
    edit.hInstance = instance;
    edit.lpszClassName = kLabFieldClass;
    if (!RegisterClassExA(&edit)) return 0;
    g_registeredFor = instance;
    return 1;
}

int LabField_Unregister(HINSTANCE instance) {
    if (g_registeredFor != instance || !g_registeredFor) return 1;
    if (!UnregisterClassA(kLabFieldClass, instance)) return 0;
    g_registeredFor = nullptr;
    return 1;
}

}  // extern "C"
