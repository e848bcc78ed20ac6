// Print-time entry of structured data: the data entry panel's element
// boxes of structured barcode and Codablock F fields, one per element
// marked variable, each checked when it is taken over and written into the
// field's structured text with its check and link characters.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_data_entry.h"
#include "tg_format_chars.h"
#include "tg_structured_data.h"

namespace tg {

// Element numbers within a field; only variable ones get a box, in order.
enum HibcElement : int { kElemLic = 0, kElemPcn, kElemUnit, kElemQuantity, kElemDate, kElemLot, kHibcElementCount };
enum UccEanElement : int {
    kElemIndicator = 0,
    kElemManufacturer,
    kElemUccQuantity,
    kElemUccDate,
    kElemUccLot,
    kUccEanElementCount
};
// Box identifiers: slot count + step x field index + element.
constexpr int kElementIdStep = 10;
constexpr int kEntryBoxSlots = 7;

int ElementControlId(int slotCount, int field, int element);
// False for an identifier below the slot count (an ordinary entry).
bool SplitEntryControlId(int slotCount, int id, int* field, int* element);

// A field with element boxes. The handles live here only while the panel
// does: they never go into a field record, a label file or the clipboard.
struct HibcEntryRecord {
    std::int32_t field = -1;
    std::uint32_t boxes[kEntryBoxSlots] = {};
};
static_assert(sizeof(HibcEntryRecord) == 32, "entry record");

int ElementCount(bool isUccEan);
std::uint8_t ElementBit(int element, bool isUccEan);
const char* ElementCaption(int element, bool isUccEan);
// The element's value as the block holds it (one character for the unit of
// measure and the packaging indicator).
std::string StoredElement(const HibcElementBlock& b, int element, bool isUccEan);
int HibcCaptionWidth(const HibcElementBlock& b);
int UccEanCaptionWidth(const HibcElementBlock& b);
int HibcFieldWidth(const HibcElementBlock& b);
int UccEanFieldWidth(const HibcElementBlock& b);
// The characters a box reads, and the input limit it gets.
int ElementReadLength(int element, bool isUccEan);
int ElementInputLimit(const HibcElementBlock& b, int element, bool isUccEan);

// Same length, and at each place both digits, both letters or the same
// character.
bool MatchElementFormat(const std::string& stored, const std::string& typed);
// Of the same length: every typed letter takes the case of the stored one.
std::string AdoptElementCase(const std::string& stored, const std::string& typed);
// The keep-format mask of a stored value: letters the alphanumeric and
// digits the digit placeholder, anything else as it is.
std::string ElementMask(const std::string& stored, const FormatChars& chars);
// Whether a typed element would be taken.
bool ValidateHibcElement(const HibcElementBlock& b, int element, bool isUccEan, const std::string& typed);
// Takes a typed element into the block; false (block unchanged) when it is
// refused. *typed becomes what the box shows afterwards.
bool StoreHibcElement(HibcElementBlock& b, int element, bool isUccEan, std::string* typed);

// The panel's element boxes, installed into the print engine's data entry
// panel by the program.
class StructuredElementEntries : public tgprint::StructuredEntries {
public:
    ~StructuredElementEntries() override;
    void BuildEntryTable() override;
    bool HasVariableParts(int index) override;
    void ElementWidths(int index, int* nameChars, int* valueChars) override;
    int CreateEntryControls(int index, HWND panel, int x, int y, int rowPitch, int* rows) override;
    void PaintCaptions(int index, HDC dc, int* row, int rowPitch) override;
    bool NextEntryControl(int index, HWND focus, int* nextId, bool* valid) override;
    int FirstEntryControl(int index) override;
    bool OwnsControl(int id, int* index) override;
    bool StoreEntry(int id) override;
    bool StoreFieldEntries(int index) override;
    void ShowFieldValues(int index) override;
    void FreeEntryTable() override;
    void RefreshCodablockParams() override;

    int FindHibcEntryRecord(int index) const;

private:
    struct Entry {
        HibcEntryRecord record;
        bool codablock = false;
        bool uccEan = false;
        // What each box showed when it and the field last agreed: a box the
        // operator has not changed since leaves the field as another
        // program may have set it.
        std::string synced[kEntryBoxSlots];
    };
    Entry* Find(int index);
    bool StoreBox(Entry& e, int element);

    std::vector<Entry> table_;
    HWND panel_ = nullptr;  // the window the boxes were made in
};

}  // namespace tg
