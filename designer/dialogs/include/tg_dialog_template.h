// Dialog templates built in memory, so a static library carries its dialogs
// without a resource script.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace tg {

class DialogTemplate {
public:
    DialogTemplate(const std::string& title, int width, int height,
                   DWORD style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // Standard classes: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x85 combo box.
    DialogTemplate& Add(WORD classAtom, int id, const std::string& text, int x, int y, int w, int h, DWORD style);
    DialogTemplate& Button(int id, const std::string& text, int x, int y, int w, int h, DWORD kind = BS_PUSHBUTTON);
    DialogTemplate& Check(int id, const std::string& text, int x, int y, int w, int h);
    DialogTemplate& Radio(int id, const std::string& text, int x, int y, int w, int h, bool firstOfGroup);
    DialogTemplate& Edit(int id, int x, int y, int w, int h, DWORD extra = 0);
    DialogTemplate& Label(int id, const std::string& text, int x, int y, int w, int h);
    const DLGTEMPLATE* Get() const;

private:
    void AlignDword();
    void AppendString(const std::string& s);
    std::vector<WORD> words_;
    WORD count_ = 0;
};

}  // namespace tg
