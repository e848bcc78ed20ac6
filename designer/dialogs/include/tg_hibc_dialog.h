// The HIBC dialog: the operator composes HIBC LIC or UCC/EAN structured
// data for a barcode field or a Codablock F field from its elements.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_structured_data.h"

namespace tg {

// What the dialog is opened on.
struct HibcDialogContext {
    bool codablock = false;          // a Codablock F field; else a barcode field
    int barType = 0;                 // barcode fields: 101, 102, 108 or 113
    bool uccEan = false;             // Codablock F: its EAN/UCC box
    std::uint8_t structFlags = 0;    // StructuredDataFlags of the field
    std::uint8_t variable = 0;       // VariableElementFlags of the field
    HibcElementBlock block{};        // Codablock F: the field's element block
    bool existing = false;           // the field exists (not being created)
    std::string name;                // the field's name, for the link to a primary
    std::string content;             // the field's current text
};

// What OK composed.
struct HibcDialogResult {
    int kind = kStructNone;
    std::string mask, data, twoLine;
    std::uint8_t structFlags = 0;    // bits 0..2 set for the structure, bit 3 kept
    std::uint8_t variable = 0;       // with "Keep format" as bit 64
    HibcElementBlock block{};
};

// Runs "HIBC" over owner; true after OK (result filled), false after Cancel.
bool RunHibcDialog(HWND owner, const HibcDialogContext& context, HibcDialogResult* result);
INT_PTR CALLBACK HibcDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace tg
