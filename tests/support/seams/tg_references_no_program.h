// What the references get with no program installed around them: no counter
// value is formed, texts keep their function bytes, no data holds AI 00, and
// the template fields wait for the next refresh of the variable fields. The
// tests' fakes build on them, overriding only what they watch; a test
// installs them itself, as nothing in the program stands in for a missing
// one.
#pragma once
#include "tg_installed.h"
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

// The references' bases, installed for a test's life.
struct NoProgramReferences {
    tgtest::Installed<NoProgramReferenceServices, &SetReferenceServices> services;
    tgtest::Installed<NoProgramTemplateFields, &SetTemplateFieldServices> templates;
};

}  // namespace tg
