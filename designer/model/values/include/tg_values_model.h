// Connects the value engine to the label model: the references read and
// write the model's field table, and the model's formula services are the
// formula evaluator's. Tagdesk owns one of each and installs them
// (SetFieldTable, SetModelFormulas).
#pragma once
#include "tg_model_services.h"
#include "tg_references.h"

namespace tg {

// Told of every field a recalculation changed (the view measures and
// repaints it).
class FieldChangeListener {
public:
    virtual ~FieldChangeListener() = default;
    virtual void FieldChanged(int index, int mode) = 0;
};

// The model's field table, locked through FieldTableLock/FieldTableUnlock
// for every access.
class ModelFieldTable : public FieldTable {
public:
    int Count() const override;
    bool Read(int index, FieldView& out) const override;
    void WriteValue(int index, const std::string& value) override;
    void WriteMask(int index, const std::string& mask) override;
    void SetCounterLabelNumber(int index, int number) override;
    void WritePart(int index, int part, const std::string& text) override;
    void UppercaseDriverFontTexts() override;
    void Lock() override;
    void Unlock() override;
    void FieldChanged(int index, int mode) override;

    // Null: nobody is told. Not owned.
    void SetListener(FieldChangeListener* listener) { listener_ = listener; }

private:
    FieldChangeListener* listener_ = nullptr;
};

// The model's formula services answered by the formula evaluator, the
// references and the date macros.
class ValueEngineFormulas : public ModelFormulas {
public:
    bool FormulaIsValid(const char* expression) override;
    int FindFieldInExpression(const char* part) override;
    void EnumFormulaNames(std::vector<std::string>& names) override;
    void ScanNumberFormat(const char* format, char& decimal, char& thousands) override;
    void UppercaseOutsideDateCodes(char* text) override;
};

}  // namespace tg
