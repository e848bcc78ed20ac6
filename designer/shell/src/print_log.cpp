// The print log: one line per start, stop and print job, and the values of
// the logged fields, appended with CR LF line ends.
#include "tg_print_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_clock.h"
#include "tg_settings.h"
#include "tg_utils.h"

namespace tg {
namespace {

LogFieldSource* g_fields = nullptr;

constexpr int kKindText = 1, kKindBarcode = 2, kKindCounterText = 3, kKindCounterBarcode = 6;

bool WriteAll(HANDLE file, const std::string& s) {
    DWORD put = 0;
    return WriteFile(file, s.data(), static_cast<DWORD>(s.size()), &put, nullptr) && put == s.size();
}

bool Logged(const LogFieldInfo& f) {
    if (!f.inUse || f.printDisabled) return false;
    switch (f.kind) {
    case kKindText:
    case kKindBarcode: return f.sourceMarker == '!' || (f.attributes & 0x08);
    case kKindCounterText:
    case kKindCounterBarcode: return true;
    default: return false;
    }
}

// The source's table lock, released on every path.
class SourceLock {
public:
    explicit SourceLock(LogFieldSource& s) : s_(s) { s_.Lock(); }
    ~SourceLock() { s_.Unlock(); }
    SourceLock(const SourceLock&) = delete;
    SourceLock& operator=(const SourceLock&) = delete;

private:
    LogFieldSource& s_;
};

// A value as one CSV field: in quotes, its own quotes doubled.
std::string Quoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A name as one CSV field: quoted only when it holds a separator, a quote
// or a line end, so plain names stay as they always were.
std::string CsvField(const std::string& text) {
    return text.find_first_of(",\"\r\n") == std::string::npos ? text : Quoted(text);
}

}  // namespace

void SetLogFieldSource(LogFieldSource* source) { g_fields = source; }

void LogTimeStamp(char* out) {
    const LocalDateTime t = ClockNow();
    std::snprintf(out, 20, "%04d-%02d-%02d,%02d:%02d:%02d", t.year % 10000, t.month % 100, t.day % 100,
                  t.hour % 100, t.minute % 100, t.second % 100);
}

HANDLE OpenLogFile(char* pathOut) {
    char path[520];
    std::snprintf(path, 260, "%s", Options().logFile);
    QualifyPath(path, Program().programDir);
    if (pathOut) std::snprintf(pathOut, 260, "%s", path);
    HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    SetFilePointer(h, 0, nullptr, FILE_END);
    return h;
}

void LogStartStop(int start) {
    const OptionsRecord& o = Options();
    if (!o.logFile[0] || !(start ? o.logStart : o.logStop)) return;
    HANDLE h = OpenLogFile(nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    char stamp[20];
    LogTimeStamp(stamp);
    WriteAll(h, std::string(start ? "Start" : "Stop") + "," + stamp + "\r\n");
    CloseHandle(h);
}

int LogFieldData(HANDLE file) {
    if (!g_fields) return 1;
    SourceLock lock(*g_fields);
    std::vector<LogFieldInfo> fields = g_fields->Fields();
    char stamp[20];
    LogTimeStamp(stamp);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const LogFieldInfo& f = fields[i];
        if (!Logged(f)) continue;
        std::string line = std::string("FieldData,") + stamp + ",";
        line += f.name.empty() ? "<" + std::to_string(i) + ">" : CsvField(f.name);
        std::string value = f.value;
        while (!value.empty() && value.back() == ' ') value.pop_back();
        line += "," + Quoted(value) + "\r\n";
        if (!WriteAll(file, line)) return 0;
    }
    return 1;
}

void LogPrint(int copies, const char* labelPath, const char* driverName, const char* device, int countA,
              int countB) {
    const OptionsRecord& o = Options();
    if (!o.logFile[0] || !o.logPrint) return;
    HANDLE h = OpenLogFile(nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    char stamp[20];
    LogTimeStamp(stamp);
    bool ok = WriteAll(h, std::string("Print,") + stamp + "," + CsvField(FileNamePart(labelPath ? labelPath : "")) +
                              "," + std::to_string(countA) + "," + std::to_string(countB) + "," +
                              std::to_string(copies));
    if (ok && o.logPrinter) {
        char driver[300];
        std::snprintf(driver, 260, "%s", driverName ? driverName : "");
        ReplaceExtension(driver, "D32");
        ok = WriteAll(h, "," + CsvField(driver) + "," + CsvField(device ? device : ""));
    }
    if (ok) ok = WriteAll(h, "\r\n");
    if (ok && o.logVarFields) LogFieldData(h);
    CloseHandle(h);
}

}  // namespace tg
