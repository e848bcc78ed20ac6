#include "port_text.h"

#include <cctype>
#include <climits>

namespace portmanz {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsComPortEntry(const std::string& text) {
    if (!StartsWithNoCase(text, "COM")) return false;
    const std::size_t digits = text.size() - 3;
    if (digits < 1 || digits > 2) return false;
    for (std::size_t i = 3; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

bool IsLptPortEntry(const std::string& text) { return StartsWithNoCase(text, "LPT"); }

bool ReadPortNumber(const std::string& text, int& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t first = i;
    long long v = 0;
    for (; i < text.size() && text[i] != ' '; ++i) {
        if (!IsDigit(text[i])) return false;
        v = v * 10 + (text[i] - '0');
        if (v > INT_MAX) return false;
    }
    if (i == first) return false;
    value = static_cast<int>(negative ? -v : v);
    return true;
}

ParsedPort ParsePortName(const std::string& text) {
    ParsedPort p;
    p.working = text;
    p.name = text;
    const std::string upper = Upper(text);

    std::size_t at = upper.find("COM");
    if (at != std::string::npos && IsComPortEntry(upper.substr(at))) {
        p.type = kPortSerial;
        return p;
    }
    at = upper.find("LPT");
    if (at != std::string::npos && IsLptPortEntry(upper.substr(at))) {
        p.type = kPortParallel;
        return p;
    }
    if (StartsWithNoCase(text, "IP:")) {
        const std::size_t colon = text.find(':', 3);
        int number = 0;
        if (colon != std::string::npos && ReadPortNumber(text.substr(colon + 1), number) && number > 0) {
            p.type = kPortTcpIp;
            p.name = text.substr(3, colon - 3);
            p.working = text.substr(0, colon);
            p.port = number;
            return p;
        }
    }
    if (text.size() > 2 && text[0] == '\\' && text[1] == '\\') {
        const std::size_t slash = text.find('\\', 2);
        if (slash != std::string::npos) {
            p.type = kPortShare;
            p.name = text.substr(2, slash - 2);
            p.working = text.substr(0, slash);
            p.share = text.substr(slash + 1);
            return p;
        }
    }
    p.type = kPortOther;
    return p;
}

std::string BuildTcpIpPort(const std::string& host, int port) { return "ip:" + host + ":" + std::to_string(port); }

std::string BuildSharePort(const std::string& computer, const std::string& share) {
    return "\\\\" + computer + "\\" + share;
}

std::string LocalPortEntry(PortType type, int number) {
    return (type == kPortParallel ? "LPT" : "COM") + std::to_string(number);
}

std::string WithoutPortMarker(PortType type, const std::string& text) {
    if (type == kPortTcpIp && StartsWithNoCase(text, "IP:")) return text.substr(3);
    if (type == kPortShare && text.size() >= 2 && text[0] == '\\' && text[1] == '\\') return text.substr(2);
    return text;
}

}  // namespace portmanz
