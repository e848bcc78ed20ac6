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

/* "Label Size": the label's size and its layout on the stock, drawn in the
   hidden frame by the dimension visualiser; the unit captions are 5000 to
   5005 in the order width, length, pitches, origins. */
#define IDC_USE_MAX_WIDTH 1064
#define IDC_WIDTH_CAPTION 1052
#define IDC_WIDTH 951
#define IDC_LENGTH_CAPTION 1053
#define IDC_LENGTH 952
#define IDC_COLUMNS_CAPTION 989
#define IDC_COLUMNS 953
#define IDC_ROWS_CAPTION 988
#define IDC_ROWS 962
#define IDC_PITCH_X_CAPTION 986
#define IDC_PITCH_X 954
#define IDC_PITCH_X_ARROWS 1061
#define IDC_PITCH_Y_CAPTION 987
#define IDC_PITCH_Y 955
#define IDC_PITCH_Y_ARROWS 1062
#define IDC_ORIGIN_X_CAPTION 1056
#define IDC_ORIGIN_X 956
#define IDC_ORIGIN_X_ARROWS 1054
#define IDC_ORIGIN_Y_CAPTION 1055
#define IDC_ORIGIN_Y 957
#define IDC_ORIGIN_Y_ARROWS 1063
#define IDC_SETUP_UNIT_3 5002
#define IDC_SETUP_UNIT_4 5003
#define IDC_SETUP_UNIT_5 5004
#define IDC_SETUP_UNIT_6 5005
#define IDC_SHOW_DETAILS 1057
#define IDC_STOCK_PICTURE 1065

/* "Extra Info": the rows only some drivers have, the driver's own
   information and the label's database server links. */
#define IDC_EXTRA_FILE_CAPTION 3331
#define IDC_EXTRA_FILE 3300
#define IDC_DRIVER_INFO 3302
#define IDC_START_POSITION_CAPTION 3321
#define IDC_START_POSITION 3320
#define IDC_START_POSITION_ARROWS 3340
#define IDC_CUT_POSITION_CAPTION 3323
#define IDC_CUT_POSITION 3322
#define IDC_CUT_POSITION_ARROWS 3341
#define IDC_NEGATIVE_OFFSET_CAPTION 3304
#define IDC_NEGATIVE_OFFSET 3303
#define IDC_NEGATIVE_OFFSET_ARROWS 3332
#define IDC_NEGATIVE_X_OFFSET_CAPTION 3306
#define IDC_NEGATIVE_X_OFFSET 3305
#define IDC_NEGATIVE_X_OFFSET_ARROWS 3333
#define IDC_HEAD_PRESSURE_CAPTION 3308
#define IDC_HEAD_PRESSURE 3307
#define IDC_HEAD_PRESSURE_ARROWS 3334
#define IDC_SKIP_SPEED_CAPTION 3315
#define IDC_SKIP_SPEED 3314
#define IDC_SKIP_SPEED_ARROWS 3335
#define IDC_DOUBLE_CUT_CAPTION 3317
#define IDC_DOUBLE_CUT 3316
#define IDC_DOUBLE_CUT_ARROWS 3336
#define IDC_SKIP_LABEL 3324
#define IDC_TUBE_DIAMETER_CAPTION 3326
#define IDC_TUBE_DIAMETER 3325
#define IDC_TUBE_DIAMETER_ARROWS 3337
#define IDC_TUBE_LENGTH_CAPTION 3328
#define IDC_TUBE_LENGTH 3327
#define IDC_TUBE_LENGTH_ARROWS 3338
#define IDC_TUBE_POSITION_CAPTION 3330
#define IDC_TUBE_POSITION 3329
#define IDC_TUBE_POSITION_ARROWS 3339
#define IDC_DATABASE_INFO 966
#define IDC_PASSWORD_PROTECTED 1406

/* DATABASEINFO: the four server links' service and topic names. */
#define IDC_SERVER_GROUP 9156
#define IDC_SERVER_NAME_CAPTION 9150
#define IDC_SERVER_TOPIC_CAPTION 9151
#define IDC_SERVER_ROW_FIRST 9152     /* "1:" .. "4:" are 9152 .. 9155 */
#define IDC_SERVER_SERVICE_FIRST 3200 /* 3200 .. 3203 */
#define IDC_SERVER_TOPIC_FIRST 3204   /* 3204 .. 3207 */
