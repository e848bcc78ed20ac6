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
