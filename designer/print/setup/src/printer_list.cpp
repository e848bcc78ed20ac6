// The printer page's list of configured printers and the start line of the
// port configuration program: plain text work on the configuration.
#include <windows.h>

#include "tg_config.h"
#include "tg_setup_sheet.h"

namespace tgprint {

namespace {

std::string Lower(std::string s) {
    if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

bool BeginsWith(const std::string& text, const std::string& head) {
    return text.size() >= head.size() &&
           CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, text.c_str(), static_cast<int>(head.size()),
                          head.c_str(), static_cast<int>(head.size())) == CSTR_EQUAL;
}

}  // namespace

std::vector<PrinterListEntry> BuildPrinterList(const tg::ConfigRecord& config, bool aliasView) {
    std::vector<PrinterListEntry> list;
    for (int slot = 0; slot < tg::kConfigSlots; ++slot) {
        if (!tg::ConfigSlotInUse(config, slot)) continue;
        const tg::PrinterSlot p = tg::GetPrinterSlot(config, slot);
        std::string text = p.driverName;
        if (!p.device.empty()) text += "\t(" + Lower(p.device) + ")";
        if (!p.params.empty()) text += "\t: " + p.params;
        if (aliasView) {
            const std::size_t paren = text.find('(');
            if (paren != std::string::npos) text.resize(paren);
            if (!p.alias.empty()) text = p.alias;
        }
        list.push_back({slot, text});
    }
    return list;
}

int FindPrinterEntry(const std::vector<PrinterListEntry>& list, const std::string& search, int fromSlot) {
    const int n = static_cast<int>(list.size());
    int start = 0;
    while (start < n && list[static_cast<std::size_t>(start)].slot < fromSlot) ++start;
    for (int i = 0; i < n; ++i) {
        const int at = (start + i) % n;
        if (BeginsWith(list[static_cast<std::size_t>(at)].text, search)) return at;
    }
    return -1;
}

std::string EntryHead(const std::string& text) { return text.substr(0, text.find_first_of(" (\t")); }

PortConfigurationStart PortConfigurationCommand(const std::string& programDir, const std::string& configPath) {
    std::string dir = programDir;
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();  // a drive root keeps its backslash
    PortConfigurationStart start;
    // The file is named whole, so nothing is searched for along a path with
    // blanks; the quoted program word lets the configuration path follow as
    // it is (the program reads an unquoted path up to its options).
    start.application = dir + "\\Portmanz.exe";
    start.commandLine = "\"" + dir + "\\Portmanz\" " + configPath + " -l";
    return start;
}

}  // namespace tgprint
