// Helpers shared by the refresh's sources.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_field_record.h"
#include "tg_kind_layout.h"
#include "tg_refresh.h"

namespace tg {

// A MaxiCode part's or stripe track's source byte names a live database link.
bool IsLiveDbSourceByte(std::uint8_t b);
int LinkOfSourceByte(std::uint8_t b);
// A link request that remembers the item for the error messages.
int RequestDbItem(int link, const std::string& item, std::string& out, int max);
// The same for a field's item: a negative result is shown (false), an
// empty one is an empty value.
bool FetchDbItem(int link, const std::string& item, std::string& value, int max);

inline RECT RectOf(const FieldRecord& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline void StoreRect(FieldRecord& r, const RECT& rect) {
    r.left = rect.left, r.top = rect.top, r.right = rect.right, r.bottom = rect.bottom;
}

std::string SlotString(const char* slot, std::size_t size);
// A string slot's text, or the text of the long-value block it refers to.
std::string SlotText(const char* slot, std::size_t size);
// Writes a text slot (at most size - 1 characters), freeing a block it held.
void WriteSlotText(char* slot, std::size_t size, const std::string& text);

// Text blocks behind handle keys.
std::string KeyedText(std::uint32_t key);
// A new movable block holding the text; 0 when memory runs out.
std::uint32_t NewKeyedText(const std::string& text);
// Replaces a field's long data by a new text block; false (the old block
// kept) when memory runs out.
bool ReplaceLongData(int index, const std::string& text);

// The plain lock of the table's memory a pass holds; no undo step.
class PlainTableLock {
public:
    PlainTableLock();
    ~PlainTableLock();
    PlainTableLock(const PlainTableLock&) = delete;
    PlainTableLock& operator=(const PlainTableLock&) = delete;

private:
    HGLOBAL table_;
};

// The field at index while the table is locked; null outside it.
FieldRecord* FieldAt(int index);

// Invalidation of a field unless the main window is minimised.
void InvalidateFieldOf(const FieldRecord& r);

// The stored file name: the part after the path, cut to 19 characters.
void StoreFileName(std::uint8_t* slot, std::size_t size, const std::string& value);

// The paragraph text of a database value under a field's settings;
// false when none results (the field keeps its data).
bool ParagraphTextOf(int index, const std::string& value, const ParagraphSettings& settings, int codePage,
                     std::string& text);

// The measured size of a multi-line text with its fixed line pitch ("A"
// measured on pitchDc when given).
SIZE MultiTextSize(int index, const std::string& text, const std::string& fontName, HDC pitchDc);
// A database-fed multi-line text takes its measured size (its width only
// when it is printable as a block).
void SizeMultiText(int index, const std::string& text, const std::string& fontName);
// A symbol's data from its database item; printing: the print run's
// refresher (fetched-while-printing flag, the driver told the field).
bool SymbolFromDatabase(int index, bool printing, bool takeWidth, bool redraw);
int RefreshSymbolFromTemplate(const char* templateText, int index, int redraw, int dx, int dy, RECT* out);
int MaxiCodeFromDatabase(int index, char* postalCodeOut, int* countryOut, int* classOut, int redraw, int dx, int dy,
                         RECT* out);

}  // namespace tg
