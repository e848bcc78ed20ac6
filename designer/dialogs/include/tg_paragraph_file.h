// Taking a field's data from a text file: the operator chooses the file and
// which of its paragraphs to take, beside the file dialog.
#pragma once
#include <windows.h>

namespace tg {

union KindData;

// Puts the chosen paragraphs of a text file into the dialog's data edit; the
// coding boxes start from, and go back to, the kind's working attributes.
// 0 when no file was chosen or it could not be read.
int SelectParagraphFile(HWND dialog, int kind, int codePage);
// The same for a dialog that edits a working copy of its own.
int SelectParagraphFile(HWND dialog, int kind, int codePage, KindData& working);

}  // namespace tg
