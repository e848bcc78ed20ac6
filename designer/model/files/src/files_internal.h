// Helpers shared by the label file sources.
#pragma once
#include <string>

#include "tg_common.h"
#include "tg_label_doc.h"

namespace tg {
namespace files {

std::string BlockText(std::uint32_t key);
bool KeyHasBlock(std::uint32_t key);
int WhiteColorIndex();
void NotePictureDither(std::uint8_t options, std::uint8_t value);
// Language message 2 with the step's word.
void ErrorMessage(const char* word);
int Message(int message, const char* argument, UINT flags);
void Beep();
std::string Text(int id, const char* fallback);
// A filter text with every occurrence of its last character made a NUL.
std::string FilterFromText(std::string text);
std::string LabelDirectory();
bool FileExists(const std::string& path);

}  // namespace files
}  // namespace tg

namespace tg {
namespace files {
// The stock part of the LinkBlock and a header's StockBlock.
void StockBlockFromLinks(StockBlock& out, const StockPart& in);
void LinksFromStockBlock(StockPart& out, const StockBlock& in);
}  // namespace files
}  // namespace tg
