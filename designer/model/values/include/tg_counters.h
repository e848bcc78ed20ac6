// Counters: the input-mask functions shared with the value engine, the value
// of a counter for one label, and the counter file that keeps global counters.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_clock.h"
#include "tg_driver_contract.h"
#include "tg_references.h"

namespace tg {

constexpr int kRepeatBatch = 54;
constexpr int kRepeatGroup = 55;
constexpr int kDirectionUp = 56;
constexpr int kDirectionDown = 57;

constexpr std::uint8_t kCounterUpdateFile = 0x01;
constexpr std::uint8_t kCounterGlobal = 0x02;
constexpr std::uint8_t kCounterClearAtReset = 0x04;
constexpr std::uint8_t kCounterLog = 0x08;

// Handed to the driver with DQ_SET_COUNTER_FIELD: the group size, the step
// (negative counting down), 1 for a batch, 1 without leading zeros.
using DriverCounterRecord = ::DriverCounterRecord;

std::string FillInputMask(const std::string& mask, const std::string& value);
void ZeroFillMaskStars(std::string& text, const std::string& mask);
void ReplaceFormatChars(std::string& text, const std::string& mask);
std::string ExtractMaskDigits(const std::string& data, const std::string& mask);
void InsertMaskDigits(std::string& value, const std::string& mask, const std::string& digits);
std::string WithoutLeadingZeros(const std::string& value);

// The counter's text for label n: the number under the last run of digit
// positions, moved by the steps of the batch or group, keeping its width.
std::string CounterValueForLabel(const std::string& value, const std::string& mask, const CounterParams& p, int n);
DriverCounterRecord MakeDriverCounterRecord(const CounterParams& p, bool suppressZeros);
// Group and step sizes of 0 are stored as 1.
void NormaliseCounterParams(CounterParams& p);

// The counter file: label.ini [FormulaFiles] file1, in the program directory
// unless it names a folder; empty when none is named.
std::string CounterFilePath();
// Section of a global counter: its name, or "$$" and its slot counted from 1.
std::string CounterSectionName(const std::string& name, int index);
// Name that "Global" gives an unnamed counter: "$$" minute second.
std::string NewGlobalCounterName(const LocalDateTime& now);

// Told the counter file's path when writing it failed (the shell shows it).
class CounterFileReport {
public:
    virtual ~CounterFileReport() = default;
    virtual void WriteFailed(const std::string& file) = 0;
};
// Null: a debug trace only. Not owned.
void SetCounterFileReport(CounterFileReport* report);

// False (and the failure reported) when the counter file could not be written.
bool StoreCountersToFile();
void LoadCountersFromFile();
// The "Value" and "Format" keys of a counter's section; false when the
// file or both keys are missing.
bool ReadCounterFromFile(const std::string& section, std::string& value, std::string& format);

}  // namespace tg
