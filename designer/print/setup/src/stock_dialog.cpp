// The label stock dialog: the stock files of the program directory, the
// name checks of Open and Save, and what the sheet does with the choice.
// A stock is read into the sheet's working copies and saved from them, so
// the label changes only when the sheet's OK commits them.
#include <windows.h>
#include <windowsx.h>

#include <cstring>

#include "setup_internal.h"
#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_print_driver.h"

namespace tgprint {

namespace {

const tg::DialogTextPair kStockTexts[] = {
    {0, kTextStockCaption},
    {IDC_STOCK_CAPTION, kTextAvailableStocks},
    {IDC_STOCK_OPEN, kTextStockOpen},
    {IDC_STOCK_SAVE, kTextStockSave},
    {IDCANCEL, 20041},
    {0, 0},
};

constexpr std::size_t kStockExtensionChars = 4;  // ".STK"

std::string Text(int number, const char* fallback) {
    char text[200] = {};
    if (tg::LoadLangString(number, text, sizeof text) > 0 && text[0]) return text;
    return fallback;
}

int StockMessage(HWND dialog, int number, const char* fallback, UINT flags) {
    const std::string caption = Text(kTextStockCaption, "Label Stocks");
    return MessageBoxA(dialog, Text(number, fallback).c_str(), caption.c_str(), flags);
}

std::string TypedName(HWND dialog) {
    char name[kStockNameChars + 1] = {};
    GetDlgItemTextA(dialog, IDC_STOCK_NAME, name, sizeof name);
    return name;
}

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void FillStockList(HWND dialog) {
    tg::LocaliseDialog(dialog, kStockTexts);
    HWND list = GetDlgItem(dialog, IDC_STOCK_NAME);
    if (!list) return;
    ComboBox_LimitText(list, kStockNameChars);
    std::vector<std::string> files;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(tg::StockFilePath("*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    for (const std::string& name : StockListNames(files)) ComboBox_AddString(list, name.c_str());
}

// Open and Save: an empty name (or one that leaves the program directory)
// is refused, the dialog stays.
void StockDlgCommand(HWND dialog, int id) {
    auto* choice = reinterpret_cast<StockChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (id) {
    case IDC_STOCK_OPEN: {
        const std::string name = TypedName(dialog);
        if (!StockNameAllowed(name)) {
            StockMessage(dialog, kTextStockNameEmpty, "Please enter the name of a stock.", MB_OK | MB_ICONSTOP);
            return;
        }
        const std::string path = tg::StockFilePath(name.c_str());
        if (!FileExists(path)) {
            StockMessage(dialog, kTextStockMissing, "This stock does not exist.", MB_OK | MB_ICONSTOP);
            return;
        }
        if (choice) choice->stockPath = path;
        EndDialog(dialog, IDC_STOCK_OPEN);
        return;
    }
    case IDC_STOCK_SAVE: {
        const std::string name = TypedName(dialog);
        if (!StockNameAllowed(name)) {
            StockMessage(dialog, kTextStockNameEmpty, "Please enter the name of a stock.", MB_OK | MB_ICONSTOP);
            return;
        }
        if (FileExists(tg::StockFilePath(StockSaveName(name).c_str())) &&
            StockMessage(dialog, kTextStockExists, "This stock exists already. Replace it?",
                         MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        const std::size_t dot = name.rfind('.');
        if (choice) choice->newStockName = dot == std::string::npos ? name : name.substr(0, dot);
        EndDialog(dialog, IDC_STOCK_SAVE);
        return;
    }
    case IDCANCEL:
    case IDOK:
        EndDialog(dialog, id);
        return;
    }
}

void SetStockName(tg::LabelSettings& s, const std::string& name) {
    std::memset(s.stockName, 0, sizeof s.stockName);
    std::memcpy(s.stockName, name.data(), std::min(name.size(), sizeof s.stockName));
}

std::string BaseName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    const std::size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// The stock file's reader and writer work on the label itself: around them
// the label's values are kept aside and the working copies stand in.
class LabelSetAside {
public:
    LabelSetAside() : settings_(tg::Model().settings), stock_(tg::Model().links.stock) {}
    ~LabelSetAside() {
        tg::Model().settings = settings_;
        tg::Model().links.stock = stock_;
    }
    LabelSetAside(const LabelSetAside&) = delete;
    LabelSetAside& operator=(const LabelSetAside&) = delete;

private:
    tg::LabelSettings settings_;
    tg::StockPart stock_;
};

void OpenStock(HWND page, const std::string& path) {
    SetupSheetState& st = SheetState();
    {
        const tg::LabelSettings before = WorkingSettings();
        LabelSetAside aside;
        if (!tg::ReadStockFile(path.c_str())) {
            WorkingSettings() = before;
            SheetShell().ShowMessage(kMsgStockUnreadable, path.c_str(), MB_OK | MB_ICONSTOP);
            return;
        }
        WorkingSettings() = tg::Model().settings;
        st.setupLinks.stock = tg::Model().links.stock;
    }
    SetStockName(WorkingSettings(), BaseName(path).substr(0, kStockLabelNameChars));
    SelectLabelPrinter(page);
    tg::App().newLabel = 0;
    st.applyingPrinter = true;
    ApplyNewPrinter(page);
    st.applyingPrinter = false;
    UpdateSetupSheetCaption(page);
    ShowMaxSizes(page);
}

void SaveStock(HWND page, const std::string& typed) {
    const std::string name = StockSaveName(typed);
    SetStockName(WorkingSettings(), name);
    if (ReadPrinterChoice(page)) SelectLabelPrinter(page);
    if (!CollectSetupPages(page)) return;
    LabelSetAside aside;
    tg::Model().settings = WorkingSettings();
    tg::Model().links.stock = SheetState().setupLinks.stock;
    tg::CreateStockFile(name.c_str());
}

}  // namespace

std::vector<std::string> StockListNames(const std::vector<std::string>& fileNames) {
    std::vector<std::string> names;
    for (const std::string& file : fileNames)
        names.push_back(file.size() > 3 ? file.substr(0, file.size() - kStockExtensionChars) : file);
    return names;
}

bool StockNameAllowed(const std::string& typed) {
    if (typed.find_first_of("\\/:*?\"<>|") != std::string::npos) return false;
    const std::size_t dot = typed.rfind('.');
    return !(dot == std::string::npos ? typed : typed.substr(0, dot)).empty();
}

std::string StockSaveName(const std::string& typed) {
    const std::size_t dot = typed.rfind('.');
    return (dot == std::string::npos ? typed : typed.substr(0, dot)).substr(0, kStockLabelNameChars);
}

INT_PTR CALLBACK StockDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lp);
        FillStockList(dialog);
        return TRUE;
    case WM_COMMAND:
        StockDlgCommand(dialog, LOWORD(wp));
        return TRUE;
    case WM_NOTIFY:
        return TRUE;
    }
    return FALSE;
}

INT_PTR RunStockDialog(HWND owner, StockChoice& choice) {
    choice = StockChoice{};
    return tg::DialogBoxNested(tg::Program().instance, "DIALOG_STOCK", owner, StockDlgProc,
                               reinterpret_cast<LPARAM>(&choice));
}

void OpenLabelStocks(HWND page) {
    StockChoice choice;
    // The printer choice and the list are the printer page's, whichever
    // page's button opened the dialog.
    HWND printer = SheetState().pages[kPrinterPageIndex];
    if (!printer) printer = page;
    switch (RunStockDialog(page, choice)) {
    case IDC_STOCK_OPEN:
        OpenStock(printer, choice.stockPath);
        break;
    case IDC_STOCK_SAVE:
        SaveStock(printer, choice.newStockName);
        break;
    }
}

}  // namespace tgprint
