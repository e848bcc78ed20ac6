// The two-dimensional symbol fields' dialogs: PDF417, Data Matrix and QR
// Code, each with its information dialog, and the MaxiCode property sheet
// with its country chooser. The caller sets Model().editedField first (-1
// for a new field); each returns 1 when the field was made or changed, 0
// after Cancel. User-interface thread only.
#pragma once
#include <windows.h>

#include "tg_field_record.h"

namespace tg {

// A Data Matrix field from a file older than its size settings gets the
// automatic size and ECC 200.
void InitDataMatrixParams(KindData& dataMatrix);

int Pdf417Dialog(HINSTANCE instance, const char* templateName, HWND parent);
int DataMatrixDialog(HINSTANCE instance, const char* templateName, HWND parent);
int QrCodeDialog(HINSTANCE instance, const char* templateName, HWND parent);
// "CODABLOCK"; a structured field composes its text in the HIBC dialog and
// keeps its element block.
int CodablockFieldDialog(HINSTANCE instance, const char* templateName, HWND parent);
int MaxiCodePropertySheet(HINSTANCE instance, HWND parent);

// The country chooser: the row chosen, or -1 after Cancel.
int ChooseMaxiCodeCountry(HINSTANCE instance, HWND parent, int selected);

}  // namespace tg
