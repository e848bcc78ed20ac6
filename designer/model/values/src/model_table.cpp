#include <cstring>

#include "tg_date_macros.h"
#include "tg_formula.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_values_model.h"

namespace tg {
namespace {

// The model's own source names: split slots or long-value blocks.
class ModelRecordContent : public RecordContent {
public:
    std::string SourceName(const FieldRecord& r) override {
        char buf[512] = "";
        GetFieldSourceName(r.kind, r.kd, buf);
        return std::string(buf);
    }
    // A linked text takes its source from its own start position, as it
    // prints; 0 counts as the first character.
    int StartPosition(const FieldRecord& r) override {
        if (r.kind != kKindText && r.kind != kKindCounterText) return 1;
        const int start = r.kd.raw[kTextStartPosition];
        return start < 1 ? 1 : start;
    }
};

// Runs f on a record view of the locked table.
template <typename F>
auto WithTable(F&& f) {
    ModelState& m = Model();
    FieldRecord* p = FieldTableLock(m.table);
    ModelRecordContent content;
    RecordFieldTable t(p, p ? m.slotCount : 0, &content);
    auto result = f(t);
    FieldTableUnlock(m.table);
    return result;
}

}  // namespace

int ModelFieldTable::Count() const { return Model().table ? Model().slotCount : 0; }

bool ModelFieldTable::Read(int index, FieldView& out) const {
    return WithTable([&](RecordFieldTable& t) { return t.Read(index, out); });
}

void ModelFieldTable::WriteValue(int index, const std::string& value) {
    WithTable([&](RecordFieldTable& t) {
        t.WriteValue(index, value);
        return 0;
    });
    Model().labelChanged = true;
}

void ModelFieldTable::WriteMask(int index, const std::string& mask) {
    WithTable([&](RecordFieldTable& t) {
        t.WriteMask(index, mask);
        return 0;
    });
}

void ModelFieldTable::SetCounterLabelNumber(int index, int number) {
    WithTable([&](RecordFieldTable& t) {
        t.SetCounterLabelNumber(index, number);
        return 0;
    });
}

void ModelFieldTable::WritePart(int index, int part, const std::string& text) {
    WithTable([&](RecordFieldTable& t) {
        t.WritePart(index, part, text);
        return 0;
    });
    Model().labelChanged = true;
}

void ModelFieldTable::UppercaseDriverFontTexts() { tg::UppercaseDriverFontTexts(); }

void ModelFieldTable::Lock() { FieldTableLock(Model().table); }
void ModelFieldTable::Unlock() { FieldTableUnlock(Model().table); }

void ModelFieldTable::FieldChanged(int index, int mode) {
    if (listener_) listener_->FieldChanged(index, mode);
}

bool ValueEngineFormulas::FormulaIsValid(const char* e) { return tg::FormulaIsValid(1, e ? e : "") != 0; }

int ValueEngineFormulas::FindFieldInExpression(const char* part) { return tg::FindFieldInExpression(part ? part : ""); }

void ValueEngineFormulas::EnumFormulaNames(std::vector<std::string>& names) {
    std::string n;
    for (int more = FormulaEnumNames(1, n); more; more = FormulaEnumNames(0, n)) names.push_back(n);
}

void ValueEngineFormulas::ScanNumberFormat(const char* format, char& decimal, char& thousands) {
    tg::ScanNumberFormat(format ? format : "", &decimal, &thousands);
}

void ValueEngineFormulas::UppercaseOutsideDateCodes(char* text) {
    if (!text) return;
    std::string s = text;
    tg::UppercaseOutsideDateCodes(s);  // keeps the length
    std::memcpy(text, s.data(), s.size());
}

}  // namespace tg
