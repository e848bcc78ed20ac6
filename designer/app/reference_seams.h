// Tagdesk's objects behind the seams of the value engine's references and
// the refresh's symbol fields: the print engine's counters, the symbol
// fields' GS1 and magnetic stripe rules, and the template fields built again.
#pragma once
#include <cstdint>
#include <string>

#include "tg_references.h"
#include "tg_refresh.h"

namespace tagdesk {

// What the references ask of the print engine and the symbol fields: the
// counter value the engine forms for the label being printed, the Code 128
// function bytes dropped, and AI 00 found in GS1-128 data.
class EngineReferenceServices : public tg::ReferenceServices {
public:
    bool CounterValue(int index, std::string& value) override;
    std::string StripSpecialCodes(const std::string& text) override;
    bool HoldsAi00(const std::string& value) override;
};

// A multi-line text or symbol whose template names a changed field is built
// again at once and redrawn.
class RefreshingTemplateFields : public tg::TemplateFieldServices {
public:
    void RefreshTemplateField(int index, int kind, const std::string& templateText) override;
};

// The refresh's symbol fields: GS1 check digits and magnetic stripe tracks
// from the symbol fields' own rules; the sizes are the encoders' (below the
// composition).
class SymbolFieldRules : public tg::SymbolFields {
public:
    void ApplyAiCheckDigits(std::string& text) override;
    std::string ResolveMagstripeSource(int index, const std::string& source) override;
    std::string GetMagstripeTrack(std::uint32_t block, int track) override;
    void SetMagstripeTrack(std::uint32_t& block, const std::string& text, int track) override;
};

}  // namespace tagdesk
