// Tagdesk's objects behind the designer's seams whose neighbour is the
// shell: message boxes, language texts, the caption and the edit password,
// the shell's settings for the value engine, the print log's field lines
// and the counter file's failures (the dialogs' in dialog_seams.h).
#pragma once
#include <string>
#include <vector>

#include "tg_counters.h"
#include "tg_date_settings.h"
#include "tg_format_chars.h"
#include "tg_label_doc.h"
#include "tg_model_services.h"
#include "tg_print_log.h"

namespace tagdesk {

class ShellModelServices : public tg::ModelShell {
public:
    void ShowMessage(int message, int argumentText) override;
    void Beep() override;
    void UndoHistoryFull(bool redoList) override;
};

class ShellFilesServices : public tg::FilesShell {
public:
    int ShowMessage(int message, const char* argument, UINT flags) override;
    void Beep() override;
    std::string LoadText(int textId) override;
    void SetCaption(const char* caption) override;
    std::string CurrentCaption() override;
    bool EditPasswordGiven() override;
    void DestroyPrintModeWindows() override;
};

// The language file's texts (month and day names of the date settings).
class LanguageFileTexts : public tg::LanguageTexts {
public:
    std::string Text(int textNumber) override;
};

// The mask characters of the options record and the separators of the
// program record.
class ShellValueSettings : public tg::ValueSettings {
public:
    tg::FormatChars Characters() override;
    tg::NumberSeparators Separators() override;
    bool SkipCode128Fnc() override;
};

// The print log's field lines come from the model's field table, locked
// while the lines are written.
class ModelLogFields : public tg::LogFieldSource {
public:
    std::vector<tg::LogFieldInfo> Fields() override;
    void Lock() override;
    void Unlock() override;
};

// A counter file that cannot be written is reported to the operator.
class ShellCounterFileReport : public tg::CounterFileReport {
public:
    void WriteFailed(const std::string& file) override;
};

// The message the operator sees when the counter file cannot be written.
constexpr int kMsgCannotWrite = 46;

}  // namespace tagdesk
