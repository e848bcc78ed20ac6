#include "pdf417_compaction.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace stackel {

namespace {

// Runs that pay for a change of compaction (ISO/IEC 15438 Annex on the
// compaction mode selection): 13 digits for numeric, 5 characters for text.
constexpr std::size_t kMinNumericRun = 13;
constexpr std::size_t kMinTextRun = 5;
constexpr std::size_t kDigitsPerNumericGroup = 44;  // 5.4.4: groups of up to 44 digits
constexpr std::size_t kBytesPerByteGroup = 6;       // 5.4.3: six bytes into five code words

// Text compaction sub-modes and their switch values (5.4.2, Table 5).
enum SubMode { kAlpha, kLower, kMixed, kPunct };
constexpr int kSpace = 26;
constexpr int kAlphaLl = 27, kAlphaMl = 28, kAlphaPs = 29;
constexpr int kLowerAs = 27, kLowerMl = 28, kLowerPs = 29;
constexpr int kMixedPl = 25, kMixedLl = 27, kMixedAl = 28, kMixedPs = 29;
constexpr int kPunctAl = 29;

// Mixed sub-mode values 10 to 24 and punctuation values 0 to 28 (Table 5).
constexpr char kMixedChars[] = "&\r\t,:#-.$/+%*=^";
constexpr char kPunctChars[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

int MixedValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c == ' ') return kSpace;
    const char* p = c ? std::strchr(kMixedChars, c) : nullptr;
    return p ? static_cast<int>(p - kMixedChars) + 10 : -1;
}

int PunctValue(unsigned char c) {
    const char* p = c ? std::strchr(kPunctChars, c) : nullptr;
    return p ? static_cast<int>(p - kPunctChars) : -1;
}

bool IsAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || c == ' '; }
bool IsLower(unsigned char c) { return (c >= 'a' && c <= 'z') || c == ' '; }
bool IsMixed(unsigned char c) { return MixedValue(c) >= 0; }
bool IsPunct(unsigned char c) { return PunctValue(c) >= 0; }
bool IsText(unsigned char c) { return IsAlpha(c) || IsLower(c) || IsMixed(c) || IsPunct(c); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

std::size_t DigitRun(const unsigned char* d, std::size_t n, std::size_t at) {
    std::size_t i = at;
    while (i < n && IsDigit(d[i])) ++i;
    return i - at;
}

// Text characters from at, up to a digit run worth numeric compaction.
std::size_t TextRun(const unsigned char* d, std::size_t n, std::size_t at) {
    std::size_t i = at;
    while (i < n && IsText(d[i])) {
        const std::size_t digits = DigitRun(d, n, i);
        if (digits >= kMinNumericRun) break;
        i += digits ? digits : 1;
    }
    return std::min(i, n) - at;
}

class TextEncoder {
public:
    explicit TextEncoder(std::vector<int>& out) : out_(out) {}

    void Encode(const unsigned char* d, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Put(d[i], i + 1 < n ? d[i + 1] : 0);
        Flush();
    }

private:
    void Value(int v) { values_.push_back(v); }

    void Put(unsigned char c, unsigned char next) {
        switch (mode_) {
        case kAlpha:
            if (IsAlpha(c)) return Value(c == ' ' ? kSpace : c - 'A');
            if (IsLower(c)) { Value(kAlphaLl); mode_ = kLower; return Value(c - 'a'); }
            if (IsMixed(c)) { Value(kAlphaMl); mode_ = kMixed; return Value(MixedValue(c)); }
            Value(kAlphaPs);
            return Value(PunctValue(c));
        case kLower:
            if (IsLower(c)) return Value(c == ' ' ? kSpace : c - 'a');
            if (IsAlpha(c)) {
                if (next && IsLower(next)) { Value(kLowerAs); return Value(c - 'A'); }
                Value(kLowerMl);
                Value(kMixedAl);
                mode_ = kAlpha;
                return Value(c - 'A');
            }
            if (IsMixed(c)) { Value(kLowerMl); mode_ = kMixed; return Value(MixedValue(c)); }
            Value(kLowerPs);
            return Value(PunctValue(c));
        case kMixed:
            if (IsMixed(c)) return Value(MixedValue(c));
            if (IsAlpha(c)) { Value(kMixedAl); mode_ = kAlpha; return Value(c - 'A'); }
            if (IsLower(c)) { Value(kMixedLl); mode_ = kLower; return Value(c - 'a'); }
            if (next && IsPunct(next) && !IsMixed(next)) {
                Value(kMixedPl);
                mode_ = kPunct;
                return Value(PunctValue(c));
            }
            Value(kMixedPs);
            return Value(PunctValue(c));
        case kPunct:
            if (IsPunct(c)) return Value(PunctValue(c));
            Value(kPunctAl);
            mode_ = kAlpha;
            return Put(c, next);
        }
    }

    // Two values to a code word, the odd one out padded with ps (5.4.2.2).
    void Flush() {
        if (values_.size() % 2) values_.push_back(kAlphaPs);
        for (std::size_t i = 0; i < values_.size(); i += 2) out_.push_back(values_[i] * 30 + values_[i + 1]);
    }

    std::vector<int>& out_;
    std::vector<int> values_;
    SubMode mode_ = kAlpha;
};

// Six bytes as a base-256 number written in base 900 (5.4.3.2).
void EncodeBytes(const unsigned char* d, std::size_t n, std::vector<int>& out) {
    out.push_back(n % kBytesPerByteGroup == 0 ? kLatchByteSix : kLatchByte);
    std::size_t i = 0;
    for (; i + kBytesPerByteGroup <= n; i += kBytesPerByteGroup) {
        unsigned long long v = 0;
        for (std::size_t j = 0; j < kBytesPerByteGroup; ++j) v = v * 256 + d[i + j];
        int words[5];
        for (int j = 4; j >= 0; --j) {
            words[j] = static_cast<int>(v % 900);
            v /= 900;
        }
        out.insert(out.end(), words, words + 5);
    }
    for (; i < n; ++i) out.push_back(d[i]);
}

// "1" and up to 44 digits read as one number, written in base 900 (5.4.4).
void EncodeDigits(const unsigned char* d, std::size_t n, std::vector<int>& out) {
    out.push_back(kLatchNumeric);
    for (std::size_t i = 0; i < n; i += kDigitsPerNumericGroup) {
        std::vector<int> digits{1};
        for (std::size_t j = i; j < std::min(n, i + kDigitsPerNumericGroup); ++j) digits.push_back(d[j] - '0');
        std::vector<int> words;
        while (!(digits.size() == 1 && digits[0] == 0)) {
            std::vector<int> quotient;
            int rem = 0;
            for (int digit : digits) {
                rem = rem * 10 + digit;
                const int q = rem / 900;
                rem %= 900;
                if (!quotient.empty() || q) quotient.push_back(q);
            }
            words.push_back(rem);
            if (quotient.empty()) quotient.push_back(0);
            digits.swap(quotient);
        }
        out.insert(out.end(), words.rbegin(), words.rend());
    }
}

}  // namespace

std::vector<int> Compact(const unsigned char* data, std::size_t length) {
    std::vector<int> out;
    enum { kText, kByte, kNumeric } mode = kText;
    std::size_t i = 0;
    while (i < length) {
        const std::size_t digits = DigitRun(data, length, i);
        if (digits >= kMinNumericRun) {
            EncodeDigits(data + i, digits, out);
            mode = kNumeric;
            i += digits;
            continue;
        }
        const std::size_t text = TextRun(data, length, i);
        if (text >= kMinTextRun || (text > 0 && (mode == kText || i + text == length))) {
            if (mode != kText) out.push_back(kLatchText);
            TextEncoder(out).Encode(data + i, text);
            mode = kText;
            i += text;
            continue;
        }
        // Bytes up to the next run worth another compaction.
        std::size_t end = i + 1;
        while (end < length && DigitRun(data, length, end) < kMinNumericRun &&
               TextRun(data, length, end) < kMinTextRun)
            ++end;
        EncodeBytes(data + i, end - i, out);
        mode = kByte;
        i = end;
    }
    return out;
}

}  // namespace stackel
