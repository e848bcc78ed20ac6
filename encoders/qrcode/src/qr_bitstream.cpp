#include "qr_bitstream.h"

namespace squarel {
namespace {

// ISO/IEC 18004 7.4.9: pad codewords, alternately.
constexpr uint8_t kPadCodewords[2] = {0xEC, 0x11};
// Model 1 streams open with four 0 bits.
constexpr int kModel1PrefixBits = 4;
constexpr int kCodewordBits = 8;
// ISO/IEC 18004 Table 2: terminator lengths (Model 2; Micro QR M1 to M4).
constexpr int kTerminatorBits = 4;
constexpr int kMicroTerminatorBits[4] = {3, 5, 7, 9};

// ISO/IEC 18004 Table 5: the value of an alphanumeric character.
int AlphanumericValue(unsigned char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    static const char kSymbols[] = " $%*+-./:";
    for (int i = 0; kSymbols[i]; ++i)
        if (kSymbols[i] == static_cast<char>(c)) return 36 + i;
    return 0;  // not in the set: the content is meaningless, the stream stays sound
}

int DigitValue(unsigned char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

// ISO/IEC 18004 7.4.6: a Shift JIS pair as a 13-bit value.
unsigned KanjiValue(unsigned char lead, unsigned char trail) {
    const int first = lead < 0xA0 ? lead - 0x81 : lead - 0xC1;
    const int value = first * 0xC0 + (trail - 0x40);
    return static_cast<unsigned>(value) & 0x1FFF;
}

void AppendSegment(BitBuffer& bits, Model model, int version, const std::string& text, const Segment& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + s.start;
    const int n = s.length;
    bits.Append(ModeIndicator(model, s.mode), ModeIndicatorBits(model, version));
    const int countBits = CountIndicatorBits(model, version, s.mode);
    switch (s.mode) {
        case Mode::Numeric:
            bits.Append(static_cast<unsigned>(n), countBits);
            for (int i = 0; i < n; i += 3) {
                const int digits = n - i < 3 ? n - i : 3;
                unsigned value = 0;
                for (int j = 0; j < digits; ++j) value = value * 10 + DigitValue(p[i + j]);
                bits.Append(value, digits == 3 ? 10 : digits == 2 ? 7 : 4);
            }
            break;
        case Mode::Alphanumeric:
            bits.Append(static_cast<unsigned>(n), countBits);
            for (int i = 0; i + 1 < n; i += 2)
                bits.Append(static_cast<unsigned>(AlphanumericValue(p[i]) * 45 + AlphanumericValue(p[i + 1])), 11);
            if (n % 2) bits.Append(static_cast<unsigned>(AlphanumericValue(p[n - 1])), 6);
            break;
        case Mode::Byte:
            bits.Append(static_cast<unsigned>(n), countBits);
            for (int i = 0; i < n; ++i) bits.Append(p[i], 8);
            break;
        case Mode::Kanji: {
            const int chars = (n + 1) / 2;
            bits.Append(static_cast<unsigned>(chars), countBits);
            for (int i = 0; i < chars; ++i) {
                const unsigned char trail = 2 * i + 1 < n ? p[2 * i + 1] : 0x40;
                bits.Append(KanjiValue(p[2 * i], trail), 13);
            }
            break;
        }
    }
}

int StreamBits(Model model, int version, const std::vector<Segment>& segments) {
    int bits = model == Model::Model1 ? kModel1PrefixBits : 0;
    for (const Segment& s : segments) bits += SegmentBits(model, version, s.mode, s.length);
    return bits;
}

}  // namespace

void BitBuffer::Append(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) AppendBit((value >> i) & 1);
}

std::vector<uint8_t> BitBuffer::Bytes() const {
    std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i)
        if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
}

int SegmentBits(Model model, int versionIndex, Mode mode, int length) {
    int bits = ModeIndicatorBits(model, versionIndex) + CountIndicatorBits(model, versionIndex, mode);
    switch (mode) {
        case Mode::Numeric: {
            static const int kRemainder[3] = {0, 4, 7};
            return bits + (length / 3) * 10 + kRemainder[length % 3];
        }
        case Mode::Alphanumeric: return bits + (length / 2) * 11 + (length % 2) * 6;
        case Mode::Byte: return bits + 8 * length;
        default: return bits + ((length + 1) / 2) * 13;
    }
}

int ChooseVersion(Model model, const std::vector<Segment>& segments, int level) {
    const int count = VersionCount(model);
    for (int cls = 0; cls < 3; ++cls) {
        const int first = FirstVersionOfClass(cls);
        if (first >= count) break;
        const int last = LastVersionOfClass(cls) < count ? LastVersionOfClass(cls) : count - 1;
        const int codewords = (StreamBits(model, first, segments) + 7) / 8;
        for (int v = first; v <= last; ++v)
            if (Capacity(model, v).data[level] >= codewords) return v;
    }
    return -1;
}

int ChooseMicroVersion(const std::vector<Segment>& segments, int level) {
    for (int v = 0; v < 4; ++v) {
        const int capacity = MicroDataBits(v, level);
        if (capacity == 0) continue;
        bool allowed = true;
        for (const Segment& s : segments) allowed = allowed && MicroVersionAllows(v, s.mode);
        if (allowed && StreamBits(Model::Micro, v, segments) <= capacity) return v;
    }
    return -1;
}

int ChooseAnyVersion(Model model, const std::vector<Segment>& segments, int level) {
    return model == Model::Micro ? ChooseMicroVersion(segments, level) : ChooseVersion(model, segments, level);
}

std::vector<uint8_t> DataCodewords(Model model, int versionIndex, int level, const Segmentation& seg) {
    const VersionCapacity& cap = Capacity(model, versionIndex);
    const int dataCodewords = cap.data[level];
    const int capacityBits = model == Model::Micro ? MicroDataBits(versionIndex, level) : dataCodewords * 8;
    BitBuffer bits;
    bits.Reserve(capacityBits + kCodewordBits);  // the chosen version holds the segments
    if (model == Model::Model1) bits.Append(0, kModel1PrefixBits);
    for (const Segment& s : seg.segments) AppendSegment(bits, model, versionIndex, seg.text, s);
    // Terminator, cut where the symbol is full; then up to a codeword edge.
    const int terminator = model == Model::Micro ? kMicroTerminatorBits[versionIndex] : kTerminatorBits;
    const int room = capacityBits - bits.Size();
    bits.Append(0, room < terminator ? (room > 0 ? room : 0) : terminator);
    while (bits.Size() % 8 && bits.Size() < capacityBits) bits.AppendBit(false);
    if (bits.Size() > capacityBits) bits.Truncate(capacityBits);
    std::vector<uint8_t> bytes = bits.Bytes();
    // A 4-bit last codeword (M1, M3) takes the pad value 0000.
    const bool shortLast = capacityBits % 8 != 0;
    const int fullBytes = shortLast ? dataCodewords - 1 : dataCodewords;
    for (int i = static_cast<int>(bytes.size()), k = 0; i < fullBytes; ++i, ++k)
        bytes.push_back(kPadCodewords[k % 2]);
    bytes.resize(dataCodewords, 0);
    return bytes;
}

}  // namespace squarel
