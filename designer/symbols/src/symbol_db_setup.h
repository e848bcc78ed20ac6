// The database settings of a PDF417, Data Matrix, Codablock F or QR Code
// field: the server link, the column whose value is the symbol's data (or
// names the text file that holds it) and the paragraph settings.
#pragma once
#include <windows.h>

#include <string>

#include "tg_field_record.h"

namespace tg::symdlg {

// The column names the server of link (1 to 4) lists, into a combo box
// whose text becomes current.
void FillServerColumns(HWND dialog, int control, int link, const std::string& current);

// Whether one of the label's server link slots names a server.
bool DataLinkConfigured();

// Runs the settings dialog over the symbol dialog for the working copy of
// kind; on OK the copy takes the settings and the symbol dialog's data box
// the current record's text. Cancel leaves both as they were. 1 after OK.
int RunSymbolDbSetup(HINSTANCE instance, HWND symbolDialog, int kind, KindData& working);

}  // namespace tg::symdlg
