// The 2 of 5 family: Interleaved (and ITF-14), Industrial and Matrix.
// Each digit is five elements, two of them wide.
#include "strikod_core.h"

namespace strikod {
namespace {

const unsigned kDigits[10] = {0x06, 0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Start of Interleaved and Industrial: bar, space, bar, space, all narrow.
void AddStart(Symbol& s) { AddWideNarrow(s, 0x0, 4, true); }
// Their stop: wide bar, narrow space, narrow bar.
void AddStop(Symbol& s) { AddWideNarrow(s, 0x4, 3, true); }

// Matrix start and stop: a bar one and a half wide elements, then four
// narrow elements from a space.
void AddMatrixGuard(Symbol& s) {
    s.elements.push_back({true, Width::WideAndHalf, 1, 0});
    AddWideNarrow(s, 0x0, 4, false);
}

}  // namespace

Symbol BuildInterleaved(const std::string& data) {
    Symbol s;
    std::string t = data.size() % 2 ? "0" + data : data;
    const int n = static_cast<int>(t.size());
    s.wideTerm = 2 * n + 1;
    s.narrowTerm = 3 * n + 6;
    s.text = data;
    AddStart(s);
    for (size_t i = 0; i < t.size(); i += 2) {
        if (!IsDigit(t[i]) || !IsDigit(t[i + 1])) {
            s.broken = true;
            return s;
        }
        const unsigned a = kDigits[t[i] - '0'], b = kDigits[t[i + 1] - '0'];
        for (int k = 4; k >= 0; --k) {
            s.elements.push_back({true, ((a >> k) & 1) ? Width::Wide : Width::Narrow, 1, 0});
            s.elements.push_back({false, ((b >> k) & 1) ? Width::Wide : Width::Narrow, 1, 0});
        }
    }
    AddStop(s);
    return s;
}

Symbol BuildIndustrial(const std::string& data) {
    Symbol s;
    const int n = static_cast<int>(data.size());
    s.wideTerm = 2 * n + 1;
    s.narrowTerm = 8 * n + 6;
    s.text = data;
    AddStart(s);
    for (char c : data) {
        if (!IsDigit(c)) {
            s.broken = true;
            return s;
        }
        const unsigned p = kDigits[c - '0'];
        for (int k = 4; k >= 0; --k) {
            s.elements.push_back({true, ((p >> k) & 1) ? Width::Wide : Width::Narrow, 1, 0});
            AddNarrow(s, false);
        }
    }
    AddStop(s);
    return s;
}

Symbol BuildMatrix(const std::string& data) {
    Symbol s;
    const int n = static_cast<int>(data.size());
    s.wideTerm = 2 * n + 3;
    s.narrowTerm = 4 * n + 9;
    s.text = data;
    AddMatrixGuard(s);
    AddNarrow(s, false);
    for (char c : data) {
        if (!IsDigit(c)) {
            s.broken = true;
            return s;
        }
        AddWideNarrow(s, kDigits[c - '0'], 5, true);
        AddNarrow(s, false);
    }
    AddMatrixGuard(s);
    return s;
}

}  // namespace strikod
