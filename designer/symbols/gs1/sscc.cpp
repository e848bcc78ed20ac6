// SSCC serial numbers: the installation's company prefix and running serial
// reference in label.ini [EAN128], stepped label by label.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tg_gs1.h"

namespace tg {
namespace {

constexpr const char* kSection = "EAN128";
constexpr const char* kIlnKey = "ILN";
constexpr const char* kSerialKey = "SERIAL";
constexpr const char* kStepKey = "STEP";
constexpr const char* kGroupKey = "GROUP";
constexpr std::size_t kIlnChars = 10, kSerialChars = 11, kNumberChars = 20;
constexpr std::size_t kMaxIlnDigits = 9;
constexpr std::size_t kSsccDigits = 18;     // extension digit, prefix, serial, check digit
constexpr std::size_t kExtensionDigits = 1;
constexpr const char* kSsccAi = "00";

struct SsccState {
    std::string iniPath;
    SsccSettings settings;
    std::uint32_t count = 0;  // labels printed with the current serial
};
SsccState& State() {
    static SsccState s;
    return s;
}

std::string ProgramIni() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    const std::size_t slash = p.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + "label.ini";
}

std::string IniText(const char* key, const char* fallback, std::size_t chars) {
    std::vector<char> buffer(chars + 1, '\0');
    GetPrivateProfileStringA(kSection, key, fallback, buffer.data(), static_cast<DWORD>(buffer.size()),
                             SsccIniPath().c_str());
    return buffer.data();
}

bool ParseSigned(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return end && end != text.c_str();
}

bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the serial reference starts in the content, or npos.
std::size_t SerialStart(const std::string& content) {
    const int at = FindAiField(content, kSsccAi);
    if (at < 0) return std::string::npos;
    return static_cast<std::size_t>(at) + 2 + kExtensionDigits + State().settings.iln.size();
}

char FinishSscc(std::string& content) {
    const int at = FindAiField(content, kSsccAi);
    if (at < 0) return 0;
    const std::size_t start = static_cast<std::size_t>(at) + 2;
    if (start + kSsccDigits > content.size()) return 0;
    const std::string digits = content.substr(start, kSsccDigits);
    if (!AllDigits(digits)) return 0;
    const char check = Gs1CheckDigit(digits);
    content[start + kSsccDigits - 1] = check;
    return check;
}

}  // namespace

void SetSsccIniPath(const std::string& path) { State().iniPath = path; }

const std::string& SsccIniPath() {
    if (State().iniPath.empty()) State().iniPath = ProgramIni();
    return State().iniPath;
}

SsccSettings& Sscc() { return State().settings; }

void ReadSsccSettings() {
    SsccSettings& s = State().settings;
    const SsccSettings defaults;
    s.iln = IniText(kIlnKey, defaults.iln.c_str(), kIlnChars).substr(0, kMaxIlnDigits);
    s.serial = IniText(kSerialKey, defaults.serial.c_str(), kSerialChars);
    long long v = 0;
    s.step = ParseSigned(IniText(kStepKey, "1", kNumberChars), v) ? static_cast<std::int32_t>(v) : 1;
    s.group = ParseSigned(IniText(kGroupKey, "1", kNumberChars), v) && v >= 0 ? static_cast<std::uint32_t>(v) : 1;
}

void WriteSsccSettings() {
    const SsccSettings& s = State().settings;
    const char* ini = SsccIniPath().c_str();
    char number[32];
    WritePrivateProfileStringA(kSection, kIlnKey, s.iln.c_str(), ini);
    WritePrivateProfileStringA(kSection, kSerialKey, s.serial.c_str(), ini);
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(s.step));
    WritePrivateProfileStringA(kSection, kStepKey, number, ini);
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(s.group));
    WritePrivateProfileStringA(kSection, kGroupKey, number, ini);
}

int ResetSsccCounter() {
    State().count = 0;
    ReadSsccSettings();
    return State().settings.step;
}

std::size_t SsccSerialLength(const std::string& iln) {
    if (iln.size() == 6) return 10;
    if (iln.size() == 9) return 7;
    return 9;
}

std::string ZeroFilled(const std::string& digits, std::size_t length) {
    return digits.size() >= length ? digits : std::string(length - digits.size(), '0') + digits;
}

std::string NormalisedIln(const std::string& typed) {
    const std::string iln = typed.substr(0, kMaxIlnDigits);
    if (iln.size() < 6) return ZeroFilled(iln, 7);
    if (iln.size() == 8) return ZeroFilled(iln, 9);
    return iln;
}

SsccSaved SaveSsccSerial() { return SsccSaved{State().settings.serial, State().count}; }

void RestoreSsccSerial(const SsccSaved& saved) {
    State().settings.serial = saved.serial;
    State().count = saved.count;
}

std::string ReadSerialFromContent(const std::string& content) {
    const std::size_t start = SerialStart(content);
    if (start == std::string::npos || start >= content.size()) return {};
    const std::size_t length = SsccSerialLength(State().settings.iln);
    std::string serial = content.substr(start, length);
    serial.erase(std::find_if(serial.begin(), serial.end(), [](char c) { return c < '0' || c > '9'; }),
                 serial.end());
    return serial;
}

void WriteSerialIntoContent(const std::string* serial, std::string& content) {
    const std::size_t start = SerialStart(content);
    if (start == std::string::npos) return;
    const std::size_t length = SsccSerialLength(State().settings.iln);
    const std::string text = ZeroFilled(serial ? *serial : State().settings.serial, length);
    // An over-long serial is cut to its length; the print run stops before one.
    const std::string cut = text.substr(text.size() - length);
    if (start + length > content.size()) return;
    content.replace(start, length, cut);
}

namespace {
std::string SteppedSerial(const std::string& serial) {
    const long long next = std::strtoll(serial.empty() ? "0" : serial.c_str(), nullptr, 10) +
                           static_cast<long long>(State().settings.step);
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(next < 0 ? 0 : next));
    return ZeroFilled(text, SsccSerialLength(State().settings.iln));
}
}  // namespace

bool SsccSerialFits() { return State().settings.serial.size() <= SsccSerialLength(State().settings.iln); }

char NextSscc(std::string& content) {
    SsccState& s = State();
    ++s.count;
    std::string serial = ReadSerialFromContent(content);
    if (s.count >= s.settings.group) {
        s.count = 0;
        serial = SteppedSerial(serial);
    }
    s.settings.serial = serial;
    WriteSerialIntoContent(&serial, content);
    return FinishSscc(content);
}

char CurrentSscc(std::string& content) {
    WriteSerialIntoContent(nullptr, content);
    return FinishSscc(content);
}

}  // namespace tg
