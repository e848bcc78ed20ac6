#include "fake_host.h"

namespace pelo_test {

ServiceLog& Service() {
    static ServiceLog log;
    return log;
}

namespace {

// Code 128 as Tagdesk answers it: start C for an even run of digits, else
// start B; the stop value 243 and the end 255.
void EncodeCode128(unsigned char* request) {
    const bool fnc1 = request[0] != 0;
    const std::string text = reinterpret_cast<const char*>(request + 1);
    bool digits = !text.empty() && text.size() % 2 == 0;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    std::string out(1, static_cast<char>(digits ? 242 : 241));
    if (fnc1) out += static_cast<char>(236);
    if (digits) {
        for (std::size_t i = 0; i < text.size(); i += 2)
            out += static_cast<char>(128 + (text[i] - '0') * 10 + (text[i + 1] - '0'));
    } else {
        out += text;
    }
    out += "\xF3\xFF";
    std::memcpy(request, out.data(), out.size());
}

}  // namespace

int WINAPI FakeService(int code, tg::PtrWord arg) {
    ServiceLog& log = Service();
    switch (code) {
    case DS_BARCODE_LENGTH: {
        auto r = reinterpret_cast<const BarcodeLengthRequest*>(arg);
        log.calls.push_back("length " + std::to_string(r->type) + " " + std::to_string(r->ratio) + " " +
                            r->data + " " + std::to_string(r->moduleWidth));
        return log.lengthModules * static_cast<int>(r->moduleWidth);
    }
    case DS_ENCODE_CODE128:
        log.calls.push_back(std::string("code128 ") + reinterpret_cast<const char*>(arg + 1));
        EncodeCode128(reinterpret_cast<unsigned char*>(arg));
        return 0;  // the contract's answer: the result is in the buffer
    case DS_PROGRESS_START: log.calls.push_back("progress start " + std::to_string(arg)); return 1;
    case DS_PROGRESS_SET: log.calls.push_back("progress " + std::to_string(arg)); return 1;
    case DS_PROGRESS_END: log.calls.push_back("progress end"); return 1;
    case DS_LANGUAGE_CHARS: {
        const std::string& n = log.language;
        const int first = n.size() > 0 ? static_cast<signed char>(n[0]) : 0;
        const int second = n.size() > 1 ? static_cast<signed char>(n[1]) : 0;
        return second * 256 + first;
    }
    case DS_JOB_CANCELLED: log.calls.push_back("cancelled " + std::to_string(arg)); return 1;
    default: return 0;
    }
}

std::vector<std::string> Lines(const std::string& stream) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = stream.find("\r\n", from);
        if (end == std::string::npos) {
            if (from < stream.size()) lines.push_back(stream.substr(from));
            return lines;
        }
        lines.push_back(stream.substr(from, end - from));
        from = end + 2;
    }
}

}  // namespace pelo_test
