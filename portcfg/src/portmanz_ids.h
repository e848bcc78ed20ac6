// Resource names, control ids, commands and language text numbers of
// Portmanz; shared by the resource script and the code.
#pragma once

// ---- Main dialog (MAINDLG, JAPMAINDLG). Row r = 0..11.
#define IDC_SETUP_FILE 117
#define IDC_LOAD 108
#define IDC_SAVE 109
#define IDC_QUIT 110
#define IDC_PORT_FIRST 121      /* + r: port edit */
#define IDC_DRIVER_FIRST 161    /* + r: driver combo */
#define IDC_CHARTAB_FIRST 201   /* + r: character table */
#define IDC_PREFIX_FIRST 220    /* + r: parameter prefix combo */
#define IDC_PARAM_FIRST 251     /* + r: parameter combo */
#define IDC_INFO_FIRST 301      /* + r: "Info..." */
#define IDC_EDIT_FIRST 351      /* + r: "Edit" (edit-port dialog) */
#define IDC_PAGE_FIRST 510      /* 510, 511, 512 */
#define IDC_ALIAS_PORT 513
#define IDC_PRINTER_NO_FIRST 600 /* + slot: printer number label */
#define IDC_ALIAS_FIRST 651     /* + r: alias edit */
#define IDC_COL_PORT 702
#define IDC_COL_PREFIX 705      /* parameter box's left edge without prefixes */
#define IDC_COL_PRINTER 706
#define IDC_COL_INFO 707
#define IDC_COL_PARAM 708       /* parameter box's left edge with prefixes */
#define IDC_COL_DRIVER 709
#define IDC_COL_CHARTAB 710
#define IDC_SETUP_LABEL 711
#define IDC_DEFERRED_TEXT 850   /* posted: put the deferred text into a box */

// ---- Commands (menu CFGMENU and the system menu).
#define IDM_ABOUT 1230
#define IDM_LOAD 1240
#define IDM_SAVE 1241
#define IDM_QUIT 1242
#define IDM_SAVE_L2 1243
#define IDM_SAVE_L3 1244
#define IDM_SAVE_L4 1245

// ---- About box DTABOUT.
#define IDC_ABOUT_800 800
#define IDC_ABOUT_VERSION 801
#define IDC_ABOUT_802 802
#define IDC_ABOUT_803 803

// ---- Edit-port dialog EDITPORT.
#define IDC_TYPE_SERIAL 500
#define IDC_TYPE_PARALLEL 501
#define IDC_TYPE_TCPIP 502
#define IDC_TYPE_SHARE 503
#define IDC_TYPE_OTHER 504
#define IDC_LOCAL_PORT 505
#define IDC_FIRST_TEXT 506
#define IDC_SECOND_TEXT 507
#define IDC_SECOND_LABEL 508
#define IDC_FIRST_LABEL 509
#define IDC_TYPE_GROUP 810

// ---- Password dialog PASSWORD.
#define IDC_PASSWORD 915
#define IDC_PASSWORD_LABEL 916

// ---- Language texts.
#define TXT_OK 1000
#define TXT_INFO 1001
#define TXT_EDIT 1002
#define TXT_QUIT 1004
#define TXT_CANCEL 1005
#define TXT_VERSION 1006
#define TXT_SAVE_QUESTION 1010
#define TXT_CAPTION 1011
#define TXT_ALIAS 1012
#define TXT_PORT 1013
#define TXT_ABOUT_ITEM 1014
#define TXT_PASSWORD_NOT_KEPT 1015
#define TXT_LAYOUT_LOSES 1016
#define TXT_LOST_PRINTERS 1017
#define TXT_LOST_ALIASES 1018
#define TXT_CUT_TEXTS 1019
#define TXT_SAVE_ANYWAY 1020
#define TXT_ABOUT_CAPTION 1100
#define TXT_ABOUT_800 1101
#define TXT_ABOUT_802 1102
#define TXT_ABOUT_803 1103
#define TXT_COL_PRINTER 1200
#define TXT_COL_DRIVER 1201
#define TXT_COL_CHARTAB 1202
#define TXT_COL_PARAM 1203
#define TXT_COL_PORT 1204
#define TXT_COL_INFO 1205
#define TXT_ALIAS_BUTTON 1206
#define TXT_LOAD 1207
#define TXT_SAVE 1208
#define TXT_SETUP_LABEL 1210
#define TXT_COL_PREFIX 1211
#define TXT_PASSWORD_CAPTION 1300
#define TXT_PASSWORD_LABEL 1301
#define TXT_PASSWORD_WRONG 1302
#define TXT_PASSWORD_GIVEN_UP 1303
#define TXT_PASSWORD_DAMAGED 1304
#define TXT_EDITPORT_CAPTION 1400
#define TXT_TYPE_SERIAL 1401
#define TXT_TYPE_TCPIP 1402
#define TXT_TYPE_PARALLEL 1403
#define TXT_TYPE_SHARE 1404
#define TXT_TYPE_OTHER 1405
#define TXT_TYPE_GROUP 1406
#define TXT_FIRST_LABEL 1407
#define TXT_PORT_LABEL 1408
#define TXT_HOST_LABEL 1409
#define TXT_SHARE_LABEL 1410
#define TXT_COMPUTER_LABEL 1411
#define TXT_LANGUAGE 9999

// ---- Resource names.
#define PMZ_MAINDLG "MAINDLG"
#define PMZ_JAPMAINDLG "JAPMAINDLG"
#define PMZ_EDITPORT "EDITPORT"
#define PMZ_ABOUT "DTABOUT"
#define PMZ_PASSWORD "PASSWORD"
#define PMZ_MENU "CFGMENU"
#define PMZ_ICON "Portmanz"
