// Control identifiers of the colour chooser's template and of the colour
// list the field dialogs share.
#pragma once

#define IDC_SELCOLOR_LABEL 1045
#define IDC_SELCOLOR_GRID 8351
#define IDC_COLOR_LIST_LABEL 3800
#define IDC_COLOR_LIST 3801
