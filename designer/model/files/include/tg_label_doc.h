// The open label as a document: start, close and the page state of
// two-sided labels; writing and reading label files; stock files; the
// auto-saved working copy; saving under the label's name. One document per
// program (Doc()); the rest of the program is reached through the small
// interfaces below, which Tagdesk installs and tests fake. The file-dialog
// commands (open, save as) are the shell's (tg_file_commands.h).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_label_file.h"
#include "tg_model.h"

namespace tg {

// Language message and text numbers used here.
constexpr int kMsgInfo = 0;          // argument: a word
constexpr int kMsgError = 2;         // argument: the failing step
constexpr int kMsgNotLabel = 28;     // argument: the file name
constexpr int kMsgCannotCreateStock = 31;
constexpr int kMsgCannotCreate = 40;
constexpr int kMsgSaveChanges = 41;
constexpr int kTextUntitled = 16;
constexpr int kTextDetachQuestion = 324;
constexpr int kTextLabelFilter = 2000;
constexpr int kTextStockFilter = 2001;

// Save modes handed to the writer.
constexpr int kSaveAuto = 0;
constexpr int kSaveNew = 6;
constexpr int kSaveExisting = 7;
constexpr int kSaveFlagDetach = 4660;  // SaveCurrentLabel: make database fields fixed first

// What the label files ask of the shell. ShowMessage returns the button
// chosen (IDOK when it only informs); message is a message-table number, or
// for the question before database fields are made fixed the language text
// kTextDetachQuestion. The program answers every call.
class FilesShell {
public:
    virtual ~FilesShell() = default;
    virtual int ShowMessage(int message, const char* argument, UINT flags) = 0;
    virtual void Beep() = 0;
    virtual std::string LoadText(int textId) = 0;
    virtual void SetCaption(const char* caption) = 0;
    virtual std::string CurrentCaption() = 0;
    // Asks for the edit password when the configuration has one; true when
    // it was given or none is set.
    virtual bool EditPasswordGiven() = 0;
    virtual void DestroyPrintModeWindows() = 0;
};

// What they ask of the label view: turning the label, repainting, text
// measurement after a load, fonts and picture colours.
class FilesView {
public:
    virtual ~FilesView() = default;
    virtual void TurnLabelUpright() = 0;  // around a save
    virtual void TurnLabelBack() = 0;
    virtual void RecalcView() = 0;
    virtual void Repaint() = 0;
    virtual void GrowTextFieldToText(int index) = 0;
    virtual void RotateTextFree(int index) = 0;
    virtual HBITMAP RotateBitmap(HBITMAP bitmap, int degrees, HPALETTE palette) = 0;
    // Matches a stored face name to an installed font; false: none matches.
    virtual bool MatchFontName(const char* stored, std::string& face) = 0;
    // The check byte of a face name; false when no font table can tell it.
    virtual bool FontNameHash(const char* face, std::uint8_t& hash) = 0;
    virtual void ShowFieldStatus() = 0;  // after a load, when the view option is on
    // The driver's white entry, for the background of older text records.
    virtual int WhiteColorIndex() = 0;
    // News of a picture's dither bytes as they are read; they are kept in
    // the record anyway, so a view that does not follow them ignores it.
    virtual void SetPictureDither(std::uint8_t /*options*/, std::uint8_t /*value*/) {}
    // A colour picture's packed DIB (checked by the reader) as a bitmap,
    // with a palette from it when one is asked for; and a bitmap as the
    // packed DIB the writer stores. The defaults need no view.
    virtual HBITMAP BitmapFromPackedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette);
    virtual bool PackedDibFromBitmap(HBITMAP bitmap, HPALETTE palette, std::vector<std::uint8_t>& dib);
};
// The readers' own conversion of a checked packed DIB (FilesView's default).
HBITMAP StoredDibBitmap(const std::vector<std::uint8_t>& dib, HPALETTE* palette);

// What they ask of the print engine: the label's printer and its sizes, the
// sheet printer's batch keys and the print order of the table.
class FilesPrint {
public:
    virtual ~FilesPrint() = default;
    // The label's printer becomes the bound driver.
    virtual void SelectLabelPrinter() = 0;
    virtual bool PrinterChosenExplicitly() = 0;
    virtual void ResetPrinterChoice() = 0;
    virtual void SelectPrinterForLabel() = 0;
    virtual void RefreshPrinterSelection() = 0;
    // The open label's and its row's sizes go to the driver.
    virtual void SendLabelSizesToDriver() = 0;
    // The sheet printer's batch keys are emptied before every load.
    virtual void ClearBatchKeys() = 0;
    virtual bool TableInPrintOrder() = 0;
    virtual void SortFields(bool designOrder) = 0;
};

// What they ask of the value engine and the symbol fields after a load.
class FilesContent {
public:
    virtual ~FilesContent() = default;
    virtual void LoadCounters() = 0;
    // The label was read: its variable fields are brought up to date.
    virtual void RefreshAfterLoad() = 0;
    virtual void InitDataMatrixParams(KindData& dataMatrix, HGLOBAL data) = 0;
    virtual void SetHibcVariableParts(int index, std::uint8_t flags, std::uint8_t primary) = 0;
    // Barcode refresh at load: SSCC and the size from the printable content.
    virtual void RefreshBarcodeOnLoad(FieldRecord& rec) = 0;
};

// Installs a neighbour (null: none); the program installs every one, and a
// call with none installed ends it. None is owned.
void SetFilesShell(FilesShell* shell);
void SetFilesView(FilesView* view);
void SetFilesPrint(FilesPrint* print);
void SetFilesContent(FilesContent* content);
FilesShell& FilesShellServices();
FilesView& FilesViewServices();
FilesPrint& FilesPrintServices();
FilesContent& FilesContentServices();

struct PageSlot {
    bool back = false, front = true, used = false;
};

struct LabelDoc {
    std::string fileName;          // empty: untitled
    bool untitled = true;
    bool labelOpen = false;
    bool oldLabel = false;         // the last label read had the old settings layout
    LabelSettings setup{};         // the copy the set-up sheet and the view work on
    bool setupOpen = false;
    bool prevBack = false, prevFront = true;
    PageSlot saveSlot, printSlot;
    std::string programDirectory;  // stock files; default: the program's folder
    std::string untitledName = "Untitled";
    bool longFileNames = true;

    // Auto-save.
    int autoSaveInterval = 0;      // ticks; 0: off
    int countdown = 0;
    std::string tempName;
    bool autoSaving = false;

    // Open and save commands.
    bool stockMode = false;
    bool openWithoutAsking = false;
    bool openAfterAsking = false;
    std::string requestedName;
    HWND requester = nullptr;
    std::string openFile;          // the file a command opened for the reader
};

LabelDoc& Doc();
void ResetDoc();  // the neighbours and directories stay

// ---- Document and two-sided labels ----
int NewLabel();
int CloseLabel();
void ResetLinkDefaults();
int PageLengthFromCombined(int width);
int CombinedLengthForTwoSided(int width);
void UpdatePageState();
void SetTwoSidedTitle(HWND window);
std::string TwoSidedTitle(const std::string& caption);
void EnterBothPages();
void LeaveBothPages();
void EnterBothPagesView();
void LeaveBothPagesView();
int FieldPosOnPage(const FieldRecord& rec);
int IsBackPageOnly();

// ---- Writer and reader ----
int WriteLabel(const char* fileName, int mode);
int WriteLabelFileLocked(const char* fileName, int mode);
int WriteLabelFile(const char* fileName, int mode);
// The label file image of the open label; false (after a message) on failure.
bool BuildLabelImage(std::vector<std::uint8_t>& out);
int OpenLabelFile(const char* fileName);
int LoadLabelFromHandle(const char* path, const char* name);
// Reads the label file at path (name: for messages). A file that fails to
// read leaves the open label as it was.
int ReadLabelFile(const char* path, const char* name);
int ReadLabelImage(const std::vector<std::uint8_t>& image, const char* name);
void LoadFieldFontOverride(int index, const char* face);
// Whole-file access; false on any shortfall. Files above the limit fail.
constexpr std::size_t kMaxLabelFile = 64u << 20;
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out, std::size_t limit = kMaxLabelFile);
// At most n bytes from the start of a file; false when it cannot be opened.
bool ReadFileHead(const char* path, std::size_t n, std::vector<std::uint8_t>& out);
// Writes beside the target and replaces it only when every byte is written.
bool ReplaceFileWith(const char* path, const std::vector<std::uint8_t>& bytes);

// ---- Stock files ----
std::string StockFilePath(const char* stockName);
int ReadStockFile(const char* fileName);  // null: the file a command opened
int CreateStockFile(const char* stockName);
int WriteStockFile(const char* path);
// Names the stock after a file's base name and writes it there.
int SaveStockNamed(const std::string& file, char* name);  // name: at least 260 bytes

// ---- Auto-save ----
std::string TempFileNameFor(const std::string& labelName, const std::string& labelDirectory);
void ResetAutoSaveCountdown();
void AutoSaveTick();
void MakeTempFileName(const char* labelName, std::string& out);
void SetTempFileName(const char* labelName);
int TempFileExists(const char* path);
void DeleteTempFile();
void RecoverUntitledTempFile();

// ---- Saving the open label and its database fields ----
int SaveCurrentLabel(HWND owner, int flag);
int DetachDatabaseSources(int ask);
// A bare name lives in the label directory.
std::string ResolveLabelPath(const std::string& name);
// The path to save to must be writable; an existing file keeps its bytes
// until the new image replaces it. The save mode, or 0 (existed tells which).
int PrepareSaveTarget(const std::string& path, bool& existed);
// The "cannot create" message for a name, with a beep.
void ReportCannotCreate(const std::string& name);
// A language filter text ("Labels|*.LBL|") in the form of the common
// dialogs: its last character ends each part.
std::string FileFilterText(int textId, const char* fallback);

}  // namespace tg
