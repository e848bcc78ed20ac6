// The format-character list's language texts as the program's English file
// has them, one of them missing when asked; installed as the text dialogs'
// shell for the object's lifetime.
#pragma once
#include <string>

#include "tg_dialogs_no_program.h"
#include "tg_text_dialogs.h"

namespace dialogtest {

class FormatListTexts : public tg::NoProgramTextDialogShell {
public:
    explicit FormatListTexts(int missing = 0) : missing_(missing) { tg::SetTextDialogShell(this); }
    ~FormatListTexts() override { tg::SetTextDialogShell(nullptr); }
    std::string Text(int number) override {
        static const char* const kTexts[] = {"_ Any character", "* From other field", "\\ Letter or digit",
                                             "| Capital letters", "~ Digit, + or -", "^ Digit"};
        if (number == missing_ || number < 1280 || number > 1285) return {};
        return kTexts[number - 1280];
    }
    void RefitFreeAngleText(int /*index*/) override {}

private:
    int missing_;
};

}  // namespace dialogtest
