// The service menu: print position and sensor calibration sent to a port
// that the configuration assigns to this driver.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "epl_driver.h"
#include "tg_driver_util.h"

namespace vostel {
namespace {

constexpr std::size_t kPortListSize = 16384;
constexpr int kMaxPositionTenths = 30;  // 3.0 mm either way
constexpr int kDefaultDots = 80;
constexpr char kDriverExtension[] = ".D32";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char kCalibrateCommand[] = "\n\nxa\n\n";

std::string ServicePositionCommand(int tenths, int dotsPer10mm) {
    const int d = MulDiv(tenths, dotsPer10mm ? dotsPer10mm : kDefaultDots, 100);
    char buf[64];
    std::snprintf(buf, sizeof buf, "\n\np%d,0,%d,0,0\n\n", d, -d);
    return buf;
}

bool ParseServicePosition(const std::string& text, int* tenths) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && text[i] == '-') {
        negative = true;
        ++i;
        while (i < n && IsBlank(text[i])) ++i;
    }
    if (i >= n || !IsDigit(text[i])) return false;
    long whole = 0;
    for (; i < n && IsDigit(text[i]); ++i)
        if (whole < 1000) whole = whole * 10 + (text[i] - '0');
    int decimal = 0;
    if (i < n && text[i] == '.') {
        ++i;
        if (i < n && IsDigit(text[i])) decimal = text[i++] - '0';
        if (i < n && IsDigit(text[i])) return false;  // one decimal at most
    }
    while (i < n && IsBlank(text[i])) ++i;
    if (i != n) return false;
    const long value = whole * 10 + decimal;
    if (value > kMaxPositionTenths) return false;
    *tenths = static_cast<int>(negative ? -value : value);
    return true;
}

std::string FormatServicePosition(int tenths) {
    const int magnitude = tenths < 0 ? -tenths : tenths;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d.%d", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    return buf;
}

int ServiceSession::positionTenths() const { return driver_.servicePosition(); }
int ServiceSession::dotsPer10mm() const { return driver_.options().dotsPer10mm; }

bool ServiceSession::SetPosition(int tenths) {
    driver_.setServicePosition(tenths);
    return driver_.SendServiceCommand(port_, ServicePositionCommand(tenths, dotsPer10mm()));
}

bool ServiceSession::Calibrate() { return driver_.SendServiceCommand(port_, kCalibrateCommand); }

bool Driver::SendServiceCommand(const std::string& port, const std::string& bytes) {
    std::unique_ptr<Port> p = ports_.NewPort();
    if (!p || !p->Open(port, "Service", wholeLabel_)) return false;
    const bool ok = p->Write(bytes.data(), bytes.size());
    p->Close();
    return ok;
}

int Driver::ServiceCommand(HWND parent) {
    if (!parent) parent = GetActiveWindow();
    // The configuration names this driver as its file's base name, with or
    // without the plug-in prefix and the extension: ask for each form.
    std::vector<std::string> names{moduleName_};
    if (moduleName_.size() > 1 && (moduleName_[0] == 'L' || moduleName_[0] == 'l'))
        names.push_back(moduleName_.substr(1));
    for (std::size_t i = 0, n = names.size(); i < n; ++i) names.push_back(names[i] + kDriverExtension);
    std::vector<char> list(kPortListSize, 0);
    std::size_t pos = 0;
    for (const std::string& name : names) {
        if (pos + name.size() + 2 > kDsMatchNamesInput) break;
        std::memcpy(&list[pos], name.c_str(), name.size() + 1);
        pos += name.size() + 1;
    }
    const int count = service_ ? service_(DS_MATCH_NAMES, reinterpret_cast<tg::PtrWord>(list.data())) : 0;
    std::vector<std::string> ports;
    list.back() = 0;
    for (const char* p = list.data(); static_cast<int>(ports.size()) < count && *p; p += std::strlen(p) + 1) {
        ports.emplace_back(p);
        if (p + std::strlen(p) + 1 >= list.data() + list.size()) break;
    }
    if (ports.empty()) return 0;
    std::string chosen = ports.front();
    std::vector<std::string> distinct = ports;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() >= 2) {
        chosen = lastChosenPort_;
        if (!ui_.SelectPort(parent, distinct, &chosen)) return 0;
        lastChosenPort_ = chosen;
    }
    servicePort_ = chosen;
    ServiceSession session(*this, chosen);
    ui_.RunService(parent, session);
    return 1;
}

int Driver::CalibrationRequest(const char* text) {
    if (!text) return 1;
    char word[64];
    const char* rest = tgdrv::OptReadToken(word, sizeof word, text, 0);
    for (char* c = word; *c; ++c) *c = tgdrv::OptUpperChar(*c);
    if (std::strcmp(word, "CAL") != 0) return 1;
    wholeLabel_ = true;
    std::unique_ptr<Port> p = ports_.NewPort();
    if (p && p->Open(tgdrv::OptSkipBlanks(rest), "CaliBr", wholeLabel_)) {
        p->Write(kCalibrateCommand, std::strlen(kCalibrateCommand));
        p->Close();
    }
    return 1;
}

}  // namespace vostel
