#include "tg_formula.h"

#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "tg_date_settings.h"
#include "tg_format_chars.h"
#include "tg_references.h"

namespace tg {
namespace {

struct FormulaState {
    std::vector<FormulaEntry> entries;
    size_t poolUsed = 0;
    std::string lastFile;
    std::string settingsFile;
    size_t enumPos = 0;
};

FormulaState& F() {
    static FormulaState s;
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string JoinProgramDir(const std::string& name) {
    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos ||
        name.find(':') != std::string::npos)
        return name;
    std::string dir = GetDateSettingsSource().programDir;
    if (dir.empty()) {
        dir = DateSettingsIniPath();
        size_t slash = dir.find_last_of('\\');
        dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    }
    return dir + "\\" + name;
}

bool IsPlainNumber(const std::string& text, double* value) {
    char dec = '.', grp = 0;
    ScanNumberFormat(text, &dec, &grp);
    const char* p = text.c_str();
    int ok = 0;
    double v = ParseNumber(&p, &ok, dec, grp);
    if (!ok || *p) return false;
    if (value) *value = v;
    return true;
}

// Reads the [Formula] section of one file into the table, within its limits.
void ReadFormulaFile(const std::string& file) {
    FormulaState& st = F();
    std::vector<char> keys(kFormulaPoolBytes + 2);
    DWORD n = GetPrivateProfileStringA("Formula", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), file.c_str());
    std::vector<size_t> added;
    for (const char* k = keys.data(); k < keys.data() + n && *k; k += std::strlen(k) + 1) {
        size_t len = std::strlen(k);
        if (len > kFormulaNameMax) continue;  // a name that does not fit is refused
        if (st.entries.size() >= kFormulaEntriesMax || st.poolUsed + len + 1 > kFormulaPoolBytes) break;
        FormulaEntry e;
        e.name = k;
        e.file = file;
        st.poolUsed += len + 1;
        added.push_back(st.entries.size());
        st.entries.push_back(std::move(e));
    }
    std::vector<char> text(kFormulaPoolBytes + 1);
    for (size_t i : added) {
        FormulaEntry& e = st.entries[i];
        DWORD len = GetPrivateProfileStringA("Formula", e.name.c_str(), "", text.data(),
                                             static_cast<DWORD>(text.size()), file.c_str());
        if (len == 0) continue;
        if (st.poolUsed + len + 1 > kFormulaPoolBytes) break;  // the pool is full: no more texts
        e.text.assign(text.data(), len);
        e.hasText = true;
        st.poolUsed += len + 1;
        IsPlainNumber(e.text, &e.value);
    }
}

// --- evaluation ---

struct Node {
    char op = ' ';
    int left = -1, right = -1;
    double value = 0;
};

struct Evaluation {
    int mode = 0;
    std::vector<Node> nodes;
    bool haveDecimal = false;
    char decimal = '.';
    char group = 0;
};

bool ExpandFormula(Evaluation& ev, const std::string& textIn, std::string& out, int depth) {
    if (depth < 1) return false;
    std::string text;
    for (char c : textIn)
        if (c != ' ') text += c;
    out += '(';
    bool plain = true;
    for (char c : text)
        if (c == '$' || c == '#' || IsFormulaSeparator(c)) plain = false;
    if (plain) {
        out += text;
    } else {
        for (size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (c == '$') {
                size_t e = i + 1;
                while (e < text.size() && !IsFormulaSeparator(text[e])) ++e;
                const FormulaEntry* f = FindFormula(text.substr(i + 1, e - i - 1));
                if (!f || !f->hasText || !ExpandFormula(ev, f->text, out, depth - 1)) return false;
                i = e;
            } else if (IsFormulaSeparator(c)) {
                out += c;
                ++i;
            } else {
                std::string operand;
                size_t len = 0;
                int isField = ParseOperand(text.substr(i), operand, &len);
                if (len == 0) return false;
                if (!isField) {
                    out += operand;
                } else {
                    int index = FindFieldInExpression(operand);
                    if (index < 0) return false;
                    std::string value = GetFieldValue(ev.mode, 128, index, nullptr, nullptr);
                    if (!ExpandFormula(ev, value, out, depth - 1)) return false;
                }
                i += len;
            }
            if (out.size() > kFormulaExpansionMax) return false;
        }
    }
    out += ')';
    return out.size() <= kFormulaExpansionMax;
}

// Index of the ')' that closes the '(' at pos, or npos.
size_t MatchingParen(const std::string& t, size_t pos) {
    int depth = 0;
    for (size_t i = pos; i < t.size(); ++i) {
        if (t[i] == '(') ++depth;
        else if (t[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
}

int ParseFormula(Evaluation& ev, std::string text) {
    if (text.empty() || ev.nodes.size() >= static_cast<size_t>(kFormulaNodesMax)) return -1;
    const int self = static_cast<int>(ev.nodes.size());
    ev.nodes.emplace_back();
    while (text.size() >= 2 && text[0] == '(' && MatchingParen(text, 0) == text.size() - 1)
        text = text.substr(1, text.size() - 2);
    if (text.empty()) return -1;
    size_t split = std::string::npos, mulSplit = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (depth == 0 && (c == '+' || c == '-')) split = i;
        else if (depth == 0 && (c == '*' || c == '/')) mulSplit = i;
    }
    if (split == std::string::npos) split = mulSplit;
    if (split != std::string::npos) {
        int left = ParseFormula(ev, text.substr(0, split));
        if (left < 0) return -1;
        int right = ParseFormula(ev, text.substr(split + 1));
        if (right < 0) return -1;
        ev.nodes[static_cast<size_t>(self)].op = text[split];
        ev.nodes[static_cast<size_t>(self)].left = left;
        ev.nodes[static_cast<size_t>(self)].right = right;
        return self;
    }
    for (char c : text)
        if (IsFormulaSeparator(c)) return -1;
    char dec = '.', grp = 0;
    ScanNumberFormat(text, &dec, &grp);
    const char* p = text.c_str();
    int ok = 0;
    double v = ParseNumber(&p, &ok, dec, grp);
    if (!ok || *p) return -1;
    if (!ev.haveDecimal) {
        ev.haveDecimal = true;
        ev.decimal = dec;
    }
    if (!ev.group && grp) ev.group = grp;
    ev.nodes[static_cast<size_t>(self)].value = v;
    return self;
}

bool Compute(const Evaluation& ev, int index, double* out) {
    const Node& n = ev.nodes[static_cast<size_t>(index)];
    if (n.op == ' ') {
        *out = n.value;
        return true;
    }
    double a = 0, b = 0;
    if (!Compute(ev, n.left, &a) || !Compute(ev, n.right, &b)) return false;
    switch (n.op) {
    case '+': *out = a + b; return true;
    case '-': *out = a - b; return true;
    case '*': *out = a * b; return true;
    case '/':
        if (std::fabs(b) < DBL_EPSILON) return false;
        *out = a / b;
        return true;
    default: return false;
    }
}

}  // namespace

bool IsFormulaSeparator(char c) { return c && std::strchr(" ()*+-/[]", c) != nullptr; }

int FormulaFilesLoad(const std::string& settingsFile) {
    FormulaState& st = F();
    st.entries.clear();
    st.poolUsed = 0;
    st.enumPos = 0;
    st.settingsFile = settingsFile;
    st.lastFile.clear();
    ReadFormulaFile(settingsFile);
    for (int n = 1;; ++n) {
        char key[16], path[101] = "";
        wsprintfA(key, "file%d", n);
        GetPrivateProfileStringA("FormulaFiles", key, "", path, sizeof path, settingsFile.c_str());
        if (!path[0]) break;
        st.lastFile = JoinProgramDir(path);
        ReadFormulaFile(st.lastFile);
    }
    st.entries.shrink_to_fit();
    return 1;
}

void FormulaFilesFree() {
    F().entries.clear();
    F().entries.shrink_to_fit();
    F().poolUsed = 0;
}

int FormulaEnumNames(int restart, std::string& out) {
    FormulaState& st = F();
    if (restart) st.enumPos = 0;
    if (st.enumPos >= st.entries.size()) return 0;
    out = st.entries[st.enumPos++].name;
    return 1;
}

const std::vector<FormulaEntry>& FormulaTableEntries() { return F().entries; }
const std::string& LastFormulaFile() { return F().lastFile; }
const std::string& FormulaSettingsFile() { return F().settingsFile; }

const FormulaEntry* FindFormula(const std::string& name) {
    for (const FormulaEntry& e : F().entries)
        if (_stricmp(e.name.c_str(), name.c_str()) == 0) return &e;
    return nullptr;
}

bool LooksLikeFormula(const std::string& text) {
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') return true;
    return text.find_first_of("-*/#$()") != std::string::npos;
}

int FormulaIsValid(int mode, const std::string& text) {
    if (!LooksLikeFormula(text)) return 0;
    double v = 0;
    char d = 0, g = 0;
    return FormulaEvaluate(mode, text, &v, &d, &g);
}

int FormulaEvaluate(int mode, const std::string& text, double* value, char* decimalChar, char* groupChar) {
    if (text.size() > kFormulaTextMax) return 0;
    Evaluation ev;
    ev.mode = mode;
    std::string expansion;
    if (!ExpandFormula(ev, text, expansion, kFormulaDepth) || expansion.empty()) return 0;
    ev.nodes.reserve(kFormulaNodesMax);
    int root = ParseFormula(ev, expansion);
    double v = 0;
    if (root < 0 || !Compute(ev, root, &v)) return 0;
    if (value) *value = v;
    if (decimalChar) *decimalChar = ev.decimal;
    if (groupChar) *groupChar = ev.group;
    return 1;
}

int FormulaUsesField(const std::string& text, const std::string& fieldName) {
    std::string name = fieldName;
    CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
    for (size_t i = 0; i < text.size();) {
        std::string operand;
        size_t len = 0;
        int isRef = ParseOperand(text.substr(i), operand, &len);
        if (len == 0) break;
        if (isRef) {
            CharUpperBuffA(operand.data(), static_cast<DWORD>(operand.size()));
            if (!operand.empty() && operand == name) return 1;
        }
        i += len;
    }
    return 0;
}

int ParseOperand(const std::string& text, std::string& out, size_t* length) {
    out.clear();
    size_t i = 0;
    bool hash = false;
    if (i < text.size() && text[i] == '#') {
        hash = true;
        ++i;
    } else if (i < text.size() && IsFormulaSeparator(text[i])) {
        ++i;
    }
    size_t e = i;
    while (e < text.size() && !IsFormulaSeparator(text[e])) ++e;
    out = text.substr(i, e - i);
    *length = e;
    if (hash) return 1;
    if (out.empty()) return 0;
    return IsPlainNumber(out, nullptr) ? 0 : 1;
}

int ScanNumberFormat(const std::string& text, char* decimalChar, char* groupChar) {
    *decimalChar = '.';
    *groupChar = 0;
    size_t b = 0;
    while (b < text.size() && text[b] == ' ') ++b;
    const NumberSeparators seps = GetNumberSeparators();
    const char winDec = seps.decimal, winThou = seps.thousands;
    bool found = false;
    int digits = 0, decimals = 0;
    for (size_t i = text.size(); i > b; --i) {
        const char c = text[i - 1];
        if (IsDigit(c)) {
            ++digits;
            continue;
        }
        if (!found && (c == '.' || c == ',' || c == winDec)) {
            found = true;
            *decimalChar = c;
            decimals = digits;
            continue;
        }
        if (found && c == *decimalChar) {
            *groupChar = 0;
            return decimals;
        }
        if (c == ' ' || c == '.' || c == ',' || c == winThou) *groupChar = c;
        break;
    }
    return found ? decimals : 0;
}

double ParseNumber(const char** text, int* ok, char decimalChar, char groupChar) {
    const char* p = *text;
    double v = 0, scale = 0.1;
    bool fraction = false;
    *ok = 0;
    for (; *p; ++p) {
        const char c = *p;
        if (groupChar && c == groupChar && !fraction) continue;
        if (IsFormulaSeparator(c)) break;
        if (c == decimalChar) {
            if (fraction) {
                *text = p;
                return v;
            }
            fraction = true;
            continue;
        }
        if (!IsDigit(c)) {
            *text = p;
            return v;
        }
        if (!fraction) {
            v = v * 10 + (c - '0');
        } else {
            v += (c - '0') * scale;
            scale *= 0.1;
        }
    }
    *text = p;
    *ok = 1;
    return v;
}

void InsertThousandsSpaces(std::string& text, char decimalChar, int on) {
    if (!on) return;
    size_t p = text.find(decimalChar);
    if (p == std::string::npos) p = text.size();
    // Only the digits before the decimal character are grouped; a sign stays
    // next to its number.
    size_t s = p;
    while (s > 0 && IsDigit(text[s - 1])) --s;
    std::string digits = text.substr(s, p - s), grouped;
    for (size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ' ';
        grouped += digits[k];
    }
    text = text.substr(0, s) + grouped + text.substr(p);
}

}  // namespace tg
