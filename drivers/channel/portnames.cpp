// Port-name grammar and the serial settings text.
#include <cctype>
#include <cstring>
#include <vector>

#include "channel_internal.h"

#include <winspool.h>

namespace tgchan {

namespace {

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

bool HasPrefix(const char* name, const char* prefix) { return _strnicmp(name, prefix, std::strlen(prefix)) == 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithoutTrailingColon(std::string s) {
    if (!s.empty() && s.back() == ':') s.pop_back();
    return s;
}

// One comma-separated item with the blanks around it skipped.
std::string NextItem(const char*& p) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ',') ++p;
    const char* end = p;
    while (end > start && end[-1] == ' ') --end;
    std::string item(start, end);
    if (*p == ',') ++p;
    return item;
}

}  // namespace

bool IsComPortName(const char* name) {
    return name && std::strlen(name) == 4 && HasPrefix(name, "COM") && IsDigit(name[3]);
}

bool IsLptOrUsbPortName(const char* name) {
    if (!name || !(HasPrefix(name, "LPT") || HasPrefix(name, "USB"))) return false;
    const std::size_t n = std::strlen(name);
    return (n == 4 && IsDigit(name[3])) || (n == 5 && IsDigit(name[3]) && IsDigit(name[4]));
}

bool ParseIpPortName(const char* name, std::string* host, int* port) {
    if (!name || std::strlen(name) < 3 || !HasPrefix(name, "IP:")) return false;
    const char* h = name + 3;
    const char* colon = std::strchr(h, ':');
    const char* end = colon ? colon : h + std::strlen(h);
    int number = 0;
    if (colon) {
        for (const char* p = colon + 1; *p; ++p) {
            if (!IsDigit(*p)) return false;
            number = number * 10 + (*p - '0');
            if (number > 65535) return false;
        }
    }
    if (host) host->assign(h, end);
    if (port) *port = number;
    return true;
}

bool FindSpoolerPrinter(std::string* printer, const char* port) {
    if (!port || !*port) return false;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_NETWORK;
    DWORD needed = 0, count = 0;
    EnumPrintersA(flags, nullptr, 5, nullptr, 0, &needed, &count);
    if (!needed) return false;
    std::vector<BYTE> buf(needed);
    if (!EnumPrintersA(flags, nullptr, 5, buf.data(), needed, &needed, &count)) return false;
    const std::string want = WithoutTrailingColon(Upper(port));
    auto info = reinterpret_cast<PRINTER_INFO_5A*>(buf.data());
    for (DWORD i = 0; i < count; ++i) {
        if (!info[i].pPortName || !info[i].pPrinterName) continue;
        if (WithoutTrailingColon(Upper(info[i].pPortName)) == want) {
            if (printer) *printer = info[i].pPrinterName;
            return true;
        }
    }
    return false;
}

bool ParseComSettings(const char* text, int* settings, int* flow) {
    static const int bauds[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 128000};
    if (!text) return false;
    const std::string upper = Upper(text);
    const char* p = upper.c_str();
    const std::string baud = NextItem(p), parity = NextItem(p), data = NextItem(p);
    const char* stopStart = p;
    const std::string stop = NextItem(p);
    const bool flowComma = p > stopStart && p[-1] == ',';

    int baudIndex = -1;
    for (int i = 0; i < 13; ++i)
        if (baud == std::to_string(bauds[i])) baudIndex = i;
    int parityCode = parity == "N" ? 0 : parity == "O" ? 1 : parity == "E" ? 3 : -1;
    int dataCode = data == "7" ? 2 : data == "8" ? 3 : -1;
    int twoStop = stop == "1" ? 0 : stop == "2" ? 1 : -1;
    if (baudIndex < 0 || parityCode < 0 || dataCode < 0 || twoStop < 0) return false;
    int flowCode = 0;
    if (flowComma) flowCode = *p == 'X' ? 1 : *p == 'P' ? 2 : 0;
    if (settings) *settings = baudIndex * 32 + parityCode * 8 + twoStop * 4 + dataCode;
    if (flow) *flow = flowCode;
    return true;
}

bool ReadComSettings(const char* name, int* index, int* settings, int* flow) {
    if (!IsComPortName(name)) return false;
    const int n = name[3] - '0';
    char key[8];
    wsprintfA(key, "COM%d:", n);
    char value[128];
    GetProfileStringA("ports", key, "xyz", value, sizeof value);
    if (!ParseComSettings(value, settings, flow)) return false;
    if (index) *index = n - 1;
    return true;
}

const char* PathFileName(const char* path) {
    if (!path) return "";
    const char* p = path;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p += 2;
    const char* slash = std::strrchr(p, '\\');
    return slash ? slash + 1 : p;
}

std::string StripFolderAndExtension(const char* path) {
    std::string name = PathFileName(path);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace tgchan
