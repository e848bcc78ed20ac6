#include "maxicode_text.h"

#include <array>
#include <cctype>
#include <climits>

namespace octilo {
namespace {

// Special codewords of the code sets.
constexpr uint8_t kNumericShift = 31;
constexpr uint8_t kShiftBorA = 59;     // in A: shift B; in B: shift A
constexpr uint8_t kTwoShiftA = 56;     // in B
constexpr uint8_t kThreeShiftA = 57;   // in B
constexpr uint8_t kLatchAfromCDE = 58;
constexpr uint8_t kLatchOther = 63;    // in A: latch B; in B: latch A; in C, D, E: latch B
constexpr uint8_t kShiftC = 60;        // 61 shift D, 62 shift E; twice locks the set

using SetTable = std::array<int8_t, 256>;

struct CodeSetTables {
    std::array<SetTable, 5> value;

    void Range(CodeSet s, int firstByte, int lastByte, int firstValue) {
        for (int b = firstByte; b <= lastByte; ++b)
            value[static_cast<int>(s)][b] = static_cast<int8_t>(firstValue + (b - firstByte));
    }

    CodeSetTables() {
        for (SetTable& t : value) t.fill(-1);
        using S = CodeSet;
        Range(S::A, 13, 13, 0);
        Range(S::A, 'A', 'Z', 1);
        Range(S::A, 28, 30, 28);
        Range(S::A, ' ', ' ', 32);
        Range(S::A, '"', ':', 34);

        Range(S::B, '`', 'z', 0);
        Range(S::B, 28, 30, 28);
        Range(S::B, '{', '{', 32);
        Range(S::B, '}', 127, 34);
        Range(S::B, ';', ';', 37);
        Range(S::B, '<', '?', 38);
        Range(S::B, '[', '_', 42);
        Range(S::B, ' ', ' ', 47);
        Range(S::B, '@', '@', 52);
        Range(S::B, '!', '!', 53);
        Range(S::B, '|', '|', 54);

        Range(S::C, 192, 218, 0);
        Range(S::C, 28, 30, 28);
        Range(S::C, 219, 223, 32);
        Range(S::C, 170, 170, 37);
        Range(S::C, 172, 172, 38);
        Range(S::C, 177, 179, 39);
        Range(S::C, 181, 181, 42);
        Range(S::C, 185, 186, 43);
        Range(S::C, 188, 190, 45);
        Range(S::C, 128, 137, 48);
        Range(S::C, ' ', ' ', 59);

        Range(S::D, 224, 250, 0);
        Range(S::D, 28, 30, 28);
        Range(S::D, 251, 255, 32);
        Range(S::D, 161, 161, 37);
        Range(S::D, 168, 168, 38);
        Range(S::D, 171, 171, 39);
        Range(S::D, 175, 176, 40);
        Range(S::D, 180, 180, 42);
        Range(S::D, 183, 184, 43);
        Range(S::D, 187, 187, 45);
        Range(S::D, 191, 191, 46);
        Range(S::D, 138, 148, 47);
        Range(S::D, ' ', ' ', 59);

        Range(S::E, 1, 26, 1);
        Range(S::E, 27, 27, 30);
        Range(S::E, 28, 30, 32);
        Range(S::E, 31, 31, 35);
        Range(S::E, 159, 160, 36);
        Range(S::E, 162, 167, 38);
        Range(S::E, 169, 169, 44);
        Range(S::E, 173, 174, 45);
        Range(S::E, 182, 182, 47);
        Range(S::E, 149, 158, 48);
        Range(S::E, ' ', ' ', 59);
    }
};

const CodeSetTables& Tables() {
    static const CodeSetTables tables;
    return tables;
}

bool InSet(CodeSet s, uint8_t b) { return CodeSetValue(s, b) >= 0; }

// The set a byte missing from the current set leads to.
CodeSet TargetSet(CodeSet current, uint8_t b) {
    // "!" from D and E, and ";" from C, D and E go by way of set A.
    if (b == '!' && (current == CodeSet::D || current == CodeSet::E)) return CodeSet::A;
    if (b == ';' && current != CodeSet::A && current != CodeSet::B) return CodeSet::A;
    // Carriage return is in A and E; from B, C and D it goes to A (A is tried first).
    for (CodeSet s : {CodeSet::A, CodeSet::B, CodeSet::C, CodeSet::D, CodeSet::E})
        if (InSet(s, b)) return s;
    return CodeSet::A;  // every byte 1..255 is in some set
}

class Compactor {
public:
    explicit Compactor(const std::string& message) : text_(message.c_str()) {
        while (end_ < message.size() && text_[end_] != '\0') ++end_;
    }

    std::vector<uint8_t> Run() {
        while (pos_ < end_) Step();
        return std::move(out_);
    }

private:
    uint8_t At(size_t i) const { return static_cast<uint8_t>(text_[i]); }

    bool StartsNumericRun(size_t i) const {
        if (i + 9 > end_) return false;
        for (size_t k = i; k < i + 9; ++k)
            if (!std::isdigit(At(k))) return false;
        return true;
    }

    // Characters from i on that set s holds, up to a nine-digit run.
    size_t RunIn(CodeSet s, size_t i) const {
        size_t n = 0;
        while (i + n < end_ && InSet(s, At(i + n)) && !StartsNumericRun(i + n)) ++n;
        return n;
    }

    void Emit(int codeword) { out_.push_back(static_cast<uint8_t>(codeword)); }
    void EmitValue(CodeSet s, size_t i) { Emit(CodeSetValue(s, At(i))); }

    void Step() {
        if (StartsNumericRun(pos_)) {
            MaxiCode_PackNumeric(text_ + pos_, out_);
            pos_ += 9;
            return;
        }
        const uint8_t b = At(pos_);
        if (InSet(set_, b)) {
            EmitValue(set_, pos_++);
            return;
        }
        const CodeSet target = TargetSet(set_, b);
        if (set_ == CodeSet::A && target == CodeSet::B) {
            const bool nextInB = pos_ + 1 < end_ && InSet(CodeSet::B, At(pos_ + 1)) &&
                                 !InSet(CodeSet::A, At(pos_ + 1));
            if (nextInB) {
                Emit(kLatchOther);
                set_ = CodeSet::B;
            } else {
                Emit(kShiftBorA);
                EmitValue(CodeSet::B, pos_++);
            }
            return;
        }
        if (set_ == CodeSet::B && target == CodeSet::A) {
            const size_t run = RunIn(CodeSet::A, pos_);
            if (run >= 4) {
                Emit(kLatchOther);
                set_ = CodeSet::A;
                return;
            }
            Emit(run == 1 ? kShiftBorA : run == 2 ? kTwoShiftA : kThreeShiftA);
            for (size_t k = 0; k < run; ++k) EmitValue(CodeSet::A, pos_++);
            return;
        }
        if (target == CodeSet::C || target == CodeSet::D || target == CodeSet::E) {
            const int shift = kShiftC + (static_cast<int>(target) - static_cast<int>(CodeSet::C));
            Emit(shift);
            if (RunIn(target, pos_) >= 4) {
                Emit(shift);  // the second shift locks the set
                set_ = target;
                return;
            }
            EmitValue(target, pos_++);
            return;
        }
        // From C, D or E back to A or B.
        Emit(target == CodeSet::A ? kLatchAfromCDE : kLatchOther);
        set_ = target;
    }

    const char* text_;
    size_t end_ = 0;
    size_t pos_ = 0;
    CodeSet set_ = CodeSet::A;
    std::vector<uint8_t> out_;
};

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A small sscanf: each reader skips blanks and reads one field or fails.
class FieldReader {
public:
    explicit FieldReader(const std::string& s) : s_(s) {}

    bool Int(int& out) {
        size_t i = SkipBlanks();
        bool negative = false;
        if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) negative = s_[i++] == '-';
        if (i >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i]))) return false;
        long long v = 0;
        for (; i < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i])); ++i)
            if (v < INT_MAX) v = v * 10 + (s_[i] - '0');
        if (v > INT_MAX) v = INT_MAX;
        out = static_cast<int>(negative ? -v : v);
        pos_ = i;
        return true;
    }

    bool Word(std::string& out) {
        size_t i = SkipBlanks();
        size_t start = i;
        while (i < s_.size() && !IsBlank(s_[i])) ++i;
        if (i == start) return false;
        out = s_.substr(start, i - start);
        pos_ = i;
        return true;
    }

private:
    size_t SkipBlanks() const {
        size_t i = pos_;
        while (i < s_.size() && IsBlank(s_[i])) ++i;
        return i;
    }
    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace

int CodeSetValue(CodeSet set, uint8_t byte) {
    return Tables().value[static_cast<int>(set)][byte];
}

void MaxiCode_PackNumeric(const char* nineDigits, std::vector<uint8_t>& out) {
    uint32_t v = 0;
    for (int i = 0; i < 9; ++i) v = v * 10 + static_cast<uint32_t>(nineDigits[i] - '0');
    out.push_back(kNumericShift);
    for (int shift = 24; shift >= 0; shift -= 6) out.push_back(static_cast<uint8_t>((v >> shift) & 63));
}

std::vector<uint8_t> MaxiCode_CompactText(const std::string& message) { return Compactor(message).Run(); }

MaxiCodeInput ParseMaxiCodeText(const char* text, size_t length) {
    MaxiCodeInput in;
    std::string s(text, length);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);

    FieldReader r(s);
    (void)(r.Int(in.symbolNumber) && r.Int(in.symbolCount) && r.Int(in.mode) &&
           r.Word(in.postalCode) && r.Int(in.countryCode) && r.Int(in.serviceClass));

    const size_t open = s.find('"');
    if (open != std::string::npos) {
        const size_t close = s.find('"', open + 1);
        in.message = s.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    return in;
}

}  // namespace octilo
