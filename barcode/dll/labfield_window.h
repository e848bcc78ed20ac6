// The "labfield" window class, registered once per process.
#pragma once
#include <windows.h>

namespace strikod {

void RegisterLabFieldClass(HINSTANCE instance);

}  // namespace strikod
