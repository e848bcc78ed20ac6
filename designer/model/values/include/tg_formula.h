// Formulas: named formulas from formula files, the arithmetic evaluator over
// numbers, field values ("#NAME" or NAME) and named formulas ("$NAME"), and
// the number conventions (decimal and grouping characters) of their operands.
#pragma once
#include <string>
#include <vector>

namespace tg {

// Limits of the formula table and of one evaluation; past them a file stops
// loading and an evaluation fails.
constexpr size_t kFormulaEntriesMax = 600;
constexpr size_t kFormulaPoolBytes = 32767;
constexpr size_t kFormulaNameMax = 79;
constexpr size_t kFormulaTextMax = 127;
constexpr size_t kFormulaExpansionMax = 255;
constexpr int kFormulaDepth = 40;
constexpr int kFormulaNodesMax = 150;

struct FormulaEntry {
    std::string name;
    double value = 0;  // the text's number when it is a plain number
    std::string text;
    bool hasText = false;
    std::string file;  // the file the entry was read from
};

int FormulaFilesLoad(const std::string& settingsFile);
void FormulaFilesFree();
int FormulaEnumNames(int restart, std::string& out);
int FormulaIsValid(int mode, const std::string& text);
int FormulaEvaluate(int mode, const std::string& text, double* value, char* decimalChar, char* groupChar);
int FormulaUsesField(const std::string& text, const std::string& fieldName);

const std::vector<FormulaEntry>& FormulaTableEntries();
const std::string& LastFormulaFile();
const std::string& FormulaSettingsFile();
const FormulaEntry* FindFormula(const std::string& name);

bool IsFormulaSeparator(char c);
// True when the text looks like a formula (before evaluating it).
bool LooksLikeFormula(const std::string& text);
double ParseNumber(const char** text, int* ok, char decimalChar, char groupChar);
int ScanNumberFormat(const std::string& text, char* decimalChar, char* groupChar);
void InsertThousandsSpaces(std::string& text, char decimalChar, int on);
int ParseOperand(const std::string& text, std::string& out, size_t* length);

}  // namespace tg
