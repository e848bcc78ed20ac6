// Connects the value engine to the label model: the references read and
// write the model's field table, and the model's formula hooks call the
// formula evaluator.
#pragma once
#include <functional>

#include "tg_references.h"

namespace tg {

// The model's field table, locked through FieldTableLock/FieldTableUnlock
// for every access.
class ModelFieldTable : public FieldTable {
public:
    int Count() const override;
    bool Read(int index, FieldView& out) const override;
    void WriteValue(int index, const std::string& value) override;
    void WriteMask(int index, const std::string& mask) override;
    void SetCounterLabelNumber(int index, int number) override;
    void Lock() override;
    void Unlock() override;
    void FieldChanged(int index, int mode) override;

    // Told of every field a recalculation changed (the view invalidates it).
    std::function<void(int index, int mode)> onFieldChanged;
};

// Makes the model's table the value engine's and fills the model's formula
// hooks (formulaIsValid, findFieldInExpression, formulaEnumNames,
// scanNumberFormat, uppercaseOutsideDateCodes).
ModelFieldTable& ConnectValuesToModel();

}  // namespace tg
