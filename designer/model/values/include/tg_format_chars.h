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

// The shell's records behind the value engine.
class ValueSettings {
public:
    virtual ~ValueSettings() = default;
    virtual FormatChars Characters() = 0;
    virtual NumberSeparators Separators() = 0;
    // SkipCode128FncWhenCopy: values copied out of Code 128 and GS1-128
    // barcodes lose their function characters.
    virtual bool SkipCode128Fnc() = 0;
};
// The program installs the shell's settings (null: none; a call with none
// installed ends the program); not owned.
void SetValueSettings(ValueSettings* settings);

FormatChars GetFormatChars();
NumberSeparators GetNumberSeparators();
bool SkipCode128FncWhenCopy();

}  // namespace tg
