// The label model: the open label's field table, undo and redo, field
// content access and the attribute operations shared by view, dialogs and
// print engine. One model state per program (Model()); the rest of the
// program reaches in through the functions below, and the model reaches its
// neighbours only through the interfaces of tg_model_services.h.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_field_record.h"
#include "tg_label_settings.h"
#include "tg_model_services.h"

namespace tg {

struct Selection {
    int count = 0;
    std::vector<int> indices;
    int focused = -1;
};

// Undo list: record copies and their index entries, one step per outermost
// unlock.
struct UndoIndexEntry {
    std::int32_t step;   // -1: free
    std::int32_t field;
    std::int32_t kind;
};
struct UndoList {
    std::vector<FieldRecord> records;
    std::vector<UndoIndexEntry> index;
    std::int32_t stepCounter = 0;
    bool disabled = false;  // could not grow; the older steps are kept
};

enum UndoCopyType : std::uint32_t {
    kCopyCachedBitmap = 0,
    kCopyMetafile = 1,
    kCopyBitmap = 2,
    kCopyPalette = 3,
    kCopyGlobal = 4,
};
struct UndoHandleEntry {
    std::uint32_t type;
    std::uint32_t key;
    std::uint32_t copy;  // slot value as records store it; 0: free
};

struct UndoState {
    UndoList undo;
    UndoList redo;
    std::vector<UndoHandleEntry> handles;
    std::uint32_t keyCounter = 0;
    std::vector<std::uint8_t> snapshot;  // empty: none
    bool haveSnapshot = false;
    int snapshotSlots = 0;
    bool running = false;   // Undo runs: its step goes to the redo list
    bool reAdding = false;  // Undo/Redo re-creates a field through AddField
    std::size_t listLimit = 0;  // entries a list may hold; 0: no limit
};

struct WorkingBlocks {
    KindData text{}, multi{}, barcode{}, picture{}, pdf417{}, dataMatrix{}, qr{}, maxi{}, codablock{},
        stripe{}, rfid{}, circle{}, shape{};
};

struct ModelState {
    // Field table.
    HGLOBAL table = nullptr;
    FieldRecord* tablePtr = nullptr;
    int slotCount = 0;
    bool fieldsExist = false;
    int lastAdded = -1;
    int lockNesting = 0;
    Selection selection;
    int editedField = -1;
    bool labelChanged = false;
    bool loading = false;
    bool saving = false;
    int repaintSuppress = 0;
    bool viewMovesFields = false;    // the view suppresses field invalidation
    bool readingOrAnalysing = false;  // the label reader or print analysis draws
    int enumCursor = 0;

    // Label-wide.
    LabelSettings settings{};
    LinkBlock links{};
    bool frontShown = true;
    bool backShown = false;
    int secondPageOffset = 0;  // label units

    // Options and directories.
    bool enableMirror = false;
    std::string labelDirectory;
    std::string graphicDirectory;
    bool allowPicturePathsOutside = false;  // remote picture names may leave the directories

    // Print engine memories kept here.
    std::uint32_t driverFontCacheKind = 0;
    int counterDigitsStart = 0;

    WorkingBlocks working;
    UndoState undo;
};

ModelState& Model();
// Frees the table, the undo lists and every copy, and resets the state
// (the installed neighbours and the options stay).
void ResetModel();

// ---- Field table ----
FieldRecord* FieldTableLock(HGLOBAL table);
int FieldTableUnlock(HGLOBAL table);
void AddField(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, const KindData* kd,
              std::uint16_t kind, std::int16_t rotation, std::uint32_t longData, std::uint8_t noPrint, int resort);
void DeleteField(int index);  // -1: all fields
void FreeFieldData(FieldRecord& rec);
void DropLongValueRefs(std::uint16_t kind, KindData& kd);
void DropLongValueRefs(FieldRecord& rec);
// For a record whose bytes came from outside (a file): clears every word
// that would name a drawing object or a memory block, since none of them
// is this record's. A string slot that only looks like a reference keeps
// its text with a zero key, which reads as plain text.
void ClearForeignHandles(FieldRecord& rec);
int ApplyWorkingAttributes(int index, int width, int height);
KindData& WorkingBlock(int kind);  // the kind group's working attribute block
int GetFieldKind(int index);
int GetFieldFontNumber(int index);
int GetFieldAlignment(int index);
int GetFieldFlags(int index);
int IsFieldLocked(int index);
// The lock flag of a record's kind (none for pictures); SetFieldLockBit sets
// or clears it, false for a kind without one.
std::uint8_t* FieldLockByte(FieldRecord& r, std::uint8_t* mask);
bool SetFieldLockBit(FieldRecord& r, bool locked);
int EnumFieldNames(int restart, char* outName);  // outName: 14 bytes
std::int32_t MulDiv64(std::int32_t a, std::int32_t b, std::int32_t c);
void SetFocusedField(int index);
// Address of the table while a lock is held (the block may have moved).
FieldRecord* FieldTableAddress();
// A copy of the table for readers that must not lock (tests, diagnostics).
std::vector<FieldRecord> TableCopy();

// ---- Undo and redo ----
void UndoInit();
void UndoFree();
void UndoFreeSnapshot();
void UndoClear();
int CanUndo();
int CanRedo();
int Undo();
int Redo();
HMETAFILE DupMetafile(HMETAFILE mf);
HBITMAP DupBitmap(HBITMAP bmp);
HPALETTE DupPalette(HPALETTE pal);
HGLOBAL DupGlobalBlock(HGLOBAL mem);
std::size_t UndoCopyCount();  // copies held in the handle table

// ---- Field content ----
void SetFieldSourceName(int kind, KindData& kd, const char* name, int longName);
int GetFieldSourceName(int kind, const KindData& kd, char* out);  // out: >= 101 bytes
int GetLinkedValueText(char* out, const void* slot, int max);
// A value or mask slot of `size` bytes in a record: its text, or the whole
// long value it refers to.
std::string FieldSlotText(const char* slot, std::size_t size);
// Writes at most 77 characters into a value or mask slot of rec. A long
// value the slot referred to is released by the model's rule: kept while
// the table or the undo snapshot still refers to it.
void StoreFieldSlotText(FieldRecord& rec, char* slot, std::size_t size, const std::string& text);
void GetSourceExpression(const char* source, char* out);
void GetSourceDecimals(const char* source, int* out);
int IsSourceDecimalPointOn(const char* source);
// Removes, in place, the first '.', ',' or system decimal separator.
void RemoveDecimalPoint(char* text, char systemDecimal);
const char* GetWorkingSourceName(int kind);
void SetWorkingSourceMarker(int kind, char marker);
char GetWorkingSourceMarker(int kind);
void SetWorkingDbColumn(int kind, int link);
char* GetWorkingMask(int kind, int* outLength);
int FindFieldByName(const char* name);
// The model's part of setting a field's data by name, with the table locked:
// a text's or barcode's value (its input mask follows the value's length), a
// bitmap field's picture file with an optional turn ("LOGO 180"), or a
// symbol's data block. 1 when the field changed.
int StoreFieldData(int index, const char* value);
// Replaces a record's data block (record offset 240) by a new block with
// the text; false when no memory is left (the old block stays).
bool StoreFieldDataBlock(FieldRecord& rec, const char* text);
// The three tracks of a magnetic stripe's data block (track 1 to 3): 158,
// 80 and 214 characters at offsets 0, 159 and 240 of a 455-byte block.
constexpr std::size_t kMagstripeBlockSize = 455;
std::string GetMagstripeTrack(std::uint32_t block, int track);
// Stores a track, making the block when the record has none; false when
// no memory is left or the track number is not 1 to 3.
bool SetMagstripeTrack(FieldRecord& rec, const std::string& text, int track);
// The same on a block key, which a new block replaces when it is not a
// track block.
bool SetMagstripeTrackBlock(std::uint32_t& block, const std::string& text, int track);
// After a change of a field's data: repaints the field and the main window.
void ShowChangedField(int index);
// The text of a movable text block held under a key; empty for none.
std::string FieldTextBlock(std::uint32_t key);
// Upper-cases a text block outside its date macros.
void UppercaseTextBlock(std::uint32_t key);
void StripLeadingZeros(char* text, const char* format);
int HasFormatChars(const char* text);
void ResetDriverFontCache(std::uint32_t value);
int GetCounterDigitsStart();
// Turns a picture name from outside into a path inside the label or graphic
// directory; false when the name would leave them (unless allowed).
bool ResolvePicturePath(const std::string& name, std::string& path);

// ---- Attributes and evaluation order ----
int IsFieldMirrored(const KindData& kd, int kind);
void SetFieldMirrored(KindData& kd, int kind, int on);
int IsFieldInverse(const KindData& kd, int kind);
void SetFieldInverse(KindData& kd, int kind, int on);
int TextRectFollowsContent(const KindData& kd);
int CheckDbMultiText(const KindData& kd);
std::int32_t ScaleCoordinatePerMille(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                     std::int32_t e, std::int32_t f);
int DriverKindCapability(int kind);
void UppercaseDriverFontTexts();
void GrowRectForFramedMultiText(RECT& rect);
void BreakReferenceLoop(int index);
void AlignSelectionToLabel(HWND window, int command, const int* selected, int count, int focused);
// Text attributes between single-line (1, 3) and multi-line (7) texts: the
// attributes the operator changed in source (against oldCopy) merged into
// target's kind data, which is returned with its font number (0: a Windows
// font); the record bytes (font override bit, face check, no-print byte,
// font name) go into target at once. False when the two fields cannot share
// text attributes.
bool MergeTextChanges(FieldRecord& target, const FieldRecord& source, const FieldRecord& oldCopy, KindData& merged,
                      std::int16_t& fontNumber);
bool IsSingleLineText(int kind);
// The source's Windows font as the target's override, or the override cleared.
void SetFieldFontOverride(FieldRecord& target, const FieldRecord& source, bool windowsFont);
void ResetFieldMarks();

// Driver query helpers through the print engine: 0 when no driver is bound.
int ModelDrvQuery(void* value, int code);
int ModelDrvQueryInt(int value, int code);

}  // namespace tg
