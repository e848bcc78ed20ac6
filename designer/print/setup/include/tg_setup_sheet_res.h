// Control ids of the label set-up sheet's pages, for the resources and the
// page procedures.
#pragma once

#define IDC_SETUP_PORTS 975          /* "Setup...": the port configuration program */
#define IDC_PRINTER_LIST 991         /* the configured printers */
#define IDC_PARAMETERS_CAPTION 992   /* "Parameters:" */
#define IDC_TARGET_PRINTER 994       /* caption of the list */
#define IDC_PRINTER_ALIAS 2592       /* "Alias", owner-drawn by the shell */

/* The label stock dialog DIALOG_STOCK and the button that opens it. */
#define IDC_LABEL_STOCKS 1001        /* "Label Stocks" */
#define IDC_STOCK_OPEN 963           /* "Open" */
#define IDC_STOCK_SAVE 964           /* "Save" */
#define IDC_STOCK_NAME 1150          /* the stock names, with an edit */
#define IDC_STOCK_CAPTION 1151       /* "Available stocks:" */

/* "Label Properties": captions, edits, arrows (up-down controls), boxes and
   lists; the unit captions are 5000 and 5001. */
#define IDC_EMPTY_LABELS_CAPTION 990
#define IDC_EMPTY_LABELS 958
#define IDC_EMPTY_LABELS_ARROWS 1100
#define IDC_SPEED_CAPTION 1104
#define IDC_SPEED 959
#define IDC_SPEED_ARROWS 1101
#define IDC_DENSITY_CAPTION 1105
#define IDC_DENSITY 960
#define IDC_DENSITY_ARROWS 1102
#define IDC_CONTINUOUS_CAPTION 970
#define IDC_CONTINUOUS 969
#define IDC_FOIL_SAVER_CAPTION 974
#define IDC_FOIL_SAVER 973
#define IDC_THERMAL_PAPER_CAPTION 978
#define IDC_THERMAL_PAPER 977
#define IDC_FLIP_LABEL_CAPTION 980
#define IDC_FLIP_LABEL 981
#define IDC_SENSOR_CAPTION 972
#define IDC_SENSOR_LIST 971
#define IDC_MEDIA_TYPE_CAPTION 3310
#define IDC_MEDIA_TYPE_LIST 3311
#define IDC_GAP_CAPTION 983
#define IDC_GAP 984
#define IDC_GAP_ARROWS 1103
#define IDC_GAP_OFFSET_CAPTION 3318
#define IDC_GAP_OFFSET 3319
#define IDC_PRINT_MODE_CAPTION 3312
#define IDC_PRINT_MODE_LIST 3313
#define IDC_IGNORE_DATES_CAPTION 1106
#define IDC_IGNORE_DATES 985
#define IDC_APPLY_SETTINGS 993
#define IDC_UNIT_FIRST 5000
#define IDC_UNIT_SECOND 5001
