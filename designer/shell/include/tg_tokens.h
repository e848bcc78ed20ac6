// The one word splitter of the program, and the command-line options.
#pragma once
#include <cstddef>

namespace tg {

// Skips blanks (0x20 only) and copies the next word into out (NUL-
// terminated). A word ends at a blank, "=", the stop character (when not 0)
// or the end; the result points at that character. A word in double quotes
// is read with backslash escapes and the result points behind the closing
// quote. out must hold the longest word of the input (its length + 1).
const char* GetNextTokenEx(char* out, const char* text, char stop);
const char* GetNextToken(char* out, const char* text);
// The same, writing at most outSize - 1 bytes (longer words are cut; the
// returned position is that of the whole word).
const char* GetNextTokenN(char* out, std::size_t outSize, const char* text, char stop);
// Reads a quoted word from text (behind the opening quote) into out without a
// terminator; *outLen gets the bytes written.
const char* ReadQuotedWord(std::size_t* outLen, char* out, const char* text);

// Applies the single-letter options of the command line to the program-wide
// records (App(), Options(), Shell(), Toolbars(), ToolsBridge()).
void ApplyCommandLineOptions(const char* line);

}  // namespace tg
