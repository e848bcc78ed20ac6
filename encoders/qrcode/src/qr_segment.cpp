#include "qr_segment.h"

#include "qr_bitstream.h"

namespace squarel {
namespace {

constexpr int N = static_cast<int>(Mode::Numeric);
constexpr int A = static_cast<int>(Mode::Alphanumeric);
constexpr int B = static_cast<int>(Mode::Byte);
constexpr int K = static_cast<int>(Mode::Kanji);

// Shift JIS double-byte ranges that ISO/IEC 18004 Kanji mode can carry
// (8140-9FFC and E040-EBBF, second byte 40-FC without 7F).
bool IsKanjiPair(unsigned char lead, unsigned char trail) {
    if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return false;
    if (lead >= 0x81 && lead <= 0x9F) return true;
    return lead >= 0xE0 && (lead < 0xEB || (lead == 0xEB && trail <= 0xBF));
}

// Whether the characters of mode x can be written in mode y.
bool Contained(int x, int y) {
    return (x == N && (y == A || y == B)) || (x == A && y == B) || (x == K && y == B);
}
bool Related(int x, int y) { return Contained(x, y) || Contained(y, x); }

// Length a run of mode x needs to stand next to a run of mode y.
int RunThreshold(int x, int y) {
    static const int kT[4][4] = {{0, 7, 3, 3}, {1, 0, 6, 6}, {1, 1, 0, 1}, {8, 8, 8, 0}};
    return kT[x][y];
}

// Length a run of mode x needs to stay separate between two runs of mode y.
int SandwichThreshold(int x, int y) {
    if (y == A && x == N) return 13;
    if (y == B) {
        if (x == N) return 6;
        if (x == A) return 10;
        if (x == K) return 8;
    }
    return 0;
}

struct Run {
    int mode;
    int start;
    int length;
};

class AutoSegmenter {
public:
    AutoSegmenter(const std::string& text, Model model, int version, std::vector<Segment>& out)
        : text_(text), model_(model), version_(version), out_(out) {}

    bool Run() {
        size_t pos = 0;
        while (pos < text_.size()) {
            CharClass c = ClassifyChar(text_, pos);
            int mode = static_cast<int>(c.mode);
            if (pos == 0) {
                open_ = {mode, 0, 0};
            } else if (mode != open_.mode) {
                struct Run ended = open_;
                open_ = {mode, static_cast<int>(pos), 0};
                RunEnded(ended);
            }
            open_.length += c.width;
            pos += c.width;
        }
        if (!text_.empty()) Finish(open_);
        return !overflow_;
    }

private:
    int Cost(int mode, int n) const { return SegmentBits(model_, version_, static_cast<Mode>(mode), n); }
    int ByteHeaderBits() const {
        return ModeIndicatorBits(model_, version_) + CountIndicatorBits(model_, version_, Mode::Byte);
    }

    // A segment whose mode cannot carry all its characters (a combination
    // the thresholds should never produce) is written in byte mode.
    int CheckedMode(const struct Run& r) const {
        if (r.mode == B) return B;
        size_t pos = r.start, end = r.start + r.length;
        while (pos < end) {
            CharClass c = ClassifyChar(text_, pos);
            int m = static_cast<int>(c.mode);
            if (m != r.mode && !Contained(m, r.mode)) return B;
            pos += c.width;
        }
        return pos == end ? r.mode : B;
    }

    void Emit(const struct Run& r) {
        if (out_.size() >= static_cast<size_t>(kMaxSegments)) {
            overflow_ = true;
            return;
        }
        out_.push_back({static_cast<Mode>(CheckedMode(r)), r.start, r.length});
    }
    void EmitMerged(const struct Run& p, const struct Run& q, int mode) { Emit({mode, p.start, p.length + q.length}); }
    // Two neighbouring runs as one byte segment when that is shorter.
    void EmitPair(const struct Run& p, const struct Run& q) {
        if (Cost(B, p.length + q.length) < Cost(p.mode, p.length) + Cost(q.mode, q.length)) {
            EmitMerged(p, q, B);
        } else {
            Emit(p);
            Emit(q);
        }
    }
    // The earlier run becomes part of the open run.
    void JoinOpen(const struct Run& r) {
        open_.start = r.start;
        open_.length += r.length;
    }

    void RunEnded(const struct Run& e) {
        switch (pending_.size()) {
            case 0: NonePending(e); break;
            case 1: OnePending(e); break;
            default: TwoPending(e); break;
        }
    }

    void NonePending(const struct Run& a) {
        const int b = open_.mode;
        const int t = RunThreshold(a.mode, b);
        if (a.length >= t) {
            if (Contained(a.mode, b) || t >= 2) Emit(a);
            else pending_.push_back(a);
        } else if (Contained(a.mode, b)) {
            JoinOpen(a);
        } else {
            pending_.push_back(a);
        }
    }

    void OnePending(const struct Run& e) {
        const int b = open_.mode;
        const struct Run p = pending_[0];
        if (p.length < RunThreshold(p.mode, e.mode)) {
            const int separate = Cost(p.mode, p.length) + Cost(e.mode, e.length);
            if (!Related(b, e.mode)) {
                pending_.clear();
                if (Cost(B, p.length + e.length) < separate) {
                    NonePending({B, p.start, p.length + e.length});
                } else {
                    Emit(p);
                    Emit(e);
                }
            } else if (b == B) {
                pending_.clear();
                if (Cost(B, p.length + e.length) < separate + ByteHeaderBits()) {
                    JoinOpen(e);
                    JoinOpen(p);
                } else {
                    Emit(p);
                    NonePending(e);
                }
            } else if (Contained(b, e.mode)) {
                pending_.push_back(e);
            } else {
                JoinOpen(e);
            }
            return;
        }
        if (p.mode == b) {
            pending_.clear();
            if (e.length < SandwichThreshold(e.mode, p.mode)) {
                JoinOpen(e);
                JoinOpen(p);
            } else {
                Emit(p);
                NonePending(e);
            }
        } else if (e.length >= RunThreshold(e.mode, p.mode)) {
            pending_.clear();
            Emit(p);
            NonePending(e);
        } else if (!Related(b, e.mode) || p.mode != B) {
            pending_.clear();
            NonePending({p.mode, p.start, p.length + e.length});
        } else if (Contained(e.mode, b)) {
            JoinOpen(e);
        } else {
            pending_.push_back(e);
        }
    }

    void TwoPending(const struct Run& d) {
        const int b = open_.mode;
        const struct Run p = pending_[0];
        const struct Run q = pending_[1];
        if (d.length < RunThreshold(d.mode, q.mode)) {
            pending_.pop_back();
            if (q.mode == b) {
                JoinOpen(d);
                JoinOpen(q);
            } else {
                OnePending({q.mode, q.start, q.length + d.length});
            }
            return;
        }
        pending_.clear();
        if (p.mode == B) EmitMerged(p, q, B);
        else EmitPair(p, q);
        Emit(d);
    }

    void Finish(const struct Run& r) {
        if (pending_.empty()) {
            Emit(r);
        } else if (pending_.size() == 1) {
            const struct Run p = pending_[0];
            if (p.length >= RunThreshold(p.mode, r.mode)) {
                if (Contained(p.mode, r.mode) || r.length >= RunThreshold(r.mode, p.mode)) {
                    Emit(p);
                    Emit(r);
                } else {
                    EmitMerged(p, r, p.mode);
                }
            } else if (Contained(p.mode, r.mode)) {
                EmitMerged(p, r, r.mode);
            } else if (Cost(B, p.length + r.length) < Cost(r.mode, r.length) + Cost(p.mode, p.length)) {
                EmitMerged(p, r, B);
            } else {
                Emit(p);
                Emit(r);
            }
        } else {
            const struct Run p = pending_[0];
            struct Run q = pending_[1];
            const bool joins = r.length < RunThreshold(r.mode, q.mode);
            if (joins) q.length += r.length;
            if (p.mode == B) {
                if (joins && q.length >= RunThreshold(q.mode, p.mode)) {
                    Emit(p);
                    Emit(q);
                } else {
                    EmitMerged(p, q, B);
                }
            } else {
                EmitPair(p, q);
            }
            if (!joins) Emit(r);
        }
        pending_.clear();
    }

    const std::string& text_;
    Model model_;
    int version_;
    std::vector<Segment>& out_;
    std::vector<struct Run> pending_;
    struct Run open_{0, 0, 0};
    bool overflow_ = false;
};

}  // namespace

bool IsAlphanumeric(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return true;
    switch (c) {
        case ' ': case '$': case '%': case '*': case '+': case '-': case '.': case '/': case ':':
            return true;
        default:
            return false;
    }
}

CharClass ClassifyChar(const std::string& text, size_t pos) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= '0' && c <= '9') return {Mode::Numeric, 1};
    if (pos + 1 < text.size() && IsKanjiPair(c, static_cast<unsigned char>(text[pos + 1])))
        return {Mode::Kanji, 2};
    if (IsAlphanumeric(c)) return {Mode::Alphanumeric, 1};
    return {Mode::Byte, 1};
}

bool SingleSegment(const std::string& text, Mode mode, Segmentation& out) {
    if (text.size() > static_cast<size_t>(kMaxDataBytes)) return false;
    out.text = text;
    out.segments.assign(1, {mode, 0, static_cast<int>(text.size())});
    return true;
}

bool ParseMixed(const std::string& text, Segmentation& out) {
    out.text.clear();
    out.segments.clear();
    size_t pos = 0;
    while (pos + 1 < text.size() && text[pos] == '>' && out.segments.size() < static_cast<size_t>(kMaxSegments)) {
        Mode mode;
        switch (text[pos + 1]) {
            case 'N': mode = Mode::Numeric; break;
            case 'B': mode = Mode::Byte; break;
            case 'K': mode = Mode::Kanji; break;
            default: mode = Mode::Alphanumeric; break;
        }
        pos += 2;
        const int start = static_cast<int>(out.text.size());
        // Line breaks cannot be written in numeric or alphanumeric mode.
        const bool dropBreaks = mode == Mode::Numeric || mode == Mode::Alphanumeric;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '>') {
                if (pos + 1 >= text.size() || text[pos + 1] != '>') break;
                ++pos;
            } else if (dropBreaks && (c == '\r' || c == '\n')) {
                ++pos;
                continue;
            }
            out.text += c;
            ++pos;
        }
        out.segments.push_back({mode, start, static_cast<int>(out.text.size()) - start});
        if (out.text.size() > static_cast<size_t>(kMaxDataBytes)) return false;
    }
    return true;
}

bool AutoSegment(const std::string& text, Model model, int assumedVersion, Segmentation& out) {
    out.text = text;
    out.segments.clear();
    if (text.size() > static_cast<size_t>(kMaxDataBytes)) return false;
    return AutoSegmenter(out.text, model, assumedVersion, out.segments).Run();
}

}  // namespace squarel
