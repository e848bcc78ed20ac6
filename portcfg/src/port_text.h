// Port texts of a printer slot: taking one apart into the edit-port
// dialog's parts and building one from them. Plain logic, no windows.
#pragma once
#include <string>

namespace portmanz {

// Port types; also the ids of the edit-port dialog's radio buttons.
enum PortType : int {
    kPortSerial = 500,
    kPortParallel = 501,
    kPortTcpIp = 502,
    kPortShare = 503,
    kPortOther = 504,
};

// Longest port text the slot keeps (the main dialog stores at most this
// many characters), and the longest text the edit-port dialog takes in.
constexpr int kStoredPortChars = 79;
constexpr int kEditPortTextChars = 101;
// Longest text of the "other" type.
constexpr int kOtherPortChars = 100;
// Local ports the lists offer: "COM1".."COM99", "LPT1".."LPT99".
constexpr int kLocalPortCount = 99;

struct ParsedPort {
    PortType type = kPortOther;
    std::string working;  // the opened text, cut where the parse says
    std::string name;     // host (TCP/IP), computer (share), else the whole text
    int port = 0;         // TCP/IP port number
    std::string share;    // share of a network resource
};

// "COM" (any case) and one or two digits, nothing else.
bool IsComPortEntry(const std::string& text);
// Begins with "LPT" (any case).
bool IsLptPortEntry(const std::string& text);
// A decimal number: an optional minus sign, then digits up to a blank or
// the end. False for anything else.
bool ReadPortNumber(const std::string& text, int& value);
ParsedPort ParsePortName(const std::string& text);

// The text a port type gives: "COMn"/"LPTn" as chosen, "ip:%s:%d",
// "\\%s\%s", or the text itself.
std::string BuildTcpIpPort(const std::string& host, int port);
std::string BuildSharePort(const std::string& computer, const std::string& share);
std::string LocalPortEntry(PortType type, int number);  // "COM7", "LPT2"

// Strips a leading "IP:" (any case) or "\\", as the dialog shows a host or
// computer without its marker.
std::string WithoutPortMarker(PortType type, const std::string& text);

}  // namespace portmanz
