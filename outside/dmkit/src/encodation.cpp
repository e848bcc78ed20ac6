// ECC 200 data encodation (ISO/IEC 16022): ASCII, C40, Text, X12, EDIFACT
// and Base 256, with the look-ahead test choosing the scheme, and the
// end-of-data rules that depend on the room left in the symbol.
#include <algorithm>
#include <array>
#include <cstddef>

#include "dmkit_ecc200.h"

namespace dmkit {
namespace {

// Codewords of the ASCII scheme and the latches.
constexpr uint8_t kPad = 129;
constexpr uint8_t kDigitPairBase = 130;
constexpr uint8_t kLatchC40 = 230;
constexpr uint8_t kLatchBase256 = 231;
constexpr uint8_t kFnc1Codeword = 232;
constexpr uint8_t kUpperShift = 235;
constexpr uint8_t kLatchX12 = 238;
constexpr uint8_t kLatchText = 239;
constexpr uint8_t kLatchEdifact = 240;
constexpr uint8_t kUnlatch = 254;        // C40, Text, X12 back to ASCII
constexpr int kEdifactUnlatch = 31;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsExtended(int c) { return c >= 128 && c != kFnc1; }

bool IsC40Native(int c) { return c == ' ' || IsDigit(c) || (c >= 'A' && c <= 'Z'); }
bool IsTextNative(int c) { return c == ' ' || IsDigit(c) || (c >= 'a' && c <= 'z'); }
bool IsX12(int c) { return c == '\r' || c == '*' || c == '>' || IsC40Native(c); }
bool IsEdifact(int c) { return c >= 32 && c <= 94; }

// C40 and Text values of one character: the basic set, or a shift and a value.
void C40Values(int c, bool text, std::vector<int>& out) {
    if (c == kFnc1) {
        out.insert(out.end(), {1, 27});
        return;
    }
    if (c >= 128) {  // Shift 2, Upper Shift, then the character less 128
        out.insert(out.end(), {1, 30});
        c -= 128;
    }
    const int lowerA = text ? 'A' : 'a';   // the case of Shift 3
    const int basicA = text ? 'a' : 'A';
    if (c == ' ') out.push_back(3);
    else if (IsDigit(c)) out.push_back(c - '0' + 4);
    else if (c >= basicA && c <= basicA + 25) out.push_back(c - basicA + 14);
    else if (c < 32) out.insert(out.end(), {0, c});
    else if (c <= 47) out.insert(out.end(), {1, c - 33});
    else if (c <= 64) out.insert(out.end(), {1, c - 58 + 15});
    else if (c <= 95 && !(c >= lowerA && c <= lowerA + 25)) out.insert(out.end(), {1, c - 91 + 22});
    else if (c == 96) out.insert(out.end(), {2, 0});
    else if (c >= lowerA && c <= lowerA + 25) out.insert(out.end(), {2, c - lowerA + 1});
    else out.insert(out.end(), {2, c - 123 + 27});
}

int X12Value(int c) {
    if (c == '\r') return 0;
    if (c == '*') return 1;
    if (c == '>') return 2;
    if (c == ' ') return 3;
    if (IsDigit(c)) return c - '0' + 4;
    return c - 'A' + 14;
}

void AppendAscii(const std::vector<int>& data, size_t from, size_t to, std::vector<uint8_t>& out) {
    for (size_t i = from; i < to; ++i) {
        int c = data[i];
        if (i + 1 < to && IsDigit(c) && IsDigit(data[i + 1])) {
            out.push_back(static_cast<uint8_t>(kDigitPairBase + (c - '0') * 10 + (data[i + 1] - '0')));
            ++i;
        } else if (c == kFnc1) {
            out.push_back(kFnc1Codeword);
        } else if (c >= 128) {
            out.push_back(kUpperShift);
            out.push_back(static_cast<uint8_t>(c - 127));
        } else {
            out.push_back(static_cast<uint8_t>(c + 1));
        }
    }
}

// 255-state randomising of Base 256 codewords at 1-based position pos.
uint8_t Randomise255(int value, int pos) {
    int r = ((149 * pos) % 255) + 1;
    int v = value + r;
    return static_cast<uint8_t>(v <= 255 ? v : v - 256);
}

// Look-ahead character counts, in twelfths so that 2/3, 3/4 and 1/2 stay exact.
constexpr int kUnit = 12;
int CeilUnit(int v) { return (v + kUnit - 1) / kUnit * kUnit; }

bool LessThanAll(const std::array<int, 6>& n, int idx, int extra, std::initializer_list<int> others) {
    for (int o : others)
        if (!(n[idx] + extra < n[o])) return false;
    return true;
}

class Encoder {
public:
    Encoder(const std::vector<int>& data, std::optional<Scheme> forced) : data_(data), forced_(forced) {}

    // Encodes everything up to the end of the last segment, which stays open
    // because how it closes depends on the room left in the symbol.
    void Run() {
        while (pos_ < data_.size()) {
            switch (mode_) {
                case Scheme::Ascii: StepAscii(); break;
                case Scheme::C40:
                case Scheme::Text:
                case Scheme::X12: StepTriplets(); break;
                case Scheme::Edifact: StepEdifact(); break;
                case Scheme::Base256: StepBase256(); break;
            }
        }
    }

    // The codewords for a symbol of `capacity` data codewords, padded.
    std::optional<std::vector<uint8_t>> Finish(int capacity) const {
        // Closing only adds codewords: a symbol already too small is passed over.
        if (static_cast<int>(cw_.size()) > capacity) return std::nullopt;
        std::vector<uint8_t> out = cw_;
        switch (mode_) {
            case Scheme::Ascii: break;
            case Scheme::C40:
            case Scheme::Text:
            case Scheme::X12:
                if (!CloseTriplets(out, capacity)) return std::nullopt;
                break;
            case Scheme::Edifact:
                if (!CloseEdifactAtEnd(out, capacity)) return std::nullopt;
                break;
            case Scheme::Base256: CloseBase256(out); break;
        }
        if (static_cast<int>(out.size()) > capacity) return std::nullopt;
        // A group of EDIFACT codewords needs three codewords of room, or a
        // reader takes the last one or two as ASCII.
        for (size_t start : edifactTails_)
            if (capacity - static_cast<int>(start) < 3) return std::nullopt;
        if (static_cast<int>(out.size()) < capacity) out.push_back(kPad);
        while (static_cast<int>(out.size()) < capacity) {
            int pos = static_cast<int>(out.size()) + 1;
            int v = kPad + ((149 * pos) % 253) + 1;
            out.push_back(static_cast<uint8_t>(v <= 254 ? v : v - 254));
        }
        return out;
    }

private:
    // The scheme to be in for the character at pos_.
    Scheme Next() {
        if (!forced_) return LookAhead(data_, pos_, mode_);
        int c = data_[pos_];
        bool fits = false;
        switch (*forced_) {
            case Scheme::Ascii: fits = true; break;
            case Scheme::C40:
            case Scheme::Text: fits = true; break;
            case Scheme::X12: fits = IsX12(c); break;
            case Scheme::Edifact: fits = IsEdifact(c); break;
            case Scheme::Base256: fits = c != kFnc1; break;
        }
        return fits ? *forced_ : Scheme::Ascii;
    }

    void Latch(Scheme s) {
        static const std::array<uint8_t, 6> latches = {0, kLatchC40, kLatchText, kLatchX12, kLatchEdifact,
                                                       kLatchBase256};
        mode_ = s;
        if (s != Scheme::Ascii) cw_.push_back(latches[static_cast<int>(s)]);
        justSwitched_ = true;
    }

    void StepAscii() {
        const bool pair = pos_ + 1 < data_.size() && IsDigit(data_[pos_]) && IsDigit(data_[pos_ + 1]);
        // Digit pairs stay in ASCII; a forced scheme takes digits one by one.
        const size_t len = pair && !forced_ ? 2 : 1;
        if (len == 1 && !justSwitched_) {
            Scheme s = Next();
            if (s != Scheme::Ascii) {
                Latch(s);
                return;
            }
        }
        justSwitched_ = false;
        AppendAscii(data_, pos_, pos_ + len, cw_);
        pos_ += len;
    }

    void StepTriplets() {
        const int c = data_[pos_];
        if (!justSwitched_ && valueCount_ % 3 == 0) {
            Scheme s = Next();
            if (s != mode_) {
                EmitTriplets(cw_, segmentCounts_.size());
                cw_.push_back(kUnlatch);
                ClearSegment();
                valueCount_ = 0;
                mode_ = Scheme::Ascii;
                if (s != Scheme::Ascii) Latch(s);
                else justSwitched_ = true;
                return;
            }
        }
        if (mode_ == Scheme::X12 && !IsX12(c)) {
            // Close on whole triplets; what is left over goes again in ASCII.
            size_t whole = segmentCounts_.size() / 3 * 3;
            EmitTriplets(cw_, whole);
            cw_.push_back(kUnlatch);
            pos_ -= segmentCounts_.size() - whole;
            ClearSegment();
            valueCount_ = 0;
            mode_ = Scheme::Ascii;
            justSwitched_ = true;
            return;
        }
        justSwitched_ = false;
        const size_t before = segmentValues_.size();
        if (mode_ == Scheme::X12) segmentValues_.push_back(X12Value(c));
        else C40Values(c, mode_ == Scheme::Text, segmentValues_);
        const size_t added = segmentValues_.size() - before;
        valueCount_ += added;
        segmentCounts_.push_back(static_cast<uint8_t>(added));
        ++pos_;
    }

    void ClearSegment() {
        segmentValues_.clear();
        segmentCounts_.clear();
    }

    // How many values the first `chars` characters of the segment have.
    size_t SegmentValues(size_t chars) const {
        size_t n = 0;
        for (size_t i = 0; i < chars; ++i) n += segmentCounts_[i];
        return n;
    }

    // The values of the first `chars` characters of the segment as triplets;
    // a last pair is completed with a Shift 1 (value 0) as pad.
    void EmitTriplets(std::vector<uint8_t>& out, size_t chars) const {
        std::vector<int> v(segmentValues_.begin(), segmentValues_.begin() + static_cast<std::ptrdiff_t>(SegmentValues(chars)));
        if (v.size() % 3 == 2) v.push_back(0);
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            int value = 1600 * v[i] + 40 * v[i + 1] + v[i + 2] + 1;
            out.push_back(static_cast<uint8_t>(value / 256));
            out.push_back(static_cast<uint8_t>(value % 256));
        }
    }

    // End of data in C40, Text or X12: characters that do not close a
    // triplet go in ASCII; the unlatch is left out where a reader takes the
    // single codeword left as ASCII anyway.
    bool CloseTriplets(std::vector<uint8_t>& out, int capacity) const {
        size_t chars = segmentCounts_.size();
        auto rest = [&](size_t n) { return static_cast<int>(SegmentValues(n) % 3); };
        // X12 has no pad value; C40 and Text may pad a pair.
        while (chars > 0 && (rest(chars) == 1 || (mode_ == Scheme::X12 && rest(chars) == 2))) --chars;
        EmitTriplets(out, chars);
        std::vector<uint8_t> tail;
        size_t tailStart = pos_ - (segmentCounts_.size() - chars);
        AppendAscii(data_, tailStart, data_.size(), tail);
        int room = capacity - static_cast<int>(out.size());
        if (tail.empty()) {
            if (room >= 2) out.push_back(kUnlatch);
            return room >= 0;
        }
        if (tail.size() == 1 && room == 1) {
            out.push_back(tail[0]);
            return true;
        }
        out.push_back(kUnlatch);
        out.insert(out.end(), tail.begin(), tail.end());
        return static_cast<int>(out.size()) <= capacity;
    }

    void StepEdifact() {
        const int c = data_[pos_];
        Scheme s = Scheme::Edifact;
        if (!IsEdifact(c)) s = Scheme::Ascii;
        else if (!justSwitched_) s = Next();
        if (s != Scheme::Edifact) {
            edifactTails_.push_back(cw_.size());
            std::vector<int> v(edifact_);
            v.push_back(kEdifactUnlatch);
            PackEdifact(v, cw_);
            edifact_.clear();
            mode_ = Scheme::Ascii;
            if (s != Scheme::Ascii) Latch(s);
            else justSwitched_ = true;
            return;
        }
        justSwitched_ = false;
        edifact_.push_back(c & 0x3F);
        edifactChars_.push_back(pos_);
        if (edifact_.size() == 4) {
            PackEdifact(edifact_, cw_);
            edifact_.clear();
            edifactChars_.clear();
        }
        ++pos_;
    }

    static void PackEdifact(const std::vector<int>& values, std::vector<uint8_t>& out) {
        uint32_t bits = 0;
        int n = 0;
        for (int v : values) {
            bits = (bits << 6) | static_cast<uint32_t>(v);
            n += 6;
        }
        while (n % 8) {
            bits <<= 1;
            ++n;
        }
        for (int shift = n - 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
    }

    // End of data in EDIFACT: with at most two codewords of room, the last
    // characters go in ASCII without an unlatch (a reader takes them so);
    // otherwise the unlatch closes the last group.
    bool CloseEdifactAtEnd(std::vector<uint8_t>& out, int capacity) const {
        int room = capacity - static_cast<int>(out.size());
        std::vector<uint8_t> ascii;
        if (!edifactChars_.empty()) AppendAscii(data_, edifactChars_.front(), data_.size(), ascii);
        if (room <= 2 && static_cast<int>(ascii.size()) <= room) {
            out.insert(out.end(), ascii.begin(), ascii.end());
            return true;
        }
        if (room < 3) return false;
        std::vector<int> v(edifact_);
        v.push_back(kEdifactUnlatch);
        PackEdifact(v, out);
        return true;
    }

    void StepBase256() {
        if (!justSwitched_) {
            Scheme s = data_[pos_] == kFnc1 ? Scheme::Ascii : Next();
            if (s != Scheme::Base256) {
                CloseBase256(cw_);
                bytes_.clear();
                mode_ = Scheme::Ascii;
                if (s != Scheme::Ascii) Latch(s);
                else justSwitched_ = true;
                return;
            }
        }
        if (data_[pos_] == kFnc1) {  // a forced Base 256 segment right before FNC1
            CloseBase256(cw_);
            bytes_.clear();
            mode_ = Scheme::Ascii;
            justSwitched_ = true;
            return;
        }
        justSwitched_ = false;
        bytes_.push_back(static_cast<uint8_t>(data_[pos_]));
        ++pos_;
    }

    // Length field (one byte up to 249, else two) and the bytes, randomised
    // by their position in the symbol.
    void CloseBase256(std::vector<uint8_t>& out) const {
        std::vector<int> field;
        int n = static_cast<int>(bytes_.size());
        if (n <= 249) field.push_back(n);
        else {
            field.push_back(n / 250 + 249);
            field.push_back(n % 250);
        }
        field.insert(field.end(), bytes_.begin(), bytes_.end());
        for (int v : field) out.push_back(Randomise255(v, static_cast<int>(out.size()) + 1));
    }

    const std::vector<int>& data_;
    std::optional<Scheme> forced_;
    size_t pos_ = 0;
    Scheme mode_ = Scheme::Ascii;
    bool justSwitched_ = false;
    std::vector<uint8_t> cw_;
    std::vector<int> segmentValues_;         // C40, Text, X12: the open segment's values
    std::vector<uint8_t> segmentCounts_;     // and how many of them each character has
    size_t valueCount_ = 0;
    std::vector<int> edifact_;               // EDIFACT values not yet packed
    std::vector<size_t> edifactChars_;       // their positions in the data
    std::vector<size_t> edifactTails_;       // where unlatched EDIFACT groups start
    std::vector<uint8_t> bytes_;             // open Base 256 segment
};

}  // namespace

Scheme LookAhead(const std::vector<int>& data, size_t pos, Scheme current) {
    enum { A, C, T, X, E, B };
    std::array<int, 6> n;
    if (current == Scheme::Ascii) n = {0, kUnit, kUnit, kUnit, kUnit, kUnit + 3};
    else {
        n = {kUnit, 2 * kUnit, 2 * kUnit, 2 * kUnit, 2 * kUnit, 2 * kUnit + 3};
        n[static_cast<int>(current)] = 0;
    }
    for (size_t k = pos;; ++k) {
        if (k == data.size()) {
            for (int& v : n) v = CeilUnit(v);
            if (n[A] <= *std::min_element(n.begin() + 1, n.end())) return Scheme::Ascii;
            if (LessThanAll(n, B, 0, {A, C, T, X, E})) return Scheme::Base256;
            if (LessThanAll(n, E, 0, {A, C, T, X, B})) return Scheme::Edifact;
            if (LessThanAll(n, T, 0, {A, C, X, E, B})) return Scheme::Text;
            if (LessThanAll(n, X, 0, {A, C, T, E, B})) return Scheme::X12;
            return Scheme::C40;
        }
        const int c = data[k];
        if (IsDigit(c)) n[A] += kUnit / 2;
        else if (IsExtended(c)) n[A] = CeilUnit(n[A]) + 2 * kUnit;
        else n[A] = CeilUnit(n[A]) + kUnit;
        n[C] += IsC40Native(c) ? 8 : IsExtended(c) ? 32 : 16;
        n[T] += IsTextNative(c) ? 8 : IsExtended(c) ? 32 : 16;
        n[X] += IsX12(c) ? 8 : IsExtended(c) ? 52 : 40;
        n[E] += IsEdifact(c) ? 9 : IsExtended(c) ? 51 : 39;
        n[B] += c == kFnc1 ? 4 * kUnit : kUnit;
        if (k - pos + 1 < 4) continue;
        if (LessThanAll(n, A, kUnit - 1, {C, T, X, E, B})) return Scheme::Ascii;  // A + 1 <= others
        if (n[B] + kUnit <= n[A] || LessThanAll(n, B, kUnit, {C, T, X, E})) return Scheme::Base256;
        if (LessThanAll(n, E, kUnit, {A, C, T, X, B})) return Scheme::Edifact;
        if (LessThanAll(n, T, kUnit, {A, C, X, E, B})) return Scheme::Text;
        if (LessThanAll(n, X, kUnit, {A, C, T, E, B})) return Scheme::X12;
        if (LessThanAll(n, C, kUnit, {A, T, E, B})) {
            if (n[C] < n[X]) return Scheme::C40;
            if (n[C] == n[X]) {
                // X12 wins when one of its terminators comes before a character it lacks.
                for (size_t j = k + 1; j < data.size() && IsX12(data[j]); ++j)
                    if (data[j] == '\r' || data[j] == '*' || data[j] == '>') return Scheme::X12;
                return Scheme::C40;
            }
        }
    }
}

std::optional<std::vector<uint8_t>> EncodeData(const std::vector<int>& data, const SymbolSize& size,
                                               std::optional<Scheme> forced) {
    Encoder e(data, forced);
    e.Run();
    return e.Finish(size.dataCodewords);
}

std::optional<EncodedData> EncodeFirstFit(const std::vector<int>& data,
                                          const std::vector<const SymbolSize*>& candidates,
                                          std::optional<Scheme> forced) {
    Encoder e(data, forced);
    e.Run();
    for (const SymbolSize* size : candidates)
        if (auto cw = e.Finish(size->dataCodewords)) return EncodedData{size, std::move(*cw)};
    return std::nullopt;
}

}  // namespace dmkit
