// The open label as a document: start, close and the page state of
// two-sided labels; writing and reading label files; stock files; the
// auto-saved working copy; the open and save commands. One document per
// program (Doc()); the rest of the program is reached through FilesHooks,
// which the program fills and tests fake. Every hook may stay empty.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>
#include <functional>
#include <string>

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

struct FilesHooks {
    // Shell. showMessage returns the button chosen (IDOK when it only informs);
    // message is a message-table number, or for the question before database
    // fields are made fixed the language text kTextDetachQuestion.
    std::function<int(int message, const char* argument, UINT flags)> showMessage;
    std::function<void()> beep;
    std::function<std::string(int textId)> loadText;
    std::function<void(const char* caption)> setCaption;
    std::function<std::string()> currentCaption;
    // Empty when the configuration file has no edit password; else asks for
    // it and returns nonzero when it was given.
    std::function<int()> askEditPassword;
    std::function<BOOL(OPENFILENAMEA*)> getOpenFileName;  // default: the common dialog
    std::function<BOOL(OPENFILENAMEA*)> getSaveFileName;
    std::function<void()> destroyPrintModeWindows;
    std::function<void(bool on)> waitCursor;
    std::function<bool()> printMode;
    std::function<void()> afterLoadFrame;  // driver capabilities, toolbars, print-mode frame

    // Label view.
    std::function<void()> turnLabelUpright;  // around a save
    std::function<void()> turnLabelBack;
    std::function<void()> recalcView;
    std::function<void()> repaint;
    std::function<void(int index)> growTextFieldToText;
    std::function<void(int index)> rotateTextFree;
    std::function<HBITMAP(HBITMAP bitmap, int degrees, HPALETTE palette)> rotateBitmap;
    // Matches a stored face name to an installed font; false: none matches.
    std::function<bool(const char* stored, std::string& face)> matchFontName;
    std::function<std::uint8_t(const char* face)> fontNameHash;
    std::function<void()> showFieldStatus;  // after a load, when the view option is on
    std::function<int()> whiteColorIndex;
    std::function<void(std::uint8_t options, std::uint8_t value)> setPictureDither;

    // Print engine.
    std::function<void()> selectLabelPrinter;
    std::function<bool()> printerChosenExplicitly;
    std::function<void()> resetPrinterChoice;
    std::function<void()> selectPrinterForLabel;
    std::function<void()> refreshPrinterSelection;
    std::function<void()> sendLabelSizesToDriver;
    std::function<void()> clearBatchKeys;
    std::function<void()> loadCounters;
    std::function<bool()> tableInPrintOrder;
    std::function<void(bool designOrder)> sortFields;

    // Symbols and values.
    std::function<void(KindData& dataMatrix, HGLOBAL data)> initDataMatrixParams;
    std::function<void(int index, std::uint8_t flags, std::uint8_t primary)> setHibcVariableParts;
    // Barcode refresh at load: SSCC and the size from the printable content.
    std::function<void(FieldRecord& rec)> refreshBarcodeOnLoad;
    std::function<void()> recalcLinkedFields;
};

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

    FilesHooks hooks;
};

LabelDoc& Doc();
void ResetDoc();  // hooks and directories stay

// ---- Document and two-sided labels ----
int NewLabel();
int AskSaveIfChanged(HWND window);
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
int SaveStockAs(HWND owner, char* name);  // name: at least 260 bytes

// ---- Auto-save ----
std::string TempFileNameFor(const std::string& labelName, const std::string& labelDirectory);
void ResetAutoSaveCountdown();
void AutoSaveTick();
void MakeTempFileName(const char* labelName, std::string& out);
void SetTempFileName(const char* labelName);
int TempFileExists(const char* path);
void DeleteTempFile();
void RecoverUntitledTempFile();

// ---- Open and save commands ----
int SaveCurrentLabel(HWND owner, int flag);
int SaveLabelAs(HWND owner, int nameOnly);
int ChooseAndOpenLabel(HWND owner);
void LoadLabelAndRefresh(HWND owner);
int DetachDatabaseSources(int ask);

}  // namespace tg
