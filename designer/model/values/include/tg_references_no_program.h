// What the references get with no program installed around them: no
// counter value is formed, texts keep their function bytes, no data holds
// AI 00, and the template fields wait for the next refresh of the variable
// fields. The references fall back on them, and tests build their fakes on
// them; the program's own classes derive from the interfaces.
#pragma once
#include "tg_references.h"

namespace tg {

class NoProgramReferenceServices : public ReferenceServices {
public:
    bool CounterValue(int, std::string&) override { return false; }
    std::string StripSpecialCodes(const std::string& text) override { return text; }
    bool HoldsAi00(const std::string&) override { return false; }
};

class NoProgramTemplateFields : public TemplateFieldServices {
public:
    void RefreshTemplateField(int, int, const std::string&) override {}
};

}  // namespace tg
