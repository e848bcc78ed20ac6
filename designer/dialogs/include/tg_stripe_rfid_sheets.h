// The property sheets of the magnetic stripe (kind 16) and RFID (kind 17)
// fields: the kind's page, then the shared Options page without its
// preprinted choice. A sheet works on copies: the field's data block is
// replaced only when the sheet is accepted, so Cancel leaves the field as it
// was. OK changes the table as one undo step.
#pragma once
#include <windows.h>

#include <string>

namespace tg {

// The current record of a database server, as the pages preview a column.
class SheetDatabase {
public:
    virtual ~SheetDatabase() = default;
    // The column's value over link (1 to 4), at most max characters; false
    // when none came (the operator has been told why).
    virtual bool CurrentValue(int link, const std::string& column, std::string& out, int max) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetSheetDatabase(SheetDatabase* database);

// Run the sheet of field index (-1: a new field); 1 when the field table
// changed. A sheet accepted with no track enabled, or with no RFID data,
// leaves a field that the caller deletes.
int MagstripePropertySheet(HWND owner, int index);
int RfidPropertySheet(HWND owner, int index);

// The label's first field of the kind, or -1.
int FindMagstripeField();
int FindRfidField();

}  // namespace tg
