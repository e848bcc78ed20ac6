#include "tg_format_chars.h"

#include "tg_formula.h"
#include "tg_seam.h"

namespace tg {
namespace {
Seam<ValueSettings, NoProgramValueSettings> g_settings;
NumberSeparators g_defaultSeparators;
}  // namespace

NumberSeparators NoProgramValueSettings::Separators() { return g_defaultSeparators; }

void SetValueSettings(ValueSettings* settings) { g_settings.Install(settings); }
FormatChars GetFormatChars() { return g_settings.Get().Characters(); }
NumberSeparators GetNumberSeparators() { return g_settings.Get().Separators(); }
bool SkipCode128FncWhenCopy() { return g_settings.Get().SkipCode128Fnc(); }

void SetNumberSeparators(char decimalSep, char thousandsSep) {
    g_defaultSeparators.decimal = decimalSep;
    g_defaultSeparators.thousands = thousandsSep;
}

}  // namespace tg
