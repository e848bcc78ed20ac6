// Field references: values built from other fields, their merge through input
// masks, and the recalculation of dependent fields.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tg_field_record.h"

namespace tg {

// Counter parameters of a counter field's kind data.
struct CounterParams {
    int groupSize = 1;
    int repeatMode = 54;  // 54 Batch, 55 Group
    int stepSize = 1;
    int direction = 56;   // 56 Up, 57 Down
    int labelNumber = 0;
    std::uint8_t options = 0;  // 0x01 update file, 0x02 global, 0x04 clear at reset time, 0x08 log
};

// What the value engine needs of one field record.
struct FieldView {
    bool inUse = false;
    int kind = 0;
    std::string name;
    char marker = ' ';     // ' ', '!', '"', '#'
    std::uint8_t flags = 0;
    std::string value;
    std::string mask;
    int barType = 0;
    std::string source;    // source expression of a '"' field
    int start = 1;         // start position in linked data
    bool fixedLength = false;
    bool variableParts = false;  // Codablock F with structured data to fill in
    CounterParams counter;
};

// The field table as the value engine sees it; the label model provides it.
class FieldTable {
public:
    virtual ~FieldTable() = default;
    virtual int Count() const = 0;
    virtual bool Read(int index, FieldView& out) const = 0;
    virtual void WriteValue(int index, const std::string& value) = 0;
    virtual void WriteMask(int /*index*/, const std::string& /*mask*/) {}
    virtual void SetCounterLabelNumber(int /*index*/, int /*number*/) {}
    virtual void Lock() {}
    virtual void Unlock() {}
    // After a recalculation changed a field (mode nonzero: editing).
    virtual void FieldChanged(int /*index*/, int /*mode*/) {}
};

// Neighbouring services the references call.
struct ReferenceHooks {
    bool counterMode = false;      // the print run forms counter values
    bool skipCode128Fnc = false;   // SkipCode128FncWhenCopy
    std::function<bool(int index, std::string& value)> counterValue;
    std::function<std::string(const std::string&)> stripSpecialCodes;
    std::function<bool(const std::string& value)> holdsAi00;
};

void SetFieldTable(FieldTable* table);
FieldTable* GetFieldTable();
ReferenceHooks& GetReferenceHooks();

int FindFieldInExpression(const std::string& expression);
std::string GetFieldValue(int mode, size_t size, int index, int* isCounter, int* isVariable);
std::string EvaluateFieldExpression(int mode, size_t size, int index, const std::string& sourceText,
                                    int* isCounter, int* isVariable);
// Text of a formula result with the decimals, decimal character and grouping.
std::string FormatFormulaResult(double value, int decimals, char decimalChar, bool grouping);
void MergeLinkedData(std::string& value, const std::string& mask, const std::string& data, int sourceIndex,
                     int start);
int AdaptMaskToLinkedData(std::string& mask, std::string& data, int start, bool fixedLength);
int ExpressionNamesField(const std::string& upperExpression, const std::string& upperName);
void RecalcFieldFromReferences(int mode, int changedIndex, bool lockTable);
void RecalcFieldFromReferencesAlt(int mode, bool lockTable);
void RecalcLinkedFields(int mode);
void RecalcLinkedFieldsPass(int mode);

// The value engine's view of a table of 308-byte field records. The source
// name, start position and fixed-length switch of a field live in the content
// layer; hooks supply them (by default the source-name head of the kind data,
// start 1, not fixed).
class RecordFieldTable : public FieldTable {
public:
    struct Hooks {
        std::function<std::string(const FieldRecord&)> sourceName;
        std::function<int(const FieldRecord&)> startPosition;
        std::function<bool(const FieldRecord&)> fixedLength;
        std::function<void()> lock, unlock;
        std::function<void(int index, int mode)> fieldChanged;
    };
    RecordFieldTable(FieldRecord* records, int count, Hooks hooks = {});
    int Count() const override;
    bool Read(int index, FieldView& out) const override;
    void WriteValue(int index, const std::string& value) override;
    void WriteMask(int index, const std::string& mask) override;
    void SetCounterLabelNumber(int index, int number) override;
    void Lock() override;
    void Unlock() override;
    void FieldChanged(int index, int mode) override;

private:
    FieldRecord* records_;
    int count_;
    Hooks hooks_;
};

// Parts of a source expression "expression:decimals:point".
std::string SourceExpressionOf(const std::string& source);
int SourceDecimalsOf(const std::string& source, int def);

}  // namespace tg
