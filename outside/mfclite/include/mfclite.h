// Property pages, a property sheet in wizard mode and a modal dialog, each a
// C++ object behind its Win32 dialog procedure. No exception leaves a
// procedure: a handler that throws is reported through OnError.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace mfl {

// Window texts and list helpers shared by the pages.
std::string WindowText(HWND w);
std::string ListText(HWND list, int index, bool comboBox = false);
std::vector<std::string> ListItems(HWND list, bool comboBox = false);

class Window {
public:
    virtual ~Window() = default;
    HWND Hwnd() const { return hwnd; }
    HWND Item(int id) const { return GetDlgItem(hwnd, id); }
    void Enable(int id, bool on) const { EnableWindow(Item(id), on ? TRUE : FALSE); }
    void SetItemText(int id, const std::string& text) const { SetDlgItemTextA(hwnd, id, text.c_str()); }
    std::string ItemText(int id) const { return WindowText(Item(id)); }

protected:
    // Called when a handler threw; the window stays usable.
    virtual void OnError() {}
    HWND hwnd = nullptr;
};

class PropertyPage : public Window {
public:
    PropertyPage(HINSTANCE module, int templateId) : module(module), templateId(templateId) {}
    void SetTitle(const std::string& t) {
        title = t;
        useTitle = true;
    }
    PROPSHEETPAGEA Describe();
    HWND SheetWindow() const { return hwnd ? GetParent(hwnd) : nullptr; }
    void PostWizardButtons(DWORD flags) const {
        PostMessageA(SheetWindow(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
    }
    void PressButton(int button) const { SendMessageA(SheetWindow(), PSM_PRESSBUTTON, button, 0); }
    void EnableSheetButton(int id, bool on) const { EnableWindow(GetDlgItem(SheetWindow(), id), on ? TRUE : FALSE); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // TRUE: the page is shown.
    virtual BOOL OnSetActive() { return TRUE; }
    // 0: go on; -1: stay.
    virtual LRESULT OnWizardNext() { return 0; }
    virtual LRESULT OnWizardBack() { return 0; }
    // TRUE: the sheet may close.
    virtual BOOL OnWizardFinish() { return TRUE; }
    virtual BOOL OnCommand(WORD id, WORD code, HWND control) {
        (void)id, (void)code, (void)control;
        return FALSE;
    }
    // A brush for WM_CTLCOLORSTATIC, or nullptr for the default.
    virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control) {
        (void)dc, (void)control;
        return nullptr;
    }

private:
    static INT_PTR CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);
    HINSTANCE module;
    int templateId;
    std::string title;
    bool useTitle = false;
};

// A property sheet in wizard mode over the pages given; OnInitialized runs
// once its window exists.
class WizardSheet {
public:
    virtual ~WizardSheet() = default;
    void AddPage(PropertyPage* page) { pages.push_back(page); }
    // The sheet's modal run: >0 finished, 0 cancelled, -1 failed.
    INT_PTR DoModal(const std::string& caption);
    HWND Hwnd() const { return hwnd; }

protected:
    virtual void OnInitialized() {}

private:
    static int CALLBACK Callback(HWND w, UINT msg, LPARAM lp);
    std::vector<PropertyPage*> pages;
    HWND hwnd = nullptr;
};

// A modal dialog from a template of the module.
class Dialog : public Window {
public:
    Dialog(HINSTANCE module, int templateId) : module(module), templateId(templateId) {}
    INT_PTR DoModal(HWND owner = nullptr);
    void End(INT_PTR result) const { EndDialog(hwnd, result); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual BOOL OnCommand(WORD id, WORD code, HWND control) {
        (void)id, (void)code, (void)control;
        return FALSE;
    }

private:
    static INT_PTR CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    HINSTANCE module;
    int templateId;
};

}  // namespace mfl
