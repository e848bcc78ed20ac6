#include "tg_format_chars.h"

#include "tg_seam.h"

namespace tg {
namespace {
Seam<ValueSettings> g_settings{"ValueSettings"};
}  // namespace

void SetValueSettings(ValueSettings* settings) { g_settings.Install(settings); }
FormatChars GetFormatChars() { return g_settings.Get().Characters(); }
NumberSeparators GetNumberSeparators() { return g_settings.Get().Separators(); }
bool SkipCode128FncWhenCopy() { return g_settings.Get().SkipCode128Fnc(); }

}  // namespace tg
