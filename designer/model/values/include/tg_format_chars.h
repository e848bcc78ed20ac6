// What the value engine takes from the shell's settings: the placeholder
// characters of input masks ([FormatCharacters] of label.ini and the sixth
// one of the options record), the number separators the program read at
// start (WIN.INI [intl]) and the copy rule for Code 128 function
// characters. The shell owns them; the value engine asks here.
#pragma once

namespace tg {

struct FormatChars {
    char acceptAll = '_';
    char alphaNum = '\\';
    char upperCase = '|';
    char signedDigit = '~';
    char digit = '^';
    char sixth = static_cast<char>(0xA4);  // not stored in label.ini
};

struct NumberSeparators {
    char decimal = '.';
    char thousands = ',';
};

// The shell's records behind the value engine; the defaults: the built-in
// mask characters, the separators last given to SetNumberSeparators, and
// Code 128 function characters kept in copied values.
class ValueSettings {
public:
    virtual ~ValueSettings() = default;
    virtual FormatChars Characters() { return FormatChars{}; }
    virtual NumberSeparators Separators();
    // SkipCode128FncWhenCopy: values copied out of Code 128 and GS1-128
    // barcodes lose their function characters.
    virtual bool SkipCode128Fnc() { return false; }
};
// Null restores the defaults; not owned.
void SetValueSettings(ValueSettings* settings);

FormatChars GetFormatChars();
NumberSeparators GetNumberSeparators();
bool SkipCode128FncWhenCopy();

}  // namespace tg
