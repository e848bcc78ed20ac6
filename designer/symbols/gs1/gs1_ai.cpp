// GS1-128 contents from application identifiers: composing, parsing,
// finding fields, check digits and the readable mask.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tg_date_macros.h"
#include "tg_gs1.h"

namespace tg {
namespace {

constexpr char kOpen = '(', kClose = ')';
constexpr char kFreeAlphaMask = '\'';                   // any AI character, case kept
constexpr char kBlueInput = static_cast<char>(207);     // a further prefix position
constexpr std::size_t kEntryAiWidth = 6, kListAiWidth = 7;
constexpr const char* kMacroStart = "<<d";
constexpr const char* kMacroEnd = ">>";
constexpr const char* kDateMacro = "YYMMDD";

bool OneOf(const std::string& s, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* p) { return s == p; });
}

std::string Padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// The language numbers of the AI descriptions, by their identifiers.
struct DescriptionId {
    const char* name;
    int id;
};
#define TG_TEXT_ID(name, number) {#name, number},
constexpr DescriptionId kTextIds[] = {
#include "tg_text_id_list.h"
};
#undef TG_TEXT_ID
constexpr const char* kDescriptionPrefix = "IDS_AIEAN_";

std::size_t PrefixInside(const Ean128AIRecord& r) {
    const std::size_t ai = std::strlen(r.aiText);
    const std::size_t upTo = r.aiLength ? static_cast<std::size_t>(r.aiLength) : static_cast<std::size_t>(r.codeLength);
    return upTo > ai ? upTo - ai : 0;
}

std::size_t PrefixDigits(const Ean128AIRecord& r) {
    const std::size_t ai = std::strlen(r.aiText);
    return static_cast<std::size_t>(r.codeLength) > ai ? static_cast<std::size_t>(r.codeLength) - ai : 0;
}

char DataMaskChar(const Ean128AIRecord& r, const FormatChars& fc) {
    if (!r.numeric) return IsAlphanumericAi(r.aiText) ? kFreeAlphaMask : fc.alphaNum;
    if (IsDateAi(r.aiText)) return fc.sixth;
    return fc.digit;
}

std::string Stripped(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != kOpen && c != kClose) out += c;
    return out;
}

bool IsVariableMaskChar(char c, const FormatChars& fc) {
    return c == fc.digit || c == fc.alphaNum || c == fc.sixth || c == kFreeAlphaMask;
}

}  // namespace

const Ean128AIRecord* AiTable() {
    static const Ean128AIRecord* table = TgBar_GetEan128AItab();
    return table;
}

int AiTableCount() {
    const Ean128AIRecord* t = AiTable();
    int n = 0;
    while (t && t[n].aiText) ++n;
    return n;
}

int AiIndexOf(const std::string& ai) {
    const Ean128AIRecord* t = AiTable();
    for (int i = 0; t && t[i].aiText; ++i)
        if (ai == t[i].aiText) return i;
    return -1;
}

bool IsDateAi(const std::string& ai) { return OneOf(ai, {"11", "13", "15", "17"}); }

bool IsAlphanumericAi(const std::string& ai) {
    return OneOf(ai, {"10", "21", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "240", "241", "250",
                      "251", "400", "401", "403", "8002", "8003", "8004", "8007", "8020"});
}

bool IsCheckDigitAi(const std::string& ai) { return OneOf(ai, {"00", "01", "02"}); }

int AiDescriptionId(const std::string& ai) {
    const std::string name = kDescriptionPrefix + ai;
    for (const DescriptionId& d : kTextIds)
        if (name == d.name) return d.id;
    return 0;
}

bool AiConflicts(const std::string& ai, const std::vector<AiEntry>& chosen) {
    static const char* const kPairs[][2] = {{"00", "01"}, {"01", "00"}, {"01", "37"}, {"02", "30"},
                                            {"30", "02"}, {"37", "01"}};
    for (const AiEntry& e : chosen) {
        if (!e.record) continue;
        for (const auto& p : kPairs)
            if (ai == p[0] && std::strcmp(e.record->aiText, p[1]) == 0) return true;
    }
    return false;
}

std::string FormatAiEntry(const AiEntry& entry) {
    if (!entry.record) return {};
    return Padded(std::string(1, kOpen) + entry.record->aiText + kClose, kEntryAiWidth) + " = " + entry.data;
}

std::string FormatAiListLine(const std::string& ai, const std::string& description) {
    return Padded(std::string(1, kOpen) + ai + kClose, kListAiWidth) + ":  " + description;
}

std::string AiEntryMask(const Ean128AIRecord& r, const FormatChars& fc) {
    std::string mask = r.aiText;
    mask.append(PrefixDigits(r), kBlueInput);
    mask.append(static_cast<std::size_t>(r.dataLength), DataMaskChar(r, fc));
    return mask;
}

char Gs1CheckDigit(const std::string& digitsWithPlace) {
    std::vector<char> buffer(digitsWithPlace.begin(), digitsWithPlace.end());
    buffer.push_back(0);
    return static_cast<char>(TgBar_GetBarcodeChkDigit(TGBAR_EAN13, 0, buffer.data()));
}

AiComposition ComposeAiContent(const std::vector<AiEntry>& entries, const FormatChars& fc) {
    AiComposition out;
    out.content = out.mask = std::string(1, kGs1Fnc1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AiEntry& e = entries[i];
        if (!e.record) continue;
        const Ean128AIRecord& r = *e.record;
        std::string data = e.data;
        while (!data.empty() && data.back() == ' ') data.pop_back();
        if (data.empty()) {
            out.status = AiComposeStatus::EmptyEntry;
            out.badEntry = i;
            return out;
        }
        const std::string ai = r.aiText;
        out.content += kOpen + ai;
        out.mask += kOpen + ai;
        if (IsCheckDigitAi(ai) && data.size() >= 2) data.back() = Gs1CheckDigit(data);
        const std::size_t inside = std::min(PrefixInside(r), data.size());
        out.content += data.substr(0, inside);
        for (std::size_t k = 0; k < inside; ++k) out.mask += e.variable ? fc.digit : data[k];
        out.content += kClose;
        out.mask += kClose;
        if (IsDateAi(ai) && e.useClock) {
            char macro[40];
            if (e.dayOffset == 0) std::snprintf(macro, sizeof macro, "%s%s%s", kMacroStart, kDateMacro, kMacroEnd);
            else std::snprintf(macro, sizeof macro, "%s%s%+d%s", kMacroStart, kDateMacro, e.dayOffset, kMacroEnd);
            out.content += macro;
            out.mask += macro;
        } else {
            const std::size_t prefixLeft = r.aiLength ? PrefixDigits(r) - std::min(PrefixDigits(r), PrefixInside(r)) : 0;
            for (std::size_t k = inside; k < data.size(); ++k) {
                out.content += data[k];
                if (!e.variable) out.mask += data[k];
                else if (k - inside < prefixLeft) out.mask += fc.digit;
                else out.mask += DataMaskChar(r, fc);
            }
        }
        if (i + 1 < entries.size() && !r.predefined) {
            out.content += kGs1Fnc1;
            out.mask += kGs1Fnc1;
        }
    }
    if (Stripped(out.content).size() >= kMaxAiContentChars) out.status = AiComposeStatus::TooLong;
    return out;
}

std::vector<AiEntry> ParseAiContent(const std::string& content, const std::string& mask, const FormatChars& fc) {
    std::vector<AiEntry> entries;
    std::string text = Stripped(content);
    std::string m = Stripped(mask);
    std::size_t pos = !text.empty() && text[0] == kGs1Fnc1 ? 1 : 0;
    const Ean128AIRecord* table = AiTable();
    while (pos < text.size() && entries.size() < kMaxAiEntries) {
        if (text[pos] == kGs1Fnc1) {
            ++pos;
            continue;
        }
        AiEntry e;
        std::string field;
        std::size_t next = 0;
        const int index = [&] {
            for (int i = 0; table && table[i].aiText; ++i)
                if (text.compare(pos, std::strlen(table[i].aiText), table[i].aiText) == 0) return i;
            return -1;
        }();
        if (index < 0) break;
        const Ean128AIRecord& r = table[index];
        const std::size_t after = pos + std::strlen(r.aiText);
        if (text.compare(after, 3, kMacroStart) == 0) {
            const std::size_t end = text.find(kMacroEnd, after);
            const std::size_t close = end == std::string::npos ? text.size() : end + 2;
            std::string macro = text.substr(after, close - after);
            e.useClock = true;
            e.dayOffset = GetDayShiftInMacro(macro);
            ExpandDateCodes(macro);
            field = macro;
            next = close;
        } else {
            std::vector<char> buffer(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end());
            buffer.push_back(0);
            char data[TGBAR_AI_FIELD_MAX + 260] = {};
            char* rest = TgBar_GetNextAIfieldFromString(buffer.data(), data, nullptr, nullptr, nullptr);
            if (!rest) break;
            field = data;
            next = pos + static_cast<std::size_t>(rest - buffer.data());
        }
        const std::size_t probe = e.useClock ? next - 1 : after + (field.empty() ? 0 : field.size() - 1);
        e.index = index;
        e.record = &r;
        e.variable = probe < m.size() && IsVariableMaskChar(m[probe], fc);
        e.data = field.substr(0, kAiEntryDataChars);
        entries.push_back(e);
        pos = next;
    }
    return entries;
}

int FindAiField(const std::string& content, const std::string& ai) {
    if (ai.size() < 2) return -1;
    std::vector<char> buffer(content.begin(), content.end());
    buffer.push_back(0);
    char* text = buffer.data();
    char field[TGBAR_AI_FIELD_MAX + 260];
    const Ean128AIRecord* record = nullptr;
    char* at = nullptr;
    while (text && *text) {
        char* next = TgBar_GetNextAIfieldFromString(text, field, &record, nullptr, &at);
        if (!next || !record || !at) return -1;
        if (std::strncmp(record->aiText, ai.c_str(), 2) == 0) return static_cast<int>(at - buffer.data());
        if (next == text) return -1;
        text = next;
    }
    return -1;
}

void ApplyAiCheckDigits(std::string& content) {
    for (const char* ai : {"00", "01", "02"}) {
        const int at = FindAiField(content, ai);
        const int index = AiIndexOf(ai);
        if (at < 0 || index < 0) continue;
        const std::size_t start = static_cast<std::size_t>(at) + 2;
        const std::size_t length = static_cast<std::size_t>(AiTable()[index].dataLength);
        if (start + length > content.size()) continue;
        const std::string digits = content.substr(start, length);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        content[start + length - 1] = Gs1CheckDigit(digits);
    }
}

std::string ParenthesisedAiContent(const std::string& content) {
    if (content.find(kOpen) != std::string::npos) return content;
    std::vector<char> buffer(content.begin(), content.end());
    buffer.push_back(0);
    char* text = buffer.data();
    std::string out;
    std::size_t done = 0;
    char field[TGBAR_AI_FIELD_MAX + 260];
    const Ean128AIRecord* record = nullptr;
    char* at = nullptr;
    while (text && *text) {
        char* next = TgBar_GetNextAIfieldFromString(text, field, &record, nullptr, &at);
        if (!next || !record || !at || next == text) break;
        const std::size_t aiPos = static_cast<std::size_t>(at - buffer.data());
        const std::size_t aiLen = std::strlen(record->aiText);
        out += content.substr(done, aiPos - done) + kOpen + record->aiText + kClose;
        done = aiPos + aiLen;
        text = next;
    }
    return out + content.substr(std::min(done, content.size()));
}

std::string BuildAiReadableMask(const std::string& mask, const std::string& readable) {
    if (mask.find(kOpen) != std::string::npos) return mask;
    std::string out;
    std::size_t r = 0;
    for (std::size_t m = 0; m < mask.size();) {
        while (r < readable.size() && (readable[r] == kOpen || readable[r] == kClose)) out += readable[r++];
        if (mask.compare(m, 3, kMacroStart) == 0) {
            const std::size_t end = mask.find(kMacroEnd, m);
            const std::size_t close = end == std::string::npos ? mask.size() : end + 2;
            out += mask.substr(m, close - m);
            m = close;
            if (readable.compare(r, 3, kMacroStart) == 0) {
                const std::size_t rend = readable.find(kMacroEnd, r);
                r = rend == std::string::npos ? readable.size() : rend + 2;
            } else {
                r = std::min(readable.size(), r + std::strlen(kDateMacro));
            }
            continue;
        }
        out += mask[m++];
        if (r < readable.size()) ++r;
    }
    while (r < readable.size() && (readable[r] == kOpen || readable[r] == kClose)) out += readable[r++];
    return out;
}

}  // namespace tg
