#include "tg_format_chars.h"

namespace tg {
namespace {
FormatChars g_chars;
}
const FormatChars& GetFormatChars() { return g_chars; }
void SetFormatChars(const FormatChars& chars) { g_chars = chars; }
}  // namespace tg
