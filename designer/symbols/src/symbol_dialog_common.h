// What the symbol dialogs share: control texts, the working field's data
// block, the one undo step of an OK, spin buttons and the colour list.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_field_record.h"

namespace tg::symdlg {

constexpr int kDegreesPerTurn = 90;
constexpr int kNameChars = 14;
constexpr std::uint8_t kOptInverse = 0x04, kOptLocked = 0x10, kOptPreprinted = 0x20, kOptMirror = 0x40;
constexpr std::uint16_t kMarkerFixed = 32, kMarkerOtherFields = 34, kMarkerDatabase = 35;
constexpr std::uint8_t kFlagColumnIsData = 0x10;
// Language message 2 ("... has no text") with text 26 as its argument.
constexpr int kMessageNoText = 2, kTextNoData = 26;
// Message 0 is its argument alone; text 25 says a content is refused.
constexpr int kMessageArgumentOnly = 0, kTextContentRefused = 25;
constexpr char kContentRefused[] = "The barcode cannot hold this content.";

std::string ItemString(HWND dialog, int id, int max = 65535);
void SetItemString(HWND dialog, int id, const std::string& text);
// A combo box's selected list entry; empty without a selection.
std::string SelectedItemText(HWND dialog, int id);
bool Checked(HWND dialog, int id);
void Check(HWND dialog, int id, bool on);
void ShowItem(HWND dialog, int id, bool on);
void EnableItem(HWND dialog, int id, bool on);
// The edit's text with trailing line breaks dropped.
std::string DataText(HWND dialog, int id);
// A new movable block holding text and its zero; its key, 0 on failure.
std::uint32_t NewTextBlock(const std::string& text);
// The field's rotation in degrees; 0 for a new field or a free angle.
int FieldDegrees(int index);
// The in-use record of index, false when there is none.
bool ReadRecord(int index, FieldRecord* out);
// The language text, or fallback when the file has none.
std::string LangText(int number, const char* fallback);
// Fills a drop-down list of the driver's colours (one entry without a
// table) and selects current.
void FillColourList(HWND dialog, int id, int current);
int ColourSelection(HWND dialog, int id);
// An up-down pair moving an edit between low and high (high 0: none).
struct Spin {
    int spin, edit, low, high;
};
// Handles UDN_DELTAPOS of one of the spins; true when it was one.
bool StepSpin(HWND dialog, const NMHDR* header, const Spin* spins, int count);

// Adds a new field of the symbol size at the new-field position, or
// updates index with the working copy in one undo step; the field's old
// data block (and old expression) are freed once the step holds its copy.
// The new field's index, or index; -1 on failure.
int StoreSymbolField(int index, int kind, const KindData& kd, std::uint32_t data, std::uint8_t noPrint, SIZE size,
                     std::uint32_t oldExpression = 0);

void MessageText(HWND owner, const std::string& text);

}  // namespace tg::symdlg
