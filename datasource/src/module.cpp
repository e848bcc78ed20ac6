/*
 * Holds one module handle, null until SetModule stores it, for Module to return.
 */
#include "exports_internal.h"

namespace zumo {
namespace {
HINSTANCE g_module = nullptr;
}

void SetModule(HINSTANCE module) { g_module = module; }
HINSTANCE Module() { return g_module; }

}  // namespace zumo
