// Control ids of the label set-up sheet's pages, for the resources and the
// page procedures.
#pragma once

#define IDC_SETUP_PORTS 975          /* "Setup...": the port configuration program */
#define IDC_PRINTER_LIST 991         /* the configured printers */
#define IDC_PARAMETERS_CAPTION 992   /* "Parameters:" */
#define IDC_TARGET_PRINTER 994       /* caption of the list */
#define IDC_PRINTER_ALIAS 2592       /* "Alias", owner-drawn by the shell */
