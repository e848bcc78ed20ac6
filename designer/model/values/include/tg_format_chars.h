// What the value engine takes from the shell's settings: the placeholder
// characters of input masks ([FormatCharacters] of label.ini and the sixth
// one of the options record) and the number separators the program read at
// start (WIN.INI [intl]). The shell owns both; the value engine asks here.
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
// mask characters and the separators last given to SetNumberSeparators.
class ValueSettings {
public:
    virtual ~ValueSettings() = default;
    virtual FormatChars Characters() { return FormatChars{}; }
    virtual NumberSeparators Separators();
};
// Null restores the defaults; not owned.
void SetValueSettings(ValueSettings* settings);

FormatChars GetFormatChars();
NumberSeparators GetNumberSeparators();

}  // namespace tg
