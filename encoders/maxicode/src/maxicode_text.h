// The MaxiCode input text and text compaction into 6-bit codewords
// through code sets A to E (ISO/IEC 16023, character sets).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace octilo {

// Fields of the input text; fields that cannot be read keep these defaults.
struct MaxiCodeInput {
    int symbolNumber = 1;
    int symbolCount = 1;
    int mode = 2;
    std::string postalCode;
    int countryCode = 1;
    int serviceClass = 1;
    std::string message;
};

// Reads "number count mode postal country class" separated by blanks, stopping
// at the first field that cannot be read, and the message: the text after the
// first double quote up to the next one or the end.
MaxiCodeInput ParseMaxiCodeText(const char* text, size_t length);

enum class CodeSet { A, B, C, D, E };

// The byte's value in the set, or -1 when the set lacks it.
int CodeSetValue(CodeSet set, uint8_t byte);

// Codeword 31 (numeric shift) and the nine-digit number in five codewords,
// most significant six bits first.
void MaxiCode_PackNumeric(const char* nineDigits, std::vector<uint8_t>& out);

// The message as codewords, starting in code set A; ends at the first byte 0.
std::vector<uint8_t> MaxiCode_CompactText(const std::string& message);

}  // namespace octilo
