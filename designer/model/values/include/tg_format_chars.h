// The placeholder characters of input masks ([FormatCharacters] of label.ini,
// owned by the settings; the value engine reads the current set here).
#pragma once

namespace tg {

struct FormatChars {
    char acceptAll = '_';
    char alphaNum = '\\';
    char upperCase = '|';
    char signedDigit = '~';
    char digit = '^';
    char sixth = 0;  // the options record's sixth mask character; 0 = none
};

const FormatChars& GetFormatChars();
void SetFormatChars(const FormatChars& chars);

}  // namespace tg
