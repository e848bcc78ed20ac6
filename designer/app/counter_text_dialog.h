// AUTOTEXT for the New counter text command: the counter dialog opened on
// the counter text's template, and the field made from its answer.
#pragma once
#include <windows.h>

#include "tg_value_dialogs.h"

namespace tagdesk {

// Runs AUTOTEXT for a new counter text; the field is added by OK.
void RunNewCounterTextDialog(HWND main);

// Adds the counter text the dialog's answer describes as one undo step;
// false (nothing added) when its text cannot be measured.
bool AddCounterTextField(const tg::CounterDialogResult& result, int* index);

}  // namespace tagdesk
