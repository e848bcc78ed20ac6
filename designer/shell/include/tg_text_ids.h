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
