// The start of a print job: the print options asked of the operator (or
// taken from the program that asked for the print), where the output goes,
// one run per chosen printer, the field order of print mode around it, and
// the notice to the requester. The run itself belongs to the print engine,
// reached through PrintRun.
#pragma once
#include <windows.h>

#include <string>

#include "tg_label_settings.h"

namespace tg {

struct FieldRecord;

// The print engine's run of one job, as the shell starts it. Tagdesk
// installs the print engine's; tests install fakes.
class PrintRun {
public:
    virtual ~PrintRun() = default;
    // One job to port (a device string, a file or a temporary file) for the
    // label named labelName ("Untitled" without a name), with a copy of its
    // settings, the printer slot's character table and parameter string.
    // The first-job and last-job flags of the print options tell where the
    // job stands among several printers; a cancel sets the cancel flag.
    virtual void PrintLabels(const char* port, const char* labelName, LabelSettings settings, int charTable,
                             const char* parameters) = 0;
};
// Null: none installed (a call then ends the program). Not owned.
void SetPrintRun(PrintRun* run);
PrintRun& CurrentPrintRun();

// The label name handed to the print run: the file's name, or "Untitled".
std::string PrintLabelName();

// 0 when the job ran or was cancelled; nonzero at once, doing nothing, while
// a job is already being started.
int StartPrintJob(HWND window);

// Field orders of print mode: data entry (pictures first; unnamed fields by
// top, then left; named ones by name with SortFieldByName) and design, to
// which the print run and the label writer turn the table while they work.
int CompareDataEntryOrder(const FieldRecord& a, const FieldRecord& b, bool byName);
void SortFieldsToDesignOrder();
void SortFieldsToPrintOrder();

// A test print of one label on the label's own printer.
void TestPrint(HWND window);
// A print run (job or test print) is under way, its message pump below us.
bool PrintRunActive();

// COM1..COM9, LPT1..LPT9 and any name of that form: upper-cased, with its
// fourth character made "0", "COM0" or "LPT0".
bool IsDevicePort(const char* port);

// Appends the whole source file to the target (created when missing) in
// blocks of 512 bytes. 1 when every byte went; 0 otherwise. The source is
// deleted only when the whole of it was appended: a failed append keeps it,
// since it holds the job's whole output.
int AppendFile(const char* target, const char* source);

// A new temporary file name in the user's temporary folder, prefix "tg"
// (the file is created empty); empty when none can be made.
std::string NewPrintTempFile();

}  // namespace tg
