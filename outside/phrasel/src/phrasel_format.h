// The language file's text form, apart from any file access.
#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace phrasel {

using TextMap = std::map<int, std::string>;

// Files larger than this are not language files.
constexpr std::size_t kMaxFileBytes = 4u << 20;

// Reads the "[texts]" section (any case) of the bytes: "number=text" lines;
// other sections, comments (";" or "#"), blank lines and lines whose key is
// not a number are skipped. The first line of a number wins, as with the
// profile functions. False when there is no such section.
bool ParseLanguageText(const std::string& bytes, TextMap& out);

// A text as the file holds it: blanks around it dropped, one pair of
// enclosing double quotes removed, "\n" made a line feed.
std::string DecodeText(const std::string& raw);

}  // namespace phrasel
