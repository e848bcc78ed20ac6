// Bases for the tests' fakes of the model's neighbours: every call does
// nothing and answers "none", so a fake overrides only what it watches.
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "tg_model_services.h"

namespace tgtest_model {

struct NullModelShell : tg::ModelShell {
    void ShowMessage(int, int) override {}
    void Beep() override {}
    void UndoHistoryFull(bool) override {}
};

struct NullModelFormulas : tg::ModelFormulas {
    bool FormulaIsValid(const char*) override { return false; }
    void EnumFormulaNames(std::vector<std::string>&) override {}
    void ScanNumberFormat(const char*, char&, char&) override {}
};

// The program must provide every one of these calls itself.
static_assert(std::is_abstract_v<tg::ModelShell> && std::is_abstract_v<tg::ModelFormulas>, "unwired calls");

}  // namespace tgtest_model
