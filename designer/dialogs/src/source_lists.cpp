// The data-source lists of the field dialogs.
#include <string>

#include "tg_dialog_services.h"
#include "tg_field_dialogs.h"
#include "tg_formula.h"

namespace tg {

void FillSourceNameListEx(HWND dialog, int control, char marker, const char* current, int server, int limit,
                          int lineTokens) {
    if (marker != kSourceExpression && marker != kSourceDatabase) return;
    auto add = [&](const char* text) {
        SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    };
    SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
    if (marker == kSourceExpression) {
        char name[kFieldNameMax + 1];
        for (int more = EnumFieldNames(1, name); more; more = EnumFieldNames(0, name)) add(name);
        if (lineTokens) {
            add("\"\\r\\n\"");
            add("\" \"");
        } else {
            std::string formula;
            for (int more = FormulaEnumNames(1, formula); more; more = FormulaEnumNames(0, formula))
                add(("$" + formula).c_str());
        }
    } else {
        char column[kServerNameChars];
        ServerLinks& links = ServerLinkServices();
        for (int first = 1; links.GetServerName(first, server, column); first = 0) add(column);
    }
    if (current && *current) {
        LRESULT at = SendDlgItemMessageA(dialog, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(current));
        if (at != CB_ERR) SendDlgItemMessageA(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    if (limit) SendDlgItemMessageA(dialog, control, CB_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

void FillSourceNameList(HWND dialog, int control, char marker, const char* current, int server) {
    FillSourceNameListEx(dialog, control, marker, current, server, 100, 0);
}

}  // namespace tg
