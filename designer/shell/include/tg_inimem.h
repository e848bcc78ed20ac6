// One ini file held in memory for the settings engine: load, get and set
// keys, save once. One copy at a time for the whole program.
#pragma once
#include <cstddef>
#include <string>

namespace tg {

int IniMemLoad(const char* path);
int IniMemGetString(const char* section, const char* key, const char* def, char* out, std::size_t size);
int IniMemGetInt(const char* section, const char* key, int def);
// Sets a key, rewriting the whole copy with CR LF line ends; 0 when memory
// runs out (the copy is unchanged). The copy grows as needed.
int IniMemSetString(const char* section, const char* key, const char* value);
// Removes a key from its section, or a whole section (every header of that
// name with its lines); the rest is rewritten with CR LF line ends only when
// something went. 0 when memory runs out (the copy is unchanged).
int IniMemDeleteKey(const char* section, const char* key);
int IniMemDeleteSection(const char* section);
int IniMemSave(const char* path);
// Drops the copy without writing.
void IniMemRelease();
bool IniMemLoaded();
// The copy's bytes (for tests and diagnostics).
const std::string& IniMemText();

// Copies the line at pos (without CR and LF) into line and moves pos past
// its end; -1 at the end of the copy. A zero byte also ends a line.
int IniMemNextLine(std::string& line, std::size_t& pos);
// Key line rule: key before the first "=" without trailing blanks, value
// after it without leading blanks; 1 when there is an "=" and a key.
int IniMemSplitKeyValue(const std::string& line, std::string& key, std::string& value);

}  // namespace tg
