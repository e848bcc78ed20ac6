// What a driver's model table offers a printer row, and the row's
// parameter text built from the prefix and parameter boxes. Plain logic.
#pragma once
#include <string>
#include <vector>

namespace portmanz {

// Longest parameter text a slot keeps (its 101-byte field).
constexpr int kStoredParamChars = 100;
// Longest alias a slot keeps, as the port text.
constexpr int kStoredAliasChars = 79;
// Character table numbers above this are stored as 0.
constexpr int kMaxCharTable = 20;
// Words of a model table that begin with this are models (prefixes).
constexpr char kModelMark[] = "__";
// A table longer than this is taken as ended.
constexpr int kMaxModelWords = 1024;

struct ModelOffer {
    bool hasPrefixes = false;
    std::vector<std::string> prefixes;    // without the "__"
    std::vector<std::string> parameters;  // a leading "__" removed
};

// Splits a driver's word list (up to its first empty word).
ModelOffer SplitModelTable(const std::vector<std::string>& words);
// Reads the list a driver hands out: texts ended by an empty one.
std::vector<std::string> ReadModelTable(const char* const* table);

// The slot's parameter text from the chosen prefix (empty for none) and
// the parameter box's text.
std::string ComposeParameterText(const std::string& prefix, const std::string& boxText);
// Appends a chosen entry to the box's text with a blank between; false
// (nothing changed) for an empty entry or when the slot's text would
// exceed what it stores.
bool AppendParameterEntry(const std::string& prefix, std::string& boxText, const std::string& entry);
// Splits a stored parameter text for showing: with prefixes, its first word
// is the prefix when the list offers it, and the rest (blanks skipped) goes
// to the parameter box; otherwise the whole text goes there.
void SplitParameterText(const std::string& text, const std::vector<std::string>& prefixes, std::string& prefix,
                        std::string& boxText);
// The character table field: its number when it is one of at most 20,
// else 0.
int ReadCharTableField(const std::string& text);

}  // namespace portmanz
