// The print log: start, stop and print job lines appended to a text file.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tg {

// What the log needs of one field record, in field table order; the label
// model fills it from its records.
struct LogFieldInfo {
    bool inUse = false;
    bool printDisabled = false;
    int kind = 0;                   // field kind code
    char sourceMarker = ' ';        // "!" typed at print time
    std::uint8_t attributes = 0;    // bit 0x08: log this field
    std::string name;
    std::string value;              // the short value as printed
};
// Supplies the field records; the label model is behind it.
class LogFieldSource {
public:
    virtual ~LogFieldSource() = default;
    virtual std::vector<LogFieldInfo> Fields() = 0;
    // The field table stays locked while the field lines are written.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};
// Null: no fields. The source is not owned.
void SetLogFieldSource(LogFieldSource* source);

// The stamps read the designer's one clock (tg_clock.h).

void LogTimeStamp(char* out);       // "%04d-%02d-%02d,%02d:%02d:%02d", 20 bytes
void LogStartStop(int start);
void LogPrint(int copies, const char* labelPath, const char* driverName, const char* device, int countA,
              int countB);
int LogFieldData(HANDLE file);
// Opens LogFile for appending (a bare name lies in the program directory);
// INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenLogFile(char* pathOut);

}  // namespace tg
