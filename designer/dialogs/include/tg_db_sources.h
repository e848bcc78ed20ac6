// The database side of the field dialogs' data-source section: the choice
// of a database source, the column list of a link, the current record's
// value of a column (SHOWDBDATA lists them all) and the database paragraph
// set-up of multi-line texts and symbols (DBMULTITEXTSETUP). The dialogs
// reach the links through the ServerLinks seam.
#pragma once
#include <windows.h>

#include <string>

namespace tg {

// Shared control identifiers of the section.
constexpr int kDbSourceList = 1570;
constexpr int kDbLinkNumber = 1572;
constexpr int kDbGetData = 1573;
constexpr int kDbDecimals = 1584;
constexpr int kDbUtf8 = 1598;
constexpr int kDbDataControl = 1461;
constexpr int kDbMaskControl = 1460;
constexpr int kDbPictureFile = 2105;
// The command of a prepared source (a composed text applied one message later).
constexpr int kPreparedSourceCommand = 7999;

constexpr int kMaxSourceDecimals = 15;
constexpr int kDbValueChars = 77;          // a text's or barcode's value
constexpr int kDbRecordValueChars = 1000;  // a value SHOWDBDATA lists
constexpr int kDbParagraphChars = 32512;   // a paragraph text of DBMULTITEXTSETUP

// The 35 click: true when a link opens, or when none does and the operator
// goes on all the same (message 65 under caption 66); false sends the
// dialog back to a fixed value.
bool ConfirmDatabaseSource(HWND dialog);

// The database rows of the section for a dialog of kind (1, 3 texts, 2, 6
// barcodes, 5 bitmaps, 7 multi-line texts) whose database radio button is
// checked: a column picked in 1570, a changed link number in 1572, "Get
// data..." 1573 and the decimals 1584 (above 15 set back to 15). True when
// the command was the section's alone.
bool DataSourceCommand(int kind, HWND dialog, int controlId, int notification);

// The decimals entry of 1584 limited to 0..15 (written back when it was more).
int ClampDecimalsEntry(HWND dialog, int control = kDbDecimals);

// The link number of 1572 (1 when it does not read or is out of 1..4).
int DialogLinkNumber(HWND dialog);

// SHOWDBDATA over the parent's 1570 columns of its 1572 link; the chosen
// value goes into the parent's control target. 1 after Select.
INT_PTR RunShowDbData(HWND parent, int target);
INT_PTR CALLBACK ShowDbDataDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// DBMULTITEXTSETUP on the working block of kind (7, 10, 11, 13, 14); 1 after OK.
INT_PTR RunDbMultiTextSetup(HWND parent, int kind);
INT_PTR CALLBACK DbMultiTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void SetLineLimitControls(HWND dialog, bool enable, bool wholeParagraph, int limit);

// A value of the database in the code page of a control's font.
std::string Utf8ForControl(HWND control, const std::string& utf8);

}  // namespace tg
