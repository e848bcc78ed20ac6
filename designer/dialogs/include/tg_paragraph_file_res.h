// Control identifiers of the paragraph file chooser SELECTPARAGRAPH; read by
// the resource compiler too.
#pragma once

#define IDC_PAR_SKIP 2900
#define IDC_PAR_COUNT 2901
#define IDC_PAR_LINE_LENGTH 2902
#define IDC_PAR_WHOLE 2903
#define IDC_PAR_SKIP_SPIN 2911
#define IDC_PAR_COUNT_SPIN 2912
#define IDC_PAR_LINE_SPIN 2913
#define IDC_PAR_SKIP_LABEL 2914
#define IDC_PAR_COUNT_LABEL 2915
#define IDC_PAR_LINE_LABEL 2916
#define IDC_PAR_ANSI 1595
#define IDC_PAR_UNICODE 1598
