// Phrasel: the language file library. A language file is plain text: a
// "[texts]" section of "number=text" lines, readable by the profile
// functions as well. Text 9998 names the product the file belongs to, text
// 9999 the language. In a text, "\n" stands for a line feed; every other
// character is taken as it is. Blanks around a text are dropped; a text in
// double quotes keeps them.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PhraselFile* PHRASEL;

// One entry of the caller's identifier table, ended by number -1. Texts are
// found by number; the table is accepted so that a caller's vocabulary
// travels with the file it opens.
typedef struct PhraselTextId {
    int32_t number;
    const char* name;
} PhraselTextId;

enum {
    PHRASEL_NAME_SIZE = 50,    // language name buffer of the enumeration
    PHRASEL_FILE_SIZE = 260,   // file path buffer of the enumeration
    PHRASEL_PRODUCT_TEXT = 9998,
    PHRASEL_LANGUAGE_TEXT = 9999,
};

// Reads the file; 0 when it cannot be read or holds no "[texts]" section.
PHRASEL Phrasel_LoadLanguageFile(const char* path, const PhraselTextId* identifiers);
void Phrasel_UnloadLanguageFile(PHRASEL file);
// Copies text `number` into buffer, cut to size - 1 characters; an empty
// text when the number is missing. Returns the length copied.
int Phrasel_LoadString(PHRASEL file, int number, char* buffer, int size);
// Reports one language file per call among the files matching pattern
// whose product text equals productKey (any case): its language name
// (PHRASEL_NAME_SIZE bytes) and path (PHRASEL_FILE_SIZE bytes). first = 1
// starts a new search. 0 when there are no more.
int Phrasel_EnumLanguageFiles(char* nameOut, char* fileOut, const char* productKey, const char* pattern,
                              int first);

#ifdef __cplusplus
}
#endif
