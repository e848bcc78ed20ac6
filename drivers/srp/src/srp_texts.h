/* Pelo's own texts: their numbers, their English wording and the controls
   of the DRIVERINFO dialog. Read by the resource compiler and by the C++
   code, so that the string table and the built-in fallbacks are one list. */
#ifndef SRP_TEXTS_H
#define SRP_TEXTS_H

/* Text numbers of the English set; another language adds its offset. */
#define SRP_TX_THERMAL_TRANSFER 2760
#define SRP_TX_DIRECT_THERMAL 2761
#define SRP_TX_BLACK_MARK 2797
#define SRP_TX_GAP 2798
#define SRP_TX_BLANK 2799
#define SRP_TX_INFO_TITLE 2800
#define SRP_TX_CODE_PAGES 2801
#define SRP_TX_CHARACTER_SET 2802
#define SRP_TX_FLASH_GROUP 2820
#define SRP_TX_BUFFERING 2821
#define SRP_TX_DOUBLE_BUFFERING 2822
#define SRP_TX_SINGLE_BUFFERING 2823
#define SRP_TX_FLASH 2824
#define SRP_TX_FLASH_NOTE 2825
#define SRP_TX_FLASH_WARNING 2826
#define SRP_TX_PARAMETERS 2827
#define SRP_TX_OK 2828

#define SRP_EN_THERMAL_TRANSFER "Thermal Transfer"
#define SRP_EN_DIRECT_THERMAL "Direct Thermal"
#define SRP_EN_BLACK_MARK "Black Mark"
#define SRP_EN_GAP "Gap"
#define SRP_EN_BLANK " "
#define SRP_EN_INFO_TITLE "Driver Info Samsung SRP770"
#define SRP_EN_CODE_PAGES "Code Pages from Label Setup"
#define SRP_EN_CHARACTER_SET "Character Set"
#define SRP_EN_FLASH_GROUP "Flash && Templates"
#define SRP_EN_BUFFERING "Buffering"
#define SRP_EN_DOUBLE_BUFFERING "DB  --> Double Buffering"
#define SRP_EN_SINGLE_BUFFERING "SB  --> Single Buffering"
#define SRP_EN_FLASH "FLASH"
#define SRP_EN_FLASH_NOTE "Flash enables the templates, variables and counters."
#define SRP_EN_FLASH_WARNING "Before using FLASH parameter please read the Samsung manual carefully."
#define SRP_EN_PARAMETERS "The following parameters can be used to control the Samsung printer"
#define SRP_EN_OK "OK"

/* DRIVERINFO controls. */
#define SRP_IDC_CODE_PAGE_GROUP 1500
#define SRP_IDC_CHARSET_GROUP 1501
#define SRP_IDC_FLASH_GROUP 1519
#define SRP_IDC_BUFFERING_GROUP 1520
#define SRP_IDC_DOUBLE_BUFFERING 1521
#define SRP_IDC_SINGLE_BUFFERING 1522
#define SRP_IDC_FLASH 1523
#define SRP_IDC_FLASH_NOTE 1524
#define SRP_IDC_FLASH_WARNING 1525
#define SRP_IDC_PARAMETERS 1526
#define SRP_IDC_CHARSET_LIST 1528
#define SRP_IDC_CODE_PAGE_LIST 1529

#define SRP_DRIVER_INFO_DIALOG "DRIVERINFO"

#endif /* SRP_TEXTS_H */
