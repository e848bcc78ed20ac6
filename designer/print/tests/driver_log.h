// The recording driver's log and a fake host for the print-side tests.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "tg_print_driver.h"
#include "tg_print_no_host.h"

namespace drvtest {

// Points the recording driver at a fresh log file.
void StartLog(const std::string& testName);
// Finished lines in the order written, without their newlines. A log that cannot be opened gives
// an empty list, not a failure.
std::vector<std::string> LogLines();
// Lines that contain every one of the given pieces.
std::vector<std::string> LinesWith(std::initializer_list<std::string> pieces);
// Pieces may stand anywhere in the line and in any order, and case counts.
int CountLinesWith(std::initializer_list<std::string> pieces);

std::string ProgramDir();  // with a trailing backslash
// Copies a recording driver into dir under the given file name.
void CopyDriver(const std::string& builtName, const std::string& dir, const std::string& fileName);

// Null removes the variable. This sets the Windows process environment, not the C runtime's copy,
// so getenv may miss the change.
void SetEnv(const char* name, const char* value);

// The program's host must answer every call itself.
static_assert(std::is_abstract_v<tgprint::PrintHost>, "unwired host calls");

// A host that answers from its fields and records what it was asked.
struct FakeHost : tgprint::NoProgramHost {
    std::string programDir;      // empty: the default
    bool preprinted = false, ditherOpen = false, autoBarOpen = false, printMode = false;
    // The host does not destroy these menus; the test that creates one must.
    HMENU editMenu = nullptr, printMenu = nullptr;
    // Filled by Note, in call order. Drawing is recorded in lastDraw and drawCount instead, and
    // the plain getters leave no trace.
    std::vector<std::string> calls;  // "ProgressBarSet 2", ...
    std::string language = "DEU.LAN";
    std::vector<std::pair<std::string, std::string>> slots;  // driver, port
    // Returned whatever the text was; the text itself can be checked in calls.
    std::string code128Result = std::string("\x69\x0C\x22\x38\x4E\xF3\xFF", 7);
    bool code93Ok = true;
    std::string code93Result = "internal93";
    std::string expandTo;        // ExpandDateCodes result; empty: no macro
    bool hasDateCode = false;
    bool variableGraphics = false;
    int drawResult = 1;
    // Still zeroed while drawCount is 0; after that it holds a copy of the latest request.
    BarcodeDrawRequest lastDraw{};
    int drawCount = 0;

    std::string ProgramDirectory() override {
        // Names PrintHost's own version, passing over the NoProgramHost base.
        return programDir.empty() ? tgprint::PrintHost::ProgramDirectory() : programDir;
    }
    HMENU EditMenu() override { return editMenu; }
    HMENU PrintMenu() override { return printMenu; }
    bool InPrintMode() override { return printMode; }
    bool CurrentFieldPreprinted() override { return preprinted; }
    bool DitherDialogOpen() override { return ditherOpen; }
    bool AutoBarDialogOpen() override { return autoBarOpen; }
    std::string LanguageFileName() override { return language; }
    char DecimalDigitFormatChar() override { return '\xA7'; }
    bool PrinterSlot(int i, std::string* d, std::string* p) override {
        // The first index past the end answers false and leaves both outputs untouched, which ends
        // a caller's listing. The index must not be negative.
        if (i >= static_cast<int>(slots.size())) return false;
        *d = slots[i].first;
        *p = slots[i].second;
        return true;
    }
    void Note(const std::string& s) { calls.push_back(s); }
    void ProgressBarStart(int t) override { Note("ProgressBarStart " + std::to_string(t)); }
    void ProgressBarSet(int v) override { Note("ProgressBarSet " + std::to_string(v)); }
    void ProgressBarStop() override { Note("ProgressBarStop"); }
    void DriverProgressStart(int t) override { Note("DriverProgressStart " + std::to_string(t)); }
    void DriverProgressSet(int v) override { Note("DriverProgressSet " + std::to_string(v)); }
    void DriverProgressStop() override { Note("DriverProgressStop"); }
    void JobCancelled(bool cancel) override { Note(std::string("JobCancelled ") + (cancel ? "1" : "0")); }
    void ClearCancelFlags() override { Note("ClearCancelFlags"); }
    bool LabelHasVariableGraphics() override { return variableGraphics; }
    // Knows one format character: '^' accepts the digits 0 to 9, so '7' matches and 'A' does not.
    bool MatchesFormatChar(char c, char f) override { return f == '^' && c >= '0' && c <= '9'; }
    int DrawLinearBarcode(BarcodeDrawRequest* r) override {
        lastDraw = *r;
        ++drawCount;
        return drawResult;
    }
    // Packs both fields into one number, so type 3 with ratio 2 gives 32 and a test can see that
    // each arrived.
    int ServiceBarcodeLength(const BarcodeLengthRequest* r) override { return static_cast<int>(r->type * 10 + r->ratio); }
    // No real check digit: data starting with '0' gives 5 and other data 7, which shows which
    // string was passed.
    int UpcECheckDigit(const char* data) override { return data[0] == '0' ? 5 : 7; }
    std::string EncodeCode128(const std::string& text, bool fnc1) override {
        Note("EncodeCode128 " + text + (fnc1 ? " fnc1" : ""));
        return code128Result;
    }
    // The output is written even when code93Ok is false, so a caller has to go by the return
    // value.
    bool MakeInternalCode93(const std::string& text, std::string* out) override {
        Note("MakeInternalCode93 " + text);
        *out = code93Result;
        return code93Ok;
    }
    int BarcodeLibraryIndex(int type) override { return type - 100; }
    int QuietZoneWord(int barType) override { return barType == 8 ? 0x070B : 0x0A0A; }
    // Notes the nine arguments in their order, so a swapped pair shows up in calls; the length is
    // the same for all input.
    int CalcSymbolLength(int lib, int variant, int ratio, int module, const char* data, int l1, int l2, int lq,
                         int rq) override {
        Note("CalcSymbolLength " + std::to_string(lib) + " " + std::to_string(variant) + " " +
             std::to_string(ratio) + " " + std::to_string(module) + " " + data + " " + std::to_string(l1) + " " +
             std::to_string(l2) + " " + std::to_string(lq) + " " + std::to_string(rq));
        return 321;
    }
    // The record must begin with an int, which comes back one higher: 4 gives 5.
    int SplitQrCodeData(void* record) override { return *static_cast<int*>(record) + 1; }
    // An empty expandTo leaves the text as it was and answers false.
    bool ExpandDateCodes(std::string& text) override {
        if (expandTo.empty()) return false;
        text = expandTo;
        return true;
    }
    bool GetTextDateCodeInfo(std::uint8_t* record, const std::string& text) override {
        if (!hasDateCode) return false;
        // Writes ten bytes, 0xA0 to 0xA9, so the record needs that much room. Without a date code
        // it is left untouched.
        for (int i = 0; i < 10; ++i) record[i] = static_cast<std::uint8_t>(0xA0 + i);
        Note("GetTextDateCodeInfo " + text);
        return true;
    }
    void GetDateChangeRule(std::int32_t rule[4]) override {
        // Four different values, so that a caller mixing up their order is noticed.
        rule[0] = 6; rule[1] = 30; rule[2] = 2; rule[3] = 5;
    }
    void GetShiftTable(DriverShiftTable* t) override {
        *t = DriverShiftTable{};
        // Only the second shift gets values; the first keeps its defaults.
        t->count = 2;
        t->shifts[1].startHour = 14;
        // Copies the eight letters without a closing zero, so the code must be read by its length.
        std::memcpy(t->shifts[1].code, "LATESHFT", 8);
    }
    void GetDayOrMonthNames(int selector, char (*names)[kDsDayNameSlot]) override {
        // Selector 0 writes Day1 to Day7, any other Month1 to Month12; the caller's array needs 7
        // or 12 slots to match.
        for (int i = 0; i < (selector ? 12 : 7); ++i)
            std::snprintf(names[i], kDsDayNameSlot, "%s%d", selector ? "Month" : "Day", i + 1);
    }
    // Weekdays count from 1: 1 gives 'A', 7 gives 'G'.
    char DayCode(int weekday) override { return static_cast<char>('A' + weekday - 1); }
};

// Leaves every test with no driver bound and the default host.
class DriverTest : public ::testing::Test {
protected:
    // A fixture that overrides SetUp or TearDown must call these, or a bound driver, a test's host
    // or an old log carries over into the next test.
    void SetUp() override;
    void TearDown() override;
};

}  // namespace drvtest
