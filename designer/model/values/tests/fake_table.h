// A field table held in a vector, standing in for the label model.
#pragma once
#include <string>
#include <vector>

#include "tg_references.h"

namespace tgvtest {

class FakeTable : public tg::FieldTable {
public:
    std::vector<tg::FieldView> fields;
    int locks = 0, unlocks = 0, changedCalls = 0, uppercaseRuns = 0;

    FakeTable() { tg::SetFieldTable(this); }
    ~FakeTable() override { tg::SetFieldTable(nullptr); }

    int Add(int kind, const std::string& name, const std::string& value, char marker = ' ',
            const std::string& source = "", const std::string& mask = "") {
        tg::FieldView f;
        f.inUse = true;
        f.kind = kind;
        f.name = name;
        f.value = value;
        f.marker = marker;
        f.source = source;
        f.mask = mask;
        fields.push_back(f);
        return static_cast<int>(fields.size()) - 1;
    }
    int Count() const override { return static_cast<int>(fields.size()); }
    bool Read(int i, tg::FieldView& out) const override {
        if (i < 0 || i >= Count()) return false;
        out = fields[static_cast<size_t>(i)];
        return true;
    }
    void WriteValue(int i, const std::string& v) override { fields[static_cast<size_t>(i)].value = v; }
    void WriteMask(int i, const std::string& m) override { fields[static_cast<size_t>(i)].mask = m; }
    void SetCounterLabelNumber(int i, int number) override { fields[static_cast<size_t>(i)].counter.labelNumber = number; }
    void WritePart(int i, int part, const std::string& text) override {
        fields[static_cast<size_t>(i)].parts[static_cast<size_t>(part)].text = text;
    }
    std::string PartText(int i, int part) const { return fields[static_cast<size_t>(i)].parts[static_cast<size_t>(part)].text; }
    void UppercaseDriverFontTexts() override { ++uppercaseRuns; }
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    void FieldChanged(int, int) override { ++changedCalls; }
};

}  // namespace tgvtest
