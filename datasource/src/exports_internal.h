// The session handle behind Zumo_UI's exports and the built-in default one.
#pragma once
#include <windows.h>

#include <cstddef>

struct SessionHandle;

namespace zumo {

class DataSourceSession;

constexpr DWORD kSessionMagic = 0x55AA55AA;

// Output texts are cut to these sizes, terminator included (see the README).
constexpr size_t kNameTextSize = 260;     // source, alias and type names
constexpr size_t kLongTextSize = 32768;   // SQL, select lists, filters, rows, query fields

// The handle of the default session, for the plain twins.
SessionHandle* DefaultHandle();

// This library's module, for its dialog templates.
void SetModule(HINSTANCE module);
HINSTANCE Module();

}  // namespace zumo
