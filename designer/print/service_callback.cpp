// The service callback through which a driver reaches Tagdesk's barcode
// library, date engine, progress bars and settings. Every pointer is
// checked for null and every copy stays inside the record the code defines.
#include <cstring>
#include <string>
#include <vector>

#include "tg_print_driver.h"

namespace tgprint {

namespace {

// Set by DS_BARCODE_COLOR and used up by the next draw request that carries a record. It is shared
// by all calls of the callback, so the colour must be sent before the barcode it is meant for.
COLORREF g_barcodeColor = 0;  // one-shot, for the next DS_DRAW_BARCODE

// Reads the driver's word as a pointer of the type that the service code implies. It makes no null
// test itself, so callers test the word before they read through the result.
template <class T> T* Arg(tg::PtrWord arg) { return reinterpret_cast<T*>(arg); }

// A text of at most max characters (a missing NUL ends it there).
std::string BoundedText(const char* p, std::size_t max) {
    std::size_t n = 0;
    while (n < max && p[n]) ++n;
    return std::string(p, n);
}

// Letter case is ignored, by the Windows locale's comparison.
bool SameName(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// Answers in the caller's own buffer: driver names go in, the ports of the matching printer slots
// come out in the same NUL-separated form, and the count is returned. An empty input list matches
// every slot in use.
int MatchNames(char* io) {
    // The list: names ended by NUL, then an empty name; read at most 199 bytes.
    char list[kDsMatchNamesInput + 2] = {};
    std::size_t n = 0;
    while (n < kDsMatchNamesInput) {
        list[n] = io[n];
        // Stops at the empty name. For "A", NUL, "B", NUL, NUL that is n = 4. The zeros in list
        // beyond n end the names even when the input is cut at the limit.
        if (io[n] == '\0' && (n == 0 || io[n - 1] == '\0')) break;
        ++n;
    }
    std::vector<std::string> names;
    for (const char* p = list; *p; p += std::strlen(p) + 1) names.emplace_back(p);

    // The names were copied out above, so the buffer can now be overwritten. With no match it
    // stays an empty list.
    io[0] = '\0';
    std::size_t pos = 0;
    int count = 0;
    for (int slot = 0; slot < 32; ++slot) {
        std::string driver, port;
        if (!Host().PrinterSlot(slot, &driver, &port)) continue;
        if (driver.empty()) continue;
        if (port.size() > 100) port.resize(100);
        if (port.empty()) continue;
        bool listed = names.empty();
        for (const auto& name : names) listed = listed || SameName(name, driver);
        if (!listed) continue;
        // The 2 bytes are the port's own NUL and the empty name that ends the list. The first port
        // that does not fit ends the search, even if a later one is shorter.
        if (pos + port.size() + 2 > kDsMatchNamesOutput) break;
        std::memcpy(io + pos, port.c_str(), port.size() + 1);
        pos += port.size() + 1;
        io[pos] = '\0';
        ++count;
    }
    return count;
}

// Byte 0 of the request is the FNC1 flag and the text starts at byte 1; the symbol then overwrites
// both from byte 0. The return value is 0 in every case, so the result is read from the buffer.
int EncodeCode128(std::uint8_t* request) {
    const bool fnc1 = request[0] != 0;
    const std::string text = BoundedText(reinterpret_cast<const char*>(request + 1), kDsCode128Request - 2);
    std::string out = Host().EncodeCode128(text, fnc1);
    // A result that does not fit the request is no symbol: hand back an empty one.
    if (out.empty() || out.size() > kDsCode128Request) out = std::string("\xF3\xFF", 2);
    std::memcpy(request, out.data(), out.size());
    // A result that fills the request exactly gets no ending NUL.
    if (out.size() < kDsCode128Request) request[out.size()] = 0;
    return 0;
}

int EncodeCode93(char* text) {
    const std::string in = BoundedText(text, kDsTextBuffer - 1);
    std::string out;
    // On failure the driver's text is left as it was. The >= keeps one byte for the NUL.
    if (!Host().MakeInternalCode93(in, &out) || out.size() >= kDsTextBuffer) return 0;
    std::memcpy(text, out.c_str(), out.size() + 1);
    return 1;
}

// Returns 1 only when the text was rewritten; 0 means the buffer still holds the original text.
int ExpandDates(char* text) {
    std::string s = BoundedText(text, kDsDateTextBuffer - 1);
    const bool replaced = Host().ExpandDateCodes(s);
    if (!replaced) return 0;
    if (s.size() >= kDsDateTextBuffer) return 0;  // would not fit the driver's buffer
    std::memcpy(text, s.c_str(), s.size() + 1);
    return 1;
}

}  // namespace

// The code decides whether arg is a pointer, a plain number or packed bytes. A null pointer, an
// unknown code and an exception all answer 0.
int WINAPI DriverServiceCallback(int code, tg::PtrWord arg) {
    try {
        PrintHost& host = Host();
        switch (code) {
        case DS_DRAW_BARCODE: {
            auto request = Arg<const BarcodeDrawRequest>(arg);
            if (!request) return 0;
            BarcodeDrawRequest copy = *request;
            copy.color = g_barcodeColor;
            // Cleared before drawing, so the colour cannot carry over to a later barcode even if
            // the draw throws.
            g_barcodeColor = 0;
            return host.DrawLinearBarcode(&copy);
        }
        case DS_BARCODE_LENGTH:
            return arg ? host.ServiceBarcodeLength(Arg<const BarcodeLengthRequest>(arg)) : 0;
        case DS_UPCE_CHECK_DIGIT:
            return arg ? host.UpcECheckDigit(Arg<const char>(arg)) : 0;
        case DS_EXPAND_DATE_CODES:
            return arg ? ExpandDates(Arg<char>(arg)) : 0;
        case DS_ENCODE_CODE128:
            return arg ? EncodeCode128(Arg<std::uint8_t>(arg)) : 0;
        case DS_ENCODE_CODE93:
            return arg ? EncodeCode93(Arg<char>(arg)) : 0;
        case DS_DATE_CODE_INFO: {
            if (!arg) return 0;
            std::uint8_t record[10] = {};
            if (!host.GetTextDateCodeInfo(record, BoundedText(Arg<const char>(arg), kDsDateTextBuffer - 1)))
                return 0;
            // The answer goes back through the driver's own query, not through arg. The record is
            // a local and lives only until this case returns.
            DrvQuery(reinterpret_cast<tg::PtrWord>(record), DQ_SET_DATE_INFO);
            return 1;
        }
        case DS_BARCODE_COLOR:
            g_barcodeColor = static_cast<COLORREF>(arg);
            return 1;
        case DS_PROGRESS_START:
            host.DriverProgressStart(PrnIntFromWord(arg));
            return 1;
        case DS_PROGRESS_SET:
            host.DriverProgressSet(PrnIntFromWord(arg));
            return 1;
        case DS_PROGRESS_END:
            host.DriverProgressStop();
            return 1;
        case DS_LANGUAGE_CHARS: {
            const std::string name = host.LanguageFileName();
            const int first = name.size() > 0 ? static_cast<signed char>(name[0]) : 0;
            const int second = name.size() > 1 ? static_cast<signed char>(name[1]) : 0;
            // The first letter is the low part: "en" gives 110 * 256 + 101 = 28261. Missing
            // letters count as 0.
            return second * 256 + first;
        }
        case DS_JOB_CANCELLED:
            host.JobCancelled(arg != 0);
            return 1;
        case DS_DATE_CHANGE: {
            if (!arg) return 0;
            std::int32_t rule[4] = {};
            host.GetDateChangeRule(rule);
            std::memcpy(Arg<void>(arg), rule, sizeof rule);
            return 1;
        }
        case DS_SHIFT_TABLE: {
            if (!arg) return 0;
            DriverShiftTable table{};
            host.GetShiftTable(&table);
            std::memcpy(Arg<void>(arg), &table, sizeof table);
            return 1;
        }
        case DS_DAY_NAMES: {
            auto record = Arg<DriverNameRecord>(arg);
            if (!record) return 0;
            const int selector = record->selector;
            char names[12][kDsDayNameSlot] = {};
            host.GetDayOrMonthNames(selector, names);
            // Selector 0 asks for the 7 day names, any other value for the 12 month names. Only
            // that many slots of the record are written.
            const int count = selector ? 12 : 7;
            for (int i = 0; i < count; ++i) {
                names[i][kDsDayNameSlot - 1] = '\0';
                std::memcpy(record->names[i], names[i], kDsDayNameSlot);
            }
            return 1;
        }
        case DS_DAY_CODE: {
            auto out = Arg<char>(arg);
            if (!out) return 0;
            for (int day = 1; day <= 7; ++day) out[day - 1] = host.DayCode(day);
            // The driver's buffer must hold 8 characters: days 1 to 7 at positions 0 to 6, then
            // the NUL.
            out[7] = '\0';
            return 1;
        }
        case DS_VARIABLE_GRAPHICS:
            // Neither answer is 0, which keeps "no" apart from a failed call.
            return host.LabelHasVariableGraphics() ? 2 : 1;
        case DS_MATCH_NAMES:
            return arg ? MatchNames(Arg<char>(arg)) : 0;
        case DS_QR_SPLIT:
            return arg ? host.SplitQrCodeData(Arg<void>(arg)) : 0;
        case DS_CLEAR_FLAGS:
            host.ClearCancelFlags();
            return 1;
        case DS_FORMAT_CHAR_MATCH: {
            // The character is in bits 0-7 and the format character in bits 16-23: 0x00230035
            // tests '5' against '#'.
            const char c = static_cast<char>(arg & 0xFF);
            const char format = static_cast<char>((arg >> 16) & 0xFF);
            return host.MatchesFormatChar(c, format) ? 1 : 0;
        }
        case DS_DECIMAL_DIGIT_CHAR:
            return static_cast<signed char>(host.DecimalDigitFormatChar());
        default:
            return 0;
        }
    } catch (...) {
        return 0;  // nothing crosses back into the driver
    }
}

}  // namespace tgprint
