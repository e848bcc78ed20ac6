// Controls of the shared "Options" page of the field property sheets.
#pragma once

#define IDC_OPT_DISABLE_PRINTING 1455
#define IDC_OPT_PREPRINTED 1458
#define IDC_OPT_LOCKED 1459
