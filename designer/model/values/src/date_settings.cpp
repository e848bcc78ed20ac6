#include "tg_date_settings.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tg {
namespace {

const char* const kUnknownName = "???????????";
const char* const kNoShift = "??????????";
constexpr int kNameChars = 18;      // names are read with at most 18 characters
constexpr int kSpellingChars = 19;  // spelling names fit 20 bytes

struct NameEntry {
    std::string spelling;
    std::vector<std::string> names;
};

struct Shift {
    int number = 0, start = 0, end = 0;
    std::string code;
};

struct DateSettings {
    DateSettingsSource source;
    std::string iniPath;
    std::string programDir;
    std::string currentLanguage;
    std::vector<NameEntry> months, days;
    std::vector<Shift> shifts;  // highest number first
    int ownDays = 0, ownMonths = 0;
    int julianMode = 0, julianAddMode = 0;
    DateChangeRule rule;
};

DateSettings& S() {
    static DateSettings s;
    return s;
}

std::string ModuleDir() {
    char path[MAX_PATH] = "";
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return ".";
    char* slash = std::strrchr(path, '\\');
    if (slash) *slash = 0;
    return path;
}

int IniInt(const char* section, const char* key, int def) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, def, S().iniPath.c_str()));
}

std::string IniString(const char* section, const char* key, const char* def, int maxChars) {
    std::vector<char> buf(static_cast<size_t>(maxChars) + 1);
    GetPrivateProfileStringA(section, key, def, buf.data(), static_cast<DWORD>(buf.size()), S().iniPath.c_str());
    return buf.data();
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

int HhmmToMinutes(int hhmm) { return (hhmm / 100) * 60 + hhmm % 100; }

// Own spelling n of "ini<n>"; 0 when the name is no own spelling.
int OwnSpellingNumber(const std::string& s) {
    if (s.size() < 4 || _strnicmp(s.c_str(), "ini", 3) != 0) return 0;
    int n = 0;
    for (size_t i = 3; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        n = std::min(n * 10 + (s[i] - '0'), 100000);
    }
    return n;
}

bool LoadNameEntry(bool monthsWanted, const std::string& spelling) {
    DateSettings& st = S();
    const int count = monthsWanted ? 12 : 7;
    NameEntry e;
    e.spelling = spelling.substr(0, kSpellingChars);
    if (int n = OwnSpellingNumber(spelling)) {
        if (n > (monthsWanted ? st.ownMonths : st.ownDays)) return false;
        char key[40];
        std::snprintf(key, sizeof key, monthsWanted ? "OwnSpelledMonth%d" : "OwnSpelledDay%d", n);
        std::string alias = IniString("OwnSpelling", key, "", 80);
        std::string section = alias + (monthsWanted ? "/Months" : "/Days");
        for (int i = 1; i <= count; ++i) {
            std::snprintf(key, sizeof key, monthsWanted ? "Month%d" : "Day%d", i);
            e.names.push_back(IniString(section.c_str(), key, "", kNameChars));
        }
    } else {
        bool fromFile = false;
        if (!spelling.empty() && !EqualNoCase(spelling, st.currentLanguage)) {
            std::string file = st.programDir + "\\" + spelling + ".lng";
            static const char* const monthKeys[] = {"IDS_JANUARY", "IDS_FEBRUARY", "IDS_MARCH", "IDS_APRIL",
                                                    "IDS_MAY", "IDS_JUNE", "IDS_JULY", "IDS_AUGUST",
                                                    "IDS_SEPTEMBER", "IDS_OCTOBER", "IDS_NOVEMBER", "IDS_DECEMBER"};
            static const char* const dayKeys[] = {"IDS_MONDAY", "IDS_TUESDAY", "IDS_WEDNESDAY", "IDS_THURSDAY",
                                                  "IDS_FRIDAY", "IDS_SATURDAY", "IDS_SUNDAY"};
            const char* const* keys = monthsWanted ? monthKeys : dayKeys;
            char buf[kNameChars + 2];
            if (GetProfileStringNoQuotes("texts", keys[0], "", buf, sizeof buf, file.c_str()) > 0) {
                fromFile = true;
                for (int i = 0; i < count; ++i) {
                    GetProfileStringNoQuotes("texts", keys[i], "", buf, sizeof buf, file.c_str());
                    e.names.push_back(buf);
                }
            }
        }
        if (!fromFile) {
            if (!st.source.texts) return false;
            for (int i = 0; i < count; ++i)
                e.names.push_back(st.source.texts->Text((monthsWanted ? 2120 : 2140) + i).substr(0, kNameChars));
        }
    }
    (monthsWanted ? st.months : st.days).push_back(std::move(e));
    return true;
}

const NameEntry* FindNameEntry(bool months, const std::string& spelling) {
    const auto& list = months ? S().months : S().days;
    std::string key = spelling.substr(0, kSpellingChars);
    for (const auto& e : list)
        if (EqualNoCase(e.spelling, key)) return &e;
    return nullptr;
}

std::string NameFor(bool months, int index, const std::string& spelling) {
    const NameEntry* e = FindNameEntry(months, spelling);
    if (!e && LoadNameEntry(months, spelling)) e = FindNameEntry(months, spelling);
    if (!e || index < 0 || index >= static_cast<int>(e->names.size())) return kUnknownName;
    return e->names[static_cast<size_t>(index)];
}

template <class Reached>
bool ForwardOrBack(DateTimeRecord& r, bool keep, Reached reached) {
    // Any reachable day lies within two months; more means the rule is impossible.
    DateTimeRecord t = r;
    for (int i = 0; i < 70; ++i) {
        if (reached(t)) {
            r = t;
            return true;
        }
        AddDays(t, keep ? -1 : 1);
    }
    return false;
}

}  // namespace

void SetDateSettingsSource(DateSettingsSource source) {
    DateSettings& st = S();
    st.source = std::move(source);
    st.programDir = st.source.programDir.empty() ? ModuleDir() : st.source.programDir;
    st.iniPath = st.source.iniPath.empty() ? st.programDir + "\\label.ini" : st.source.iniPath;
}

const DateSettingsSource& GetDateSettingsSource() { return S().source; }

const std::string& DateSettingsIniPath() {
    if (S().iniPath.empty()) SetDateSettingsSource(S().source);
    return S().iniPath;
}

void ReloadShiftList() {
    DateSettings& st = S();
    st.shifts.clear();
    int count = std::clamp(IniInt("Shifts", "NumberOfShiftCodes", 0), 0, 6);
    std::vector<Shift> byNumber;
    for (int n = 1; n <= count; ++n) {
        char key[32];
        Shift s;
        s.number = n;
        std::snprintf(key, sizeof key, "ShiftName%d", n);
        s.code = IniString("Shifts", key, "", 31);
        std::snprintf(key, sizeof key, "ShiftStart%d", n);
        s.start = HhmmToMinutes(IniInt("Shifts", key, 0));
        byNumber.push_back(s);
    }
    for (size_t i = 0; i < byNumber.size(); ++i) {
        int end = byNumber[(i + 1) % byNumber.size()].start;
        byNumber[i].end = end == 0 ? 1440 : end;
    }
    st.shifts.assign(byNumber.rbegin(), byNumber.rend());
}

void ReloadNameLists() {
    DateSettings& st = S();
    st.months.clear();
    st.days.clear();
    st.ownDays = IniInt("OwnSpelling", "NumberOfOwnSpelledDays", 0);
    st.ownMonths = IniInt("OwnSpelling", "NumberOfOwnSpelledMonths", 0);
    LoadNameEntry(true, "");
    LoadNameEntry(false, "");
}

void LoadDateSettings() {
    DateSettings& st = S();
    DateSettingsIniPath();
    std::string lang = IniString("Language", "CountryDLL", "", 260);
    st.currentLanguage = lang.substr(0, lang.find('.'));
    ReloadNameLists();
    ReloadShiftList();
    DateChangeRule& r = st.rule;
    r.active = false;
    r.changeMinutes = HhmmToMinutes(IniInt("DateChange", "ChangeAtTime", 0));
    r.keep = IniInt("DateChange", "DelayedChange", 0) > 0;
    r.mode = IniInt("DateChange", "ChangeMode", 0);
    r.monthDay = IniInt("DateChange", "ChangeDate", 1);
    if (r.monthDay == 0) r.monthDay = 1;
    r.weekday = IniInt("DateChange", "ChangeWeekday", 1);
    if (r.weekday < 1 || r.weekday > 7) r.weekday = 1;
    st.julianMode = IniInt("Julian", "JulianMode", 0);
    st.julianAddMode = IniInt("Julian", "JulianAddMode", 0);
    SetFirstDayOfWeek(IniInt("FirstDay", "MondayIsFirst", 0) > 0);
}

void FreeDateSettings() {
    S().months.clear();
    S().days.clear();
    S().shifts.clear();
}

DateChangeRule& GetDateChangeRuleState() { return S().rule; }
int GetJulianMode() { return S().julianMode; }
int GetJulianAddMode() { return S().julianAddMode; }
void SetJulianModes(int mode, int addMode) {
    S().julianMode = mode;
    S().julianAddMode = addMode;
}
const std::string& CurrentLanguageName() { return S().currentLanguage; }
const std::string& DateSettingsProgramDir() {
    DateSettingsIniPath();
    return S().programDir;
}

std::string GetMonthName(int month0, const std::string& spelling) { return NameFor(true, month0, spelling); }

std::string GetDayName(int weekdayIndex, const std::string& spelling) {
    int mondayBased = IsMondayFirst() ? weekdayIndex : (weekdayIndex + 6) % 7;
    return NameFor(false, mondayBased, spelling);
}

std::string GetShiftCode(const DateTimeRecord& r) {
    int t = r.hour * 60 + r.minute;
    for (const Shift& s : S().shifts) {
        bool holds = s.start < s.end ? (t >= s.start && t < s.end) : (t >= s.start || t < s.end);
        if (holds) return s.code;
    }
    return kNoShift;
}

char GetDayCode(int n) {
    char key[16], def[2] = {static_cast<char>('A' + n - 1), 0};
    std::snprintf(key, sizeof key, "Day%d", n);
    std::string v = IniString("Daycodes", key, def, 10);
    return v.empty() ? 0 : v[0];
}

char GetDayCodeForWeekday(int weekdayNumber) {
    if (weekdayNumber < 1 || weekdayNumber > 7) return 0;
    int n = weekdayNumber;
    if (!IsMondayFirst()) n = weekdayNumber - 1 == 0 ? 7 : weekdayNumber - 1;
    return GetDayCode(n);
}

void SetDateChangeActive(bool on) { S().rule.active = on; }
void SetDateChangeMode(int mode) { S().rule.mode = mode; }
void SetDateChangeKeep(char digit) { S().rule.keep = digit == '1'; }
void SetDateChangeWeekday(char digit) { S().rule.weekday = digit - '0'; }
void SetDateChangeMonthDay(const char* d) { S().rule.monthDay = (d[0] - '0') * 10 + (d[1] - '0'); }
void SetDateChangeTime(const char* d) {
    S().rule.changeMinutes = ((d[0] - '0') * 10 + (d[1] - '0')) * 60 + (d[2] - '0') * 10 + (d[3] - '0');
}

void ApplyDateChange(DateTimeRecord& r) {
    const DateChangeRule& rule = S().rule;
    if (!rule.active) return;
    if (r.year < 1980) return;  // the minute calendar cannot move such dates
    const int t = r.hour * 3600 + r.minute * 60 + r.second;
    const int c = rule.changeMinutes * 60;
    switch (rule.mode) {
    case 0:
        if (c == 0) break;
        if (rule.keep && t < c) AddDays(r, -1);
        if (!rule.keep && t >= c) AddDays(r, 1);
        break;
    case 1: {
        if (rule.weekday < 1 || rule.weekday > 7 || WeekdayNumberOfRecord(r) == 0) return;
        int w = rule.weekday;
        if (!IsMondayFirst()) w = w + 1 == 8 ? 1 : w + 1;
        if (WeekdayNumberOfRecord(r) != w) {
            ForwardOrBack(r, rule.keep, [w](const DateTimeRecord& x) { return WeekdayNumberOfRecord(x) == w; });
        } else if (c != 0) {
            if (!rule.keep && t >= c) AddDays(r, 7);
            if (rule.keep && t < c) AddDays(r, -7);
        }
        break;
    }
    case 2: {
        const int d = rule.monthDay;
        if (d < 1 || d > 31) return;
        if (r.day != d) {
            ForwardOrBack(r, rule.keep, [d](const DateTimeRecord& x) { return x.day == d; });
        } else if (c != 0 && ((!rule.keep && t >= c) || (rule.keep && t < c))) {
            DateTimeRecord x = r;
            AddDays(x, rule.keep ? -1 : 1);
            if (ForwardOrBack(x, rule.keep, [d](const DateTimeRecord& y) { return y.day == d; })) r = x;
        }
        break;
    }
    default:
        return;
    }
    r.dayOfWeek = WeekdayNumberOfRecord(r);
}

std::string DayNameOfRecord(DateTimeRecord& r, const std::string& spelling) {
    int week = 0, wd = 0;
    if (!WeekAndWeekday(r.year, r.month, r.day, &week, &wd)) return kUnknownName;
    r.dayOfWeek = wd + 1;
    return GetDayName(wd, spelling);
}

int GetDateChangeRule(DriverDateChange* out) {
    const DateChangeRule& r = S().rule;
    out->hour = r.changeMinutes / 60;
    out->minute = r.changeMinutes % 60;
    out->mode = r.mode;
    out->dayOrWeekday = r.mode == 1 ? r.weekday : r.mode == 2 ? r.monthDay : 0;
    return 1;
}

int GetShiftTable(DriverShiftTable* out) {
    std::memset(out, 0, sizeof *out);
    for (auto& e : out->entries) std::memset(e.code, ' ', 8);
    std::vector<Shift> ordered(S().shifts.rbegin(), S().shifts.rend());
    out->count = static_cast<std::uint32_t>(std::min<size_t>(ordered.size(), 6));
    for (size_t i = 0; i < out->count; ++i) {
        DriverShiftEntry& e = out->entries[i];
        e.startHour = static_cast<std::uint32_t>(ordered[i].start / 60);
        e.startMinute = static_cast<std::uint32_t>(ordered[i].start % 60);
        std::memset(e.code, 0, sizeof e.code);
        std::memcpy(e.code, ordered[i].code.c_str(), std::min<size_t>(ordered[i].code.size(), sizeof e.code - 1));
    }
    return 1;
}

int GetDayOrMonthNames(DriverDayNames* rec) {
    std::string spelling(rec->spelling, strnlen(rec->spelling, sizeof rec->spelling));
    std::memset(rec->names, 0, sizeof rec->names);
    int count = rec->selector == 1 ? 12 : 7;
    for (int i = 0; i < count; ++i) {
        std::string n = rec->selector == 1 ? GetMonthName(i, spelling) : GetDayName(i, spelling);
        std::memcpy(rec->names[i], n.c_str(), std::min<size_t>(n.size(), 19));
    }
    return 1;
}

int GetDayCodes(DriverDayCodes* out) {
    for (int i = 0; i < 7; ++i) out->codes[i] = GetDayCode(i + 1);
    out->codes[7] = 0;
    return 1;
}

int GetProfileStringNoQuotes(const char* section, const char* key, const char* def, char* out, int size,
                             const char* file) {
    if (!out || size <= 0) return 0;
    GetPrivateProfileStringA(section, key, def, out, static_cast<DWORD>(size), file);
    char* w = out;
    for (const char* r = out; *r; ++r)
        if (*r != '"') *w++ = *r;
    *w = 0;
    return static_cast<int>(w - out);
}

}  // namespace tg
