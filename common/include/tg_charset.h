// ANSI <-> OEM conversion as every part of the suite does it: the system's
// code page tables, except that the pair 216/248 (Ø ø) always maps to the
// OEM bytes 157/155 and back, whatever the code page says.
#pragma once
#include <windows.h>

#include <string>

// winuser.h maps these names onto CharToOemA/OemToCharA; ours keep them.
#undef AnsiToOem
#undef OemToAnsi

namespace tg {

constexpr unsigned char kAnsiCapitalOSlash = 216;
constexpr unsigned char kAnsiSmallOSlash = 248;
constexpr unsigned char kOemCapitalOSlash = 157;
constexpr unsigned char kOemSmallOSlash = 155;

char AnsiCharToOem(char c);
char OemCharToAnsi(char c);

// NUL-terminated; dst may equal src and must hold strlen(src) + 1 bytes.
void AnsiToOem(const char* src, char* dst);
void OemToAnsi(const char* src, char* dst);

std::string AnsiToOem(const std::string& text);
std::string OemToAnsi(const std::string& text);

}  // namespace tg
