#include "tg_dialog_template.h"

namespace tg {

DialogTemplate::DialogTemplate(const std::string& title, int width, int height, DWORD style) {
    DLGTEMPLATE t{};
    t.style = style | DS_SETFONT;
    t.cx = static_cast<short>(width);
    t.cy = static_cast<short>(height);
    const WORD* p = reinterpret_cast<const WORD*>(&t);
    words_.assign(p, p + sizeof t / sizeof(WORD));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // standard class
    AppendString(title);
    words_.push_back(8);
    AppendString("MS Shell Dlg");
}

void DialogTemplate::AlignDword() {
    if (words_.size() % 2) words_.push_back(0);
}

void DialogTemplate::AppendString(const std::string& s) {
    for (unsigned char c : s) words_.push_back(c);  // the texts are single-byte Latin-1
    words_.push_back(0);
}

DialogTemplate& DialogTemplate::Add(WORD classAtom, int id, const std::string& text, int x, int y, int w, int h,
                                    DWORD style) {
    AlignDword();
    DLGITEMTEMPLATE it{};
    it.style = style | WS_CHILD | WS_VISIBLE;
    it.x = static_cast<short>(x);
    it.y = static_cast<short>(y);
    it.cx = static_cast<short>(w);
    it.cy = static_cast<short>(h);
    it.id = static_cast<WORD>(id);
    const WORD* p = reinterpret_cast<const WORD*>(&it);
    words_.insert(words_.end(), p, p + sizeof it / sizeof(WORD));
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    AppendString(text);
    words_.push_back(0);  // no creation data
    ++count_;
    reinterpret_cast<DLGTEMPLATE*>(words_.data())->cdit = count_;
    return *this;
}

DialogTemplate& DialogTemplate::Button(int id, const std::string& text, int x, int y, int w, int h, DWORD kind) {
    return Add(0x80, id, text, x, y, w, h, kind | WS_TABSTOP);
}

DialogTemplate& DialogTemplate::Check(int id, const std::string& text, int x, int y, int w, int h) {
    return Add(0x80, id, text, x, y, w, h, BS_AUTOCHECKBOX | WS_TABSTOP);
}

DialogTemplate& DialogTemplate::Radio(int id, const std::string& text, int x, int y, int w, int h, bool first) {
    return Add(0x80, id, text, x, y, w, h, BS_AUTORADIOBUTTON | WS_TABSTOP | (first ? WS_GROUP : 0));
}

DialogTemplate& DialogTemplate::Edit(int id, int x, int y, int w, int h, DWORD extra) {
    return Add(0x81, id, "", x, y, w, h, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | extra);
}

DialogTemplate& DialogTemplate::Label(int id, const std::string& text, int x, int y, int w, int h) {
    return Add(0x82, id, text, x, y, w, h, SS_LEFT);
}

const DLGTEMPLATE* DialogTemplate::Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

}  // namespace tg
