// Celmora: makes the label-field window class available to a program instance.
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Nonzero once the "labfield" class is available to the instance: the
// barcode library's own, loaded here when the program does not link it.
int LabField_Register(HINSTANCE instance);
// Nothing to undo: the class stays the barcode library's; nonzero.
int LabField_Unregister(HINSTANCE instance);

#ifdef __cplusplus
}
#endif
