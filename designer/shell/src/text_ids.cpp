// The identifier table, in the order of the list.
#include "tg_text_ids.h"

namespace tg {

const LangTextId LanguageTextIdentifiers[] = {
#define TG_TEXT_ID(identifier, number) {identifier, #identifier},
#include "tg_text_id_list.h"
#undef TG_TEXT_ID
    {-1, ""},
};

}  // namespace tg
