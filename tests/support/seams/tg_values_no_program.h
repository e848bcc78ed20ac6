// The value engine's settings with no shell around it, as the tests' base:
// the built-in mask characters, the separators last given to
// SetNumberSeparators, and Code 128 function characters kept in copied
// values. A test installs it itself; the engine has no fallback.
#pragma once
#include "tg_installed.h"
#include "tg_format_chars.h"

namespace tg {

class NoProgramValueSettings : public ValueSettings {
public:
    FormatChars Characters() override { return FormatChars{}; }
    NumberSeparators Separators() override { return given; }
    bool SkipCode128Fnc() override { return false; }

    static inline NumberSeparators given{};
};

inline void SetNumberSeparators(char decimalSep, char thousandsSep) {
    NoProgramValueSettings::given.decimal = decimalSep;
    NoProgramValueSettings::given.thousands = thousandsSep;
}

// The value engine's settings, installed for a test's life.
struct NoProgramValues {
    tgtest::Installed<NoProgramValueSettings, &SetValueSettings> settings;
};

}  // namespace tg
