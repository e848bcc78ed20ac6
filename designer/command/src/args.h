// Reading the arguments of command lines and request items: words as the
// program's tokenizer splits them, numbers as its number parser reads them.
#pragma once
#include <cstdint>
#include <string>

#include "tg_command_host.h"

namespace tgcmd {

class Args {
public:
    explicit Args(const char* text) : p_(text ? text : "") {}

    // The next word (blanks skipped; a word ends at a blank, "=" or the end;
    // a quoted word reads its escapes).
    std::string Word();
    // The same, also ending at stop.
    std::string WordUntil(char stop);
    // The next word read as a number: ok only when it is one.
    bool Number(int& value);
    // The next word as a number, or fallback when it is missing or not one.
    int NumberOr(int fallback);
    // What is left, leading blanks skipped.
    const char* Rest() const;
    void SkipBlanks();
    // Skips one character c (after blanks) when it stands next.
    bool Skip(char c);
    const char* At() const { return p_; }

private:
    const char* p_;
};

// The text as a decimal number: ok when it is one whole number.
bool ParseNumber(const std::string& word, int& value);

// A driver record handed over as a query value.
template <class T>
tg::PtrWord RecordArg(T* record) {
    return reinterpret_cast<tg::PtrWord>(record);
}

}  // namespace tgcmd
