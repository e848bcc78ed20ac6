// Numbers of the language texts with their identifiers, made from the one
// list in tg_text_id_list.h.
#pragma once
#include <cstdint>

namespace tg {

enum TextId : std::int32_t {
#define TG_TEXT_ID(identifier, number) identifier = number,
#include "tg_text_id_list.h"
#undef TG_TEXT_ID
};

// Texts of this program's own beyond the language library's table: read
// by number from the language file, as any other.
constexpr std::int32_t IDS_PRINTAPPENDFAILED = 10701;  // "%%": the file the output was for
constexpr std::int32_t IDS_PRINTOUTPUTKEPT = 10702;    // "%%": the file that keeps it
constexpr std::int32_t IDS_MENU_LANGUAGE = 10703;      // the language item of the File menu

struct LangTextId {
    std::int32_t number;
    const char* name;
};

// The table handed to the language library, ended by {-1, ""}.
extern const LangTextId LanguageTextIdentifiers[];
constexpr int kLanguageTextIdentifierCount = 0
#define TG_TEXT_ID(identifier, number) +1
#include "tg_text_id_list.h"
#undef TG_TEXT_ID
    ;  // without the terminator

}  // namespace tg
