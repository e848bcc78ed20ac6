/*
 * Answers the driver side's questions about the running program, mostly by passing them on to the
 * shell's records, the date settings or the barcode library and fitting the result to the caller's
 * types. The methods store nothing themselves, so an answer reflects the program's state at the
 * moment of the call. Where the library writes into a raw character buffer, the method sizes that
 * buffer from the input's length and hands back a string. Failure is told by false or an empty
 * string.
 */
#include "print_host.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "squarel.h"
#include "strikod.h"
#include "tg_app_state.h"
#include "tg_barcode_render.h"
#include "tg_date_macros.h"
#include "tg_date_settings.h"
#include "tg_format_chars.h"
#include "tg_print_run.h"
#include "tg_settings.h"
#include "tg_startup.h"
#include "tg_symbol_calls.h"
#include "tg_utils.h"
#include "tg_dither.h"
#include "tg_view.h"

namespace tagdesk {

namespace {

// The options' mask characters: FORMCHAR_ACCEPTALL, FORMCHAR_ALPHANUM,
// FORMCHAR_UPPERCASE, FORMCHAR_SIGNEDDECDIGIT and FORMCHAR_DECDIGIT.
constexpr int kAcceptAllMaskChar = 0, kAlphaNumMaskChar = 1, kUpperCaseMaskChar = 2, kSignedDigitMaskChar = 3;
constexpr int kDecimalDigitMaskChar = 4;

// Reads a fixed-size character array: strnlen stops at the array's end, so a name that fills it
// without a terminator is still read within bounds.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

HINSTANCE TagdeskPrintHost::ProgramInstance() { return tg::Program().instance; }

std::string TagdeskPrintHost::ProgramDirectory() {
    const tg::ProgramInfo& p = tg::Program();
    return p.programDir[0] ? Field(p.programDir, sizeof p.programDir) : tgprint::PrintHost::ProgramDirectory();
}

HMENU TagdeskPrintHost::EditMenu() { return tg::Shell().editMenu; }
HMENU TagdeskPrintHost::PrintMenu() { return tg::Shell().printMenu; }
bool TagdeskPrintHost::InPrintMode() { return tg::App().mode == tg::kModePrint; }
// While a preprinted field is painted the query channel answers the colour questions itself.
bool TagdeskPrintHost::CurrentFieldPreprinted() { return tgview::IsCurrentFieldPreprinted(); }

bool TagdeskPrintHost::DitherDialogOpen() { return tg::DitherStepOpen(); }
bool TagdeskPrintHost::AutoBarDialogOpen() { return false; }

// The input masks' rule, in this order: the digit character, accept all,
// letter or digit, upper case, signed digit; any other character allows
// only itself.
std::string TagdeskPrintHost::LanguageFileName() {
    const tg::ProgramInfo& p = tg::Program();
    const std::string path = Field(p.languageFile, sizeof p.languageFile);
    // Either kind of slash ends the directory part: C:\lang\english.txt gives english.txt, and a
    // bare file name is returned whole.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

char TagdeskPrintHost::DecimalDigitFormatChar() { return tg::Options().maskChars[kDecimalDigitMaskChar]; }

// The mask characters are read from the options on each call, so a change there counts from the
// next character tested.
bool TagdeskPrintHost::MatchesFormatChar(char c, char formatChar) {
    const char* m = tg::Options().maskChars;
    tg::FormatChars chars;
    chars.acceptAll = m[kAcceptAllMaskChar];
    chars.alphaNum = m[kAlphaNumMaskChar];
    chars.upperCase = m[kUpperCaseMaskChar];
    chars.signedDigit = m[kSignedDigitMaskChar];
    chars.digit = m[kDecimalDigitMaskChar];
    return tgprint::MatchesFormatChar(c, formatChar, chars);
}

int TagdeskPrintHost::SplitQrCodeData(void* record) {
    // The cast is unchecked: the caller must pass a QrSplitRecord.
    return tg::SplitQrCodeData(static_cast<QrSplitRecord*>(record));
}

bool TagdeskPrintHost::PrinterSlot(int index, std::string* driver, std::string* port) {
    // An index outside 0 to kConfigSlots - 1 leaves driver and port untouched, so they hold an
    // answer only after true.
    if (index < 0 || index >= tg::kConfigSlots) return false;
    const tg::PrinterSlot slot = tg::GetPrinterSlot(tg::Program().config, index);
    *driver = slot.driverName;
    *port = slot.device;
    return true;
}

int TagdeskPrintHost::DrawLinearBarcode(BarcodeDrawRequest* request) { return tg::DrawLinearBarcode(request); }

int TagdeskPrintHost::ServiceBarcodeLength(const BarcodeLengthRequest* request) {
    return tg::ServiceBarcodeLength(request);
}

int TagdeskPrintHost::BarcodeLibraryIndex(int type) { return tg::BarcodeLibraryIndex(type); }

int TagdeskPrintHost::CalcSymbolLength(int libIndex, int variant, int ratio, int module, const char* data,
                                       int layout1, int layout2, int leftQuiet, int rightQuiet) {
    return tg::CalcSymbolLength(libIndex, variant, ratio, module, data, layout1, layout2, leftQuiet, rightQuiet);
}

int TagdeskPrintHost::UpcECheckDigit(const char* data) { return tg::CalcUpcECheckDigit(data); }

std::string TagdeskPrintHost::EncodeCode128(const std::string& text, bool fnc1) {
    // Room for two bytes per character and four more: a text of 10 characters gets 24 bytes.
    std::vector<char> out(2 * text.size() + 4, '\0');
    if (!TgBar_EncodeShortestCode128FromAscii(out.data(), text.c_str(), fnc1 ? 1 : 0)) return {};
    // The internal string ends with its end value, behind the stop value.
    const auto end = std::find(out.begin(), out.end(), static_cast<char>(TGC128_INT_END));
    // The end value is kept in the result; a string without one counts as a failure and comes back
    // empty.
    if (end == out.end()) return {};
    return std::string(out.begin(), end + 1);
}

bool TagdeskPrintHost::MakeInternalCode93(const std::string& text, std::string* out) {
    std::vector<char> buffer(2 * text.size() + 2, '\0');
    int ok = 0;
    TgBar_MakeInternalCode93(buffer.data(), text.c_str(), &ok);
    *out = buffer.data();
    // The out string has been written by now even when ok is 0, so callers must go by the return
    // value.
    return ok != 0;
}

std::string TagdeskPrintHost::HumanReadableGs1(const std::string& content) {
    // Every identifier shown takes at least two characters and gains two brackets.
    std::vector<char> out(2 * content.size() + 16, '\0');
    // The library takes a writable pointer, so it is given a copy and content stays as it was.
    std::string in = content;
    TgBar_MakeHumanReadableEAN128(out.data(), &in[0], 1, 1);
    return out.data();
}

int TagdeskPrintHost::QuietZoneWord(int barType) {
    return TgBar_GetQuietZoneLgForBarcode(static_cast<DWORD>(barType));
}

bool TagdeskPrintHost::ExpandDateCodes(std::string& text) { return tg::ExpandDateCodes(text) != 0; }

bool TagdeskPrintHost::GetTextDateCodeInfo(std::uint8_t* record10, const std::string& text) {
    tg::DateCodeInfo info{};
    if (!tg::GetTextDateCodeInfo(&info, text)) return false;
    // The record crosses as raw bytes, so a change in the size of DateCodeInfo must stop the build
    // here rather than overrun the caller's 10 bytes. When the text gives no date code those bytes
    // are left untouched.
    static_assert(sizeof info == 10, "the driver's date-code record");
    std::memcpy(record10, &info, sizeof info);
    return true;
}

void TagdeskPrintHost::GetDateChangeRule(std::int32_t rule[4]) {
    tg::DriverDateChange r{};
    tg::GetDateChangeRule(&r);
    rule[0] = r.hour;
    rule[1] = r.minute;
    rule[2] = r.mode;
    rule[3] = r.dayOrWeekday;
}

void TagdeskPrintHost::GetShiftTable(DriverShiftTable* table) {
    tg::DriverShiftTable shifts{};
    tg::GetShiftTable(&shifts);
    *table = DriverShiftTable{};
    table->count = static_cast<std::int32_t>(shifts.count);
    // The loop runs over the six entries and not up to count, so the ones behind count are copied
    // too.
    for (int i = 0; i < 6; ++i) {
        table->shifts[i].startHour = static_cast<std::int32_t>(shifts.entries[i].startHour);
        table->shifts[i].startMinute = static_cast<std::int32_t>(shifts.entries[i].startMinute);
        std::memcpy(table->shifts[i].code, shifts.entries[i].code, sizeof table->shifts[i].code);
    }
}

void TagdeskPrintHost::GetDayOrMonthNames(int selector, char (*names)[kDsDayNameSlot]) {
    tg::DriverDayNames record{};
    static_assert(sizeof record.names[0] == kDsDayNameSlot, "name slots");
    record.selector = selector == 1 ? 1 : 0;
    tg::GetDayOrMonthNames(&record);
    // Selector 1 asks for 12 month names, any other value for 7 day names; the caller's array must
    // have at least that many slots.
    const int count = selector == 1 ? 12 : 7;
    for (int i = 0; i < count; ++i) std::memcpy(names[i], record.names[i], kDsDayNameSlot);
}

char TagdeskPrintHost::DayCode(int weekday) { return tg::GetDayCode(weekday); }

}  // namespace tagdesk
