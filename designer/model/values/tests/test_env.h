// Shared set-up of the value engine tests: a label.ini in a scratch folder,
// English language texts and a pinned clock.
#pragma once
#include <windows.h>

#include <string>

#include "oracle.h"
#include "tg_clock.h"
#include "tg_date_settings.h"

namespace tgvtest {

inline std::string EnglishText(int n) {
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    if (n >= 2120 && n <= 2131) return months[n - 2120];
    if (n >= 2140 && n <= 2146) return days[n - 2140];
    return "";
}

struct EnglishTexts : tg::LanguageTexts {
    std::string Text(int n) override { return EnglishText(n); }
};
inline EnglishTexts& English() {
    static EnglishTexts texts;
    return texts;
}

// A fresh folder with label.ini; the date settings read from there.
struct DateEnv {
    std::string dir, ini;
    explicit DateEnv(const std::string& name, const std::string& iniText = "") {
        dir = tgtest::TempDir(name);
        ini = dir + "\\label.ini";
        WriteText(ini, iniText);
        tg::SetDateSettingsSource({ini, dir, &English()});
        tg::LoadDateSettings();
    }
    static void WriteText(const std::string& path, const std::string& text) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
        CloseHandle(h);
    }
    ~DateEnv() {
        tg::FreeDateSettings();
        tg::SetClock(nullptr);
    }
};

}  // namespace tgvtest
