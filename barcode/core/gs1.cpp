// GS1-128 application identifiers: the table, the field walker, the check
// digits of AI 00, 01 and 02, the syntax check and the text line with each
// AI in parentheses.
#include "strikod_core.h"

#include <algorithm>
#include <cstring>

namespace strikod {

// ai, code length, data length, numeric, variable, predefined, AI length
const AiRecord kAiTable[kAiCount + 1] = {
    {"00", 2, 18, 1, 0, 1, 0}, {"01", 2, 14, 1, 0, 1, 0}, {"02", 2, 14, 1, 0, 1, 0},
    {"10", 2, 20, 0, 1, 0, 0}, {"11", 2, 6, 1, 0, 1, 0},  {"12", 2, 6, 1, 0, 1, 0},
    {"13", 2, 6, 1, 0, 1, 0},  {"15", 2, 6, 1, 0, 1, 0},  {"17", 2, 6, 1, 0, 1, 0},
    {"20", 2, 2, 1, 0, 1, 0},  {"21", 2, 20, 0, 1, 0, 0}, {"22", 2, 29, 0, 1, 0, 0},
    {"23", 3, 20, 1, 1, 0, 0}, {"240", 3, 30, 0, 1, 0, 0}, {"241", 3, 30, 0, 1, 0, 0},
    {"250", 3, 30, 0, 1, 0, 0}, {"251", 3, 30, 0, 1, 0, 0}, {"252", 3, 30, 1, 0, 0, 0},
    {"30", 2, 8, 1, 1, 0, 0},
#define W6(ai) {ai, 4, 6, 1, 0, 1, 0}
    W6("310"), W6("311"), W6("312"), W6("313"), W6("314"), W6("315"), W6("316"),
    W6("320"), W6("321"), W6("322"), W6("323"), W6("324"), W6("325"), W6("326"), W6("327"), W6("328"),
    W6("329"), W6("330"), W6("331"), W6("332"), W6("333"), W6("334"), W6("335"), W6("336"), W6("337"),
    W6("340"), W6("341"), W6("342"), W6("343"), W6("344"), W6("345"), W6("346"), W6("347"), W6("348"),
    W6("349"), W6("350"), W6("351"), W6("352"), W6("353"), W6("354"), W6("355"), W6("356"), W6("357"),
    W6("360"), W6("361"), W6("362"), W6("363"), W6("364"), W6("365"), W6("366"), W6("367"), W6("368"),
    W6("369"),
#undef W6
    {"37", 2, 8, 1, 1, 0, 0},
    {"390", 4, 15, 1, 1, 0, 0}, {"391", 7, 15, 1, 1, 0, 0}, {"392", 4, 15, 1, 1, 0, 0}, {"393", 7, 15, 1, 1, 0, 0},
    {"400", 3, 30, 0, 1, 0, 0}, {"401", 3, 30, 0, 1, 0, 0}, {"402", 3, 17, 1, 0, 0, 0}, {"403", 3, 30, 0, 1, 0, 0},
    {"410", 3, 13, 1, 0, 1, 0}, {"411", 3, 13, 1, 0, 1, 0}, {"412", 3, 13, 1, 0, 1, 0}, {"413", 3, 13, 1, 0, 1, 0},
    {"414", 3, 13, 1, 0, 1, 0}, {"415", 3, 13, 1, 0, 1, 0},
    {"420", 3, 9, 0, 1, 0, 0}, {"421", 6, 9, 0, 0, 0, 3}, {"422", 3, 3, 1, 0, 0, 0}, {"423", 6, 12, 1, 1, 0, 3},
    {"424", 3, 3, 1, 0, 0, 0}, {"425", 3, 3, 1, 0, 0, 0},
    {"7001", 4, 13, 1, 0, 0, 0}, {"7002", 4, 30, 0, 1, 0, 0}, {"703", 7, 27, 0, 1, 0, 4},
    {"8001", 4, 14, 1, 0, 0, 0}, {"8002", 4, 20, 0, 1, 0, 0}, {"8003", 18, 16, 0, 1, 0, 4},
    {"8004", 4, 30, 0, 1, 0, 0}, {"8005", 4, 6, 1, 0, 0, 0}, {"8006", 4, 18, 1, 0, 0, 0},
    {"8007", 4, 30, 0, 1, 0, 0}, {"8008", 12, 4, 1, 1, 0, 4},
    {"8018", 4, 18, 1, 0, 0, 0}, {"8020", 4, 25, 0, 1, 0, 0}, {"8100", 4, 6, 1, 0, 0, 0},
    {"8101", 4, 10, 1, 0, 0, 0}, {"8102", 4, 2, 1, 0, 0, 0},
    {"90", 2, 30, 0, 1, 0, 0}, {"91", 2, 30, 0, 1, 0, 0}, {"92", 2, 30, 0, 1, 0, 0}, {"93", 2, 30, 0, 1, 0, 0},
    {"94", 2, 30, 0, 1, 0, 0}, {"95", 2, 30, 0, 1, 0, 0}, {"96", 2, 30, 0, 1, 0, 0}, {"97", 2, 30, 0, 1, 0, 0},
    {"98", 2, 30, 0, 1, 0, 0}, {"99", 2, 30, 0, 1, 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0},
};

namespace {

constexpr uint8_t kFnc1 = 170;
constexpr uint8_t kLiteral = 188;

// AIs whose alphanumeric data may also carry punctuation.
bool TakesPunctuation(const char* ai) {
    static const char* const kList[] = {"10", "21", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99",
                                        "240", "241", "250", "251", "400", "401", "403", "8002", "8003",
                                        "8004", "8007", "8020"};
    for (const char* p : kList)
        if (std::strcmp(p, ai) == 0) return true;
    return false;
}

// Characters of the field that are fixed digits (decimals, currency, date).
int FixedDigits(const AiRecord& r) { return r.codeLength - static_cast<int>(std::strlen(r.ai)); }

// Length of a text pointer's remaining characters.
const uint8_t* U(const std::string& s, size_t pos) { return reinterpret_cast<const uint8_t*>(s.c_str()) + pos; }

}  // namespace

bool IsKeyFunctionByte(uint8_t c) {
    return (c >= 170 && c <= 178 && c != 173) || (c >= 185 && c <= 188);
}

int FindAi(const uint8_t* text) {
    for (int i = 0; i < kAiCount; ++i) {
        const size_t n = std::strlen(kAiTable[i].ai);
        if (std::strncmp(reinterpret_cast<const char*>(text), kAiTable[i].ai, n) == 0) return i;
    }
    return -1;
}

bool AiCharAllowed(int index, uint8_t c, bool fixedPart) {
    if (c == kFnc1 || (c >= '0' && c <= '9')) return true;
    const AiRecord& r = kAiTable[index];
    if (fixedPart || r.numeric) return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return TakesPunctuation(r.ai) && c && std::strchr("\"!%&'()*+,-./:;<=>?_", c);
}

bool NextAiField(const std::string& text, size_t pos, AiField& f) {
    if (pos >= text.size()) return false;
    while (pos < text.size() && IsKeyFunctionByte(static_cast<uint8_t>(text[pos]))) ++pos;
    if (pos >= text.size()) return false;
    const int index = FindAi(U(text, pos));
    if (index < 0) return false;
    const AiRecord& r = kAiTable[index];
    f.index = index;
    f.aiPos = pos;
    f.data.clear();
    pos += std::strlen(r.ai);
    const int fixed = FixedDigits(r);
    const int max = fixed + r.dataLength;
    while (pos < text.size() && static_cast<int>(f.data.size()) < max) {
        const uint8_t c = static_cast<uint8_t>(text[pos]);
        if (c == kFnc1) {
            ++pos;
            break;
        }
        if (!AiCharAllowed(index, c, static_cast<int>(f.data.size()) < fixed)) break;
        f.data += static_cast<char>(c);
        ++pos;
    }
    f.next = pos;
    return true;
}

int CalcAiCheckDigits(std::string& text) {
    int result = -1;
    size_t pos = 0;
    while (pos < text.size()) {
        const int index = FindAi(U(text, pos));
        if (index < 0) {
            ++pos;
            continue;
        }
        const AiRecord& r = kAiTable[index];
        const size_t start = pos + std::strlen(r.ai);
        const int fixed = FixedDigits(r);
        size_t p = start;
        int count = 0;
        while (p < text.size() && count < fixed + r.dataLength) {
            const uint8_t c = static_cast<uint8_t>(text[p]);
            if (c == kFnc1 || !AiCharAllowed(index, c, count < fixed)) break;
            ++count;
            ++p;
        }
        const bool gtinLike = r.ai[0] == '0' && r.ai[2] == 0;  // 00, 01, 02
        if (gtinLike && count >= 2) {
            const char check = Mod10Weight31(text.substr(start, static_cast<size_t>(count) - 1));
            if (check) {
                text[p - 1] = check;
                result = static_cast<int>(start);
            }
        }
        pos = p;
    }
    return result;
}

bool AiSyntaxOk(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const uint8_t c = static_cast<uint8_t>(text[pos]);
        if (IsKeyFunctionByte(c)) {
            pos += c == kLiteral ? 2 : 1;
            continue;
        }
        const int index = FindAi(U(text, pos));
        if (index < 0) {
            ++pos;
            continue;
        }
        const AiRecord& r = kAiTable[index];
        pos += std::strlen(r.ai);
        const int fixed = FixedDigits(r);
        int count = 0;
        while (pos < text.size() && count < fixed + r.dataLength) {
            const uint8_t d = static_cast<uint8_t>(text[pos]);
            if (d == kFnc1) break;
            if (!AiCharAllowed(index, d, count < fixed)) return false;
            ++count;
            ++pos;
        }
    }
    return true;
}

std::string HumanReadableGs1(const std::string& in, bool byAi, bool showQuoted) {
    std::string out;
    if (!byAi) {
        for (char c : in)
            if (!IsKeyFunctionByte(static_cast<uint8_t>(c))) out += c;
        return out;
    }
    size_t pos = 0;
    while (pos < in.size()) {
        const uint8_t c = static_cast<uint8_t>(in[pos]);
        if (IsKeyFunctionByte(c)) {
            if ((c == kLiteral || showQuoted) && pos + 1 < in.size()) {
                out += in[pos + 1];
                pos += 2;
            } else {
                pos += 1;
            }
            continue;
        }
        const int index = FindAi(U(in, pos));
        if (index < 0) {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        const AiRecord& r = kAiTable[index];
        const size_t shown = static_cast<size_t>(r.aiLength ? r.aiLength : r.codeLength);
        out += '(';
        out += in.substr(pos, shown);
        out += ')';
        pos += std::min(shown, in.size() - pos);
        // Fixed digits not shown in the parentheses belong to the data.
        const int fixed = static_cast<int>(r.codeLength) - static_cast<int>(shown);
        int left = r.dataLength + (r.aiLength ? r.codeLength - r.aiLength : 0);
        int count = 0;
        while (pos < in.size() && left > 0) {
            const uint8_t d = static_cast<uint8_t>(in[pos]);
            if (d == kFnc1 || !AiCharAllowed(index, d, count < fixed)) break;
            out += static_cast<char>(d);
            ++pos;
            ++count;
            --left;
        }
    }
    return out;
}

}  // namespace strikod
