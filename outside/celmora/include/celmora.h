// Celmora: registers the label-field window class for a program instance.
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Nonzero once a "labfield" class is available to the instance: the barcode
// library's own when it is registered, else an edit control under that name
// registered here.
int LabField_Register(HINSTANCE instance);
// Undoes what LabField_Register registered; nonzero when nothing is left.
int LabField_Unregister(HINSTANCE instance);

#ifdef __cplusplus
}
#endif
