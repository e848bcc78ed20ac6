#include "tg_counters.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tg_date_settings.h"
#include "tg_format_chars.h"

namespace tg {
namespace {

constexpr size_t kCounterValueMax = 77;
constexpr int kCounterFileChars = 155;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAlnum(char c) { return IsDigit(c) || IsUpper(c) || (c >= 'a' && c <= 'z'); }

// [first, end) of the first run of digit format characters in the mask.
bool FirstDigitRun(const std::string& mask, size_t* first, size_t* end) {
    const char d = GetFormatChars().digit;
    size_t s = mask.find(d);
    if (s == std::string::npos) return false;
    size_t e = s;
    while (e < mask.size() && mask[e] == d) ++e;
    *first = s;
    *end = e;
    return true;
}

std::string ProgramDirOf(const std::string& iniPath) {
    const std::string& dir = GetDateSettingsSource().programDir;
    if (!dir.empty()) return dir;
    size_t slash = iniPath.find_last_of('\\');
    return slash == std::string::npos ? "." : iniPath.substr(0, slash);
}

std::string ReadKey(const std::string& file, const std::string& section, const char* key) {
    char buf[kCounterFileChars + 1] = "";
    GetPrivateProfileStringA(section.c_str(), key, "", buf, sizeof buf, file.c_str());
    return buf;
}

}  // namespace

std::string FillInputMask(const std::string& mask, const std::string& value) {
    if (mask.empty()) return value;
    const FormatChars fc = GetFormatChars();
    std::string out;
    size_t v = 0;
    for (char m : mask) {
        bool any = m == '*' || m == fc.acceptAll;
        bool placeholder = any || m == fc.alphaNum || m == fc.upperCase || m == fc.signedDigit || m == fc.digit;
        if (!placeholder) {
            out += m;
            continue;
        }
        if (v >= value.size()) {
            out += '0';
            continue;
        }
        const char c = value[v++];
        bool pass = any || (m == fc.alphaNum && IsAlnum(c)) || (m == fc.upperCase && IsUpper(c)) ||
                    (m == fc.signedDigit && (IsDigit(c) || c == '+' || c == '-')) || (m == fc.digit && IsDigit(c));
        out += pass ? c : '0';
    }
    return out;
}

void ZeroFillMaskStars(std::string& text, const std::string& mask) {
    for (size_t i = 0; i < mask.size() && i < text.size(); ++i)
        if (mask[i] == '*' && text[i] == ' ') text[i] = '0';
}

void ReplaceFormatChars(std::string& text, const std::string& mask) {
    size_t s = 0, e = 0;
    if (!FirstDigitRun(mask, &s, &e)) return;
    for (size_t i = s; i < e && i < text.size(); ++i) text[i] = '0';
}

std::string ExtractMaskDigits(const std::string& data, const std::string& mask) {
    size_t s = 0, e = 0;
    if (!FirstDigitRun(mask, &s, &e) || s >= data.size()) return "";
    return data.substr(s, std::min(e, data.size()) - s);
}

void InsertMaskDigits(std::string& value, const std::string& mask, const std::string& digits) {
    size_t s = 0, e = 0;
    if (!FirstDigitRun(mask, &s, &e)) return;
    for (size_t i = 0; s + i < e && i < digits.size() && s + i < value.size(); ++i) value[s + i] = digits[i];
}

std::string WithoutLeadingZeros(const std::string& value) {
    size_t p = value.find_first_not_of('0');
    return p == std::string::npos ? (value.empty() ? value : "0") : value.substr(p);
}

void NormaliseCounterParams(CounterParams& p) {
    if (p.groupSize == 0) p.groupSize = 1;
    if (p.stepSize == 0) p.stepSize = 1;
}

std::string CounterValueForLabel(const std::string& value, const std::string& mask, const CounterParams& params,
                                 int n) {
    CounterParams p = params;
    NormaliseCounterParams(p);
    // The last run of digit positions: of the mask, or of the value without one.
    const char d = GetFormatChars().digit;
    size_t e = std::string::npos, s = 0;
    if (!mask.empty()) {
        size_t last = mask.find_last_of(d);
        if (last != std::string::npos) {
            e = last + 1;
            s = last;
            while (s > 0 && mask[s - 1] == d) --s;
        }
    } else {
        size_t last = value.find_last_of("0123456789");
        if (last != std::string::npos) {
            e = last + 1;
            s = last;
            while (s > 0 && IsDigit(value[s - 1])) --s;
        }
    }
    if (e == std::string::npos || s >= value.size()) return value;
    e = std::min(e, value.size());
    const size_t width = std::min<size_t>(e - s, 18);
    long long number = 0, modulus = 1;
    for (size_t i = s; i < s + width; ++i) {
        number = number * 10 + (IsDigit(value[i]) ? value[i] - '0' : 0);
        modulus *= 10;
    }
    long long steps = p.repeatMode == kRepeatGroup ? n % p.groupSize : n / p.groupSize;
    long long delta = steps * p.stepSize * (p.direction == kDirectionDown ? -1 : 1);
    long long next = ((number + delta) % modulus + modulus) % modulus;
    std::string out = value;
    for (size_t i = s + width; i > s; --i) {
        out[i - 1] = static_cast<char>('0' + next % 10);
        next /= 10;
    }
    return out;
}

DriverCounterRecord MakeDriverCounterRecord(const CounterParams& params, bool suppressZeros) {
    CounterParams p = params;
    NormaliseCounterParams(p);
    DriverCounterRecord r{};
    r.labelsPerNumber = p.groupSize;
    r.increment = p.direction == kDirectionDown ? -p.stepSize : p.stepSize;
    r.direction = p.repeatMode == kRepeatBatch ? 1 : 0;
    r.noLeadingZeros = suppressZeros ? 1 : 0;
    return r;
}

std::string CounterFilePath() {
    const std::string& ini = DateSettingsIniPath();
    char name[MAX_PATH] = "";
    GetPrivateProfileStringA("FormulaFiles", "file1", "", name, sizeof name, ini.c_str());
    std::string n = name;
    if (n.empty()) return "";
    if (n.find_first_of("\\/:") != std::string::npos) return n;
    return ProgramDirOf(ini) + "\\" + n;
}

std::string CounterSectionName(const std::string& name, int index) {
    if (!name.empty()) return name;
    char buf[24];
    std::snprintf(buf, sizeof buf, "$$%d", index + 1);
    return buf;
}

std::string NewGlobalCounterName(const LocalDateTime& now) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "$$%02d%02d", now.minute % 100, now.second % 100);
    return buf;
}

namespace {
CounterFileReport* g_report = nullptr;
}  // namespace

void SetCounterFileReport(CounterFileReport* report) { g_report = report; }

bool StoreCountersToFile() {
    FieldTable* t = GetFieldTable();
    const std::string file = CounterFilePath();
    if (!t || t->Count() == 0 || file.empty()) return true;
    bool ok = true;
    for (int i = 0; i < t->Count(); ++i) {
        FieldView f;
        if (!t->Read(i, f) || !f.inUse || (f.kind != kKindCounterText && f.kind != kKindCounterBarcode)) continue;
        if (!(f.counter.options & kCounterGlobal)) continue;
        const std::string section = CounterSectionName(f.name, i);
        ok = WritePrivateProfileStringA(section.c_str(), "Value", f.value.c_str(), file.c_str()) && ok;
        ok = WritePrivateProfileStringA(section.c_str(), "Format", f.mask.c_str(), file.c_str()) && ok;
    }
    if (!ok) {
        if (g_report) g_report->WriteFailed(file);
        else OutputDebugStringA(("counter file not written: " + file + "\n").c_str());
    }
    return ok;
}

void LoadCountersFromFile() {
    FieldTable* t = GetFieldTable();
    const std::string file = CounterFilePath();
    if (!t || file.empty()) return;
    for (int i = 0; i < t->Count(); ++i) {
        FieldView f;
        if (!t->Read(i, f) || !f.inUse || (f.kind != kKindCounterText && f.kind != kKindCounterBarcode)) continue;
        if (!(f.counter.options & kCounterGlobal)) continue;
        const std::string section = CounterSectionName(f.name, i);
        const std::string value = ReadKey(file, section, "Value");
        const std::string format = ReadKey(file, section, "Format");
        std::string v = f.value;
        if (!format.empty()) InsertMaskDigits(v, f.mask, ExtractMaskDigits(value, format));
        else if (!value.empty()) v = value.substr(0, kCounterValueMax);
        if (v != f.value) t->WriteValue(i, v);
    }
}

bool ReadCounterFromFile(const std::string& section, std::string& value, std::string& format) {
    value.clear();
    format.clear();
    const std::string file = CounterFilePath();
    if (file.empty()) return false;
    value = ReadKey(file, section, "Value");
    format = ReadKey(file, section, "Format");
    return !value.empty() || !format.empty();
}

}  // namespace tg
