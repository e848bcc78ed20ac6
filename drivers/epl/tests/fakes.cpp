#include "fakes.h"

namespace vostel_test {

FakeHost& Host() {
    static FakeHost host;
    return host;
}

namespace {

// Every "<<...>>" becomes the host's date value; nonzero when one was found.
int ExpandDates(char* text) {
    std::string s = text;
    bool found = false;
    for (std::size_t at; (at = s.find("<<")) != std::string::npos;) {
        const std::size_t end = s.find(">>", at);
        s.replace(at, end == std::string::npos ? std::string::npos : end + 2 - at, Host().dateValue);
        found = true;
    }
    if (s.size() >= kDsDateTextBuffer) return 0;
    std::strcpy(text, s.c_str());
    return found ? 1 : 0;
}

// Ports of the configured slots whose driver is in the list.
int MatchNames(char* io) {
    std::vector<std::string> names;
    for (const char* p = io; *p; p += std::strlen(p) + 1) names.emplace_back(p);
    Host().askedNames = names;
    io[0] = 0;
    std::size_t pos = 0;
    int count = 0;
    for (const auto& slot : Host().slots) {
        bool listed = names.empty();
        for (const auto& n : names) listed = listed || lstrcmpiA(n.c_str(), slot.first.c_str()) == 0;
        if (slot.first.empty() || slot.second.empty() || !listed) continue;
        std::memcpy(io + pos, slot.second.c_str(), slot.second.size() + 1);
        pos += slot.second.size() + 1;
        io[pos] = 0;
        ++count;
    }
    return count;
}

}  // namespace

int WINAPI FakeService(int code, tg::PtrWord arg) {
    FakeHost& h = Host();
    h.codes.push_back(code);
    switch (code) {
    case DS_BARCODE_LENGTH: {
        const auto* r = reinterpret_cast<const BarcodeLengthRequest*>(arg);
        h.lastLength = *r;
        h.lastLengthData = r->data ? r->data : "";
        return h.lengthAnswer;
    }
    case DS_EXPAND_DATE_CODES: return ExpandDates(reinterpret_cast<char*>(arg));
    case DS_PROGRESS_START: case DS_PROGRESS_SET: case DS_PROGRESS_END:
        h.progress.emplace_back(code, static_cast<int>(arg));
        return 1;
    case DS_JOB_CANCELLED: return 1;
    case DS_MATCH_NAMES: return MatchNames(reinterpret_cast<char*>(arg));
    default: return 0;
    }
}

}  // namespace vostel_test
