/*
 * Runs the modal wizard that picks a data source or alias, its tables, columns and filter,
 * previews the rows and saves the result as an alias. The pages share their choices through the
 * sheet's strings (sourceName, tableList, columnList, allColumnList, filterText, aliasName), which
 * they write on Next and read when they become active. Server work goes through the one session,
 * whose select list and filter are shared state too, so pages set them again before a query. In
 * alias mode the data-source page is left out and the tables page loads the saved alias instead.
 * The session's entry points connect first, run the sheet or the smaller selection dialog, and
 * judge success by whether a name is left at the end.
 */
#include "wizard.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "exports_internal.h"
#include "wizard_ids.h"
#include "zumo_server_ids.h"

namespace zumo {
namespace {

constexpr const char* kMessageCaption = "Zumo Message...";
// The preview reads rows with these texts (Part of the row format).
constexpr const char* kRowSeparator = "###";
// Requested in place of empty fields, so that a row of blanks still comes back as text and does
// not look like the end of the rows.
constexpr const char* kEmptyField = "(empty)";
// Upper bound for one preview page whatever the page size: FillRows stops at the smaller of the
// two.
constexpr int kPreviewRowLimit = 200;
// The position matches the operator radio buttons, whose ids count up from
// IDC_FILTER_OPERATOR_FIRST. The blanks around the signs let ConditionLine join column and value
// directly.
constexpr const char* kOperatorTexts[] = {" = ", " <> ", " > ", " >= ", " < ", " <= "};
// The padding is for display; comparisons trim it first. The last entry matches no keyword, and
// ConnectorKind therefore reports it as 4, the parentheses.
constexpr const char* kConnectors[] = {"AND ", "OR   ", "NOT ", "( ... )  "};
// Indents conditions below their connectors in the filter list. JoinLines trims it off again, so
// it does not reach the SQL text.
constexpr const char* kLinePrefix = "   ";

std::string TrimBlanksTabs(const std::string& s) { return TrimSpacesTabs(s); }

LRESULT Send(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(w, msg, wp, lp); }
void AddString(HWND list, const std::string& s, bool combo = false) {
    Send(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
}
// Gives -1 when nothing is selected, for both kinds of list. In a multiple-selection list box
// LB_GETCURSEL gives the item with the focus rectangle, which MoveCaret builds on.
int SelectedIndex(HWND list, bool combo = false) {
    return static_cast<int>(Send(list, combo ? CB_GETCURSEL : LB_GETCURSEL));
}
std::string SelectedText(HWND list, bool combo = false) {
    int i = SelectedIndex(list, combo);
    return i < 0 ? std::string() : mfl::ListText(list, i, combo);
}
int Count(HWND list, bool combo = false) { return static_cast<int>(Send(list, combo ? CB_GETCOUNT : LB_GETCOUNT)); }
// A single-selection list box answers LB_ERR, which is negative, so callers test for > 0 rather
// than for nonzero.
int SelCount(HWND list) { return static_cast<int>(Send(list, LB_GETSELCOUNT)); }
// Gives the selected indices in ascending order; MoveSelectedItems depends on that order. An error
// or empty selection gives an empty vector.
std::vector<int> SelItems(HWND list) {
    int n = SelCount(list);
    std::vector<int> out(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) Send(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(out.data()));
    return out;
}
// The start index -1 searches the whole list from the top. The match covers the full text but
// ignores case.
int FindExact(HWND list, const std::string& s, bool combo = false) {
    return static_cast<int>(
        Send(list, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str())));
}
// Writes "A, B" for the items A and B, the form that ListOf reads back and the session takes as a
// select list.
std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}
// The items of a ", "-joined list, trimmed.
std::vector<std::string> ListOf(const std::string& list) {
    std::vector<std::string> out;
    std::string item;
    // GetListItem finds just those items that end in a comma, so one is added for the last. "A, B"
    // becomes "A, B,": n = 1 gives "A", n = 2 gives " B", trimmed to "B", and n = 3 returns 0 and
    // ends the loop.
    for (int n = 1; CUIDSPropSheet::GetListItem(list + ",", item, n); ++n) {
        item = CUIDSPropSheet::TrimSpaces(item, true, true);
        // A blank item ends the list, and whatever follows it is not read.
        if (item.empty()) break;
        out.push_back(item);
    }
    return out;
}
// Moves the caret item of one list to the other.
void MoveCaret(HWND from, HWND to) {
    // The caret item is moved whether or not it is selected, which suits a double-click. The text
    // is read before the deletion, because the index then belongs to the next item.
    int i = SelectedIndex(from);
    if (i < 0) return;
    std::string s = mfl::ListText(from, i);
    Send(from, LB_DELETESTRING, static_cast<WPARAM>(i));
    AddString(to, s);
}
// Index -1 makes LB_SETSEL apply to the whole of a multiple-selection list. The message sends no
// LBN_SELCHANGE, so handlers can call this without calling themselves again.
void SelectAll(HWND list, bool on) { Send(list, LB_SETSEL, on ? TRUE : FALSE, -1); }
void Message(const std::string& text) { MessageBoxA(GetFocus(), text.c_str(), kMessageCaption, MB_OK); }

}  // namespace

// Moves the selected items in list order. The indices are collected before the first deletion,
// since deleting changes the selection.
void MoveSelectedItems(HWND from, HWND to) {
    std::vector<int> items = SelItems(from);
    for (size_t k = 0; k < items.size(); ++k) {
        // Each earlier deletion shifted the remaining items up by one. With 1, 3 and 4 selected,
        // the deletions happen at 1, 2 and 2.
        int at = items[k] - static_cast<int>(k);
        std::string s = mfl::ListText(from, at);
        Send(from, LB_DELETESTRING, static_cast<WPARAM>(at));
        AddString(to, s);
    }
}

// ===== sheet =====
CUIDSPropSheet::CUIDSPropSheet(DataSourceSession& session, const std::string& startAlias, bool aliasMode)
    : session(session), aliasMode(aliasMode) {
    // An alias already names its source, so alias mode starts at the tables page and
    // dataSourcePage stays null. Code that reaches for that page must allow for this.
    if (aliasMode) {
        aliasName = startAlias;
    } else {
        dataSourcePage = std::make_unique<CUIPP_DSource>(*this);
        AddPage(dataSourcePage.get());
    }
    // The sheet owns the pages through its smart pointers and AddPage gets plain ones, so the
    // pages live as long as the sheet. Their constructors already ask the sheet for title texts,
    // which is why session is set in the initializer list.
    tablesPage = std::make_unique<CUIPP_Tables>(*this);
    columnsPage = std::make_unique<CUIPP_Columns>(*this);
    filterPage = std::make_unique<CUIPP_Filter>(*this);
    previewPage = std::make_unique<CUIPP_PreView>(*this);
    employPage = std::make_unique<CUIPP_Employ>(*this);
    // The order in this list is the order in which the wizard shows the pages.
    for (mfl::PropertyPage* p : std::initializer_list<mfl::PropertyPage*>{
             tablesPage.get(), columnsPage.get(), filterPage.get(), previewPage.get(), employPage.get()})
        AddPage(p);
}

CUIDSPropSheet::~CUIDSPropSheet() = default;

// The first page depends on the mode. The tables page uses this both to load the alias and to
// leave out the Back button.
bool CUIDSPropSheet::IsFirstPage(const mfl::PropertyPage* page) const {
    return aliasMode ? page == tablesPage.get() : page == dataSourcePage.get();
}

void CUIDSPropSheet::OnInitialized() {
    static const struct {
        const char* key;
        int id;
    } kButtons[] = {{"IDCANCEL", IDCANCEL}, {"ID_WIZBACK", ID_WIZBACK}, {"ID_WIZNEXT", ID_WIZNEXT}, {"ID_WIZFINISH", ID_WIZFINISH}};
    // A key without a text in the language table leaves the button with the caption it already
    // has.
    for (const auto& b : kButtons) {
        std::string t = Text(b.key);
        if (!t.empty()) SetDlgItemTextA(Hwnd(), b.id, t.c_str());
    }
    EnableWindow(GetDlgItem(Hwnd(), ID_WIZBACK), FALSE);
}

// Shows the sheet until it closes, then closes the source it left open. A result of 0 or less
// means cancelled or failed, and clearing the names is how the entry points learn of it.
void CUIDSPropSheet::Run(const std::string& caption) {
    INT_PTR r = DoModal(caption);
    try {
        if (!session.IsSourceOpen()) return;
        session.CloseSource();
        if (r <= 0) {
            sourceName.clear();
            aliasName.clear();
            tableList.clear();
            columnList.clear();
            filterText.clear();
        }
    } catch (...) {
        // A server error while closing is not passed on, as the dialog is already gone. Clearing
        // the alias name is enough here, because both wizard entry points return 0 when it is
        // empty.
        if (r <= 0) aliasName.clear();
    }
}

// Fetches item n, counted from 1, from a list in which a comma ends each item. For "A,B," and n =
// 2 the search skips the comma at 1, starts at 2 and ends at the comma at 3, giving "B". Blanks
// are kept, and 0 is returned for an empty list or n below 1.
int CUIDSPropSheet::GetListItem(const std::string& list, std::string& item, int n) {
    item.clear();
    if (list.empty() || n < 1) return 0;
    size_t start = 0;
    for (int k = 1; k < n; ++k) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) return 0;
        start = comma + 1;
    }
    size_t end = list.find(',', start);
    // Text after the last comma does not count as an item, so callers add a comma to the list
    // first.
    if (end == std::string::npos) return 0;
    item = list.substr(start, end - start);
    // An empty item returns 0 just like a missing one, so a loop over n stops at the first gap.
    return item.empty() ? 0 : 1;
}

// Removes blanks but not tabs, at the chosen ends. Text made up of blanks comes back empty when
// either side is asked for.
std::string CUIDSPropSheet::TrimSpaces(const std::string& s, bool left, bool right) {
    size_t a = 0, b = s.size();
    if (left)
        while (a < b && s[a] == ' ') ++a;
    if (right)
        while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// ===== pages =====
WizardPage::WizardPage(CUIDSPropSheet& sheet, int templateId, const char* titleKey, bool alwaysTitle)
    : mfl::PropertyPage(Module(), templateId), sheet(sheet) {
    // A missing title text leaves the page's own title in place, except with alwaysTitle, where
    // even an empty text is set.
    std::string title = sheet.Text(titleKey);
    if (!title.empty() || alwaysTitle) SetTitle(title);
}

// Without a translation the control keeps its text from the dialog template, so a partly filled
// language table still gives a usable page.
void WizardPage::Translate(int id, const char* key) const {
    std::string t = sheet.Text(key);
    if (!t.empty()) SetItemText(id, t);
}

void WizardPage::OnError() { Message("The data-source server could not carry out the request."); }

// ---- data source ----
CUIPP_DSource::CUIPP_DSource(CUIDSPropSheet& s) : WizardPage(s, IDD_PP_1_DSOURCE, "IDD_PP_1_DSOURCE", true) {}

BOOL CUIPP_DSource::OnInitDialog() {
    Translate(IDC_BUTTON_CONNECT, "IDC_BUTTON_CONNECT");
    FillSourceList();
    return TRUE;
}

void CUIPP_DSource::FillSourceList() {
    // Also runs after the ODBC administrator closes, hence the reset before filling. Next stays
    // disabled because a refilled list does not mean that a source is open.
    HWND list = Item(IDC_SOURCE_LIST);
    Send(list, LB_RESETCONTENT);
    S().EnumDataSources(list, TRUE);
    if (Count(list) == 0) Enable(IDC_BUTTON_CONNECT, false);
    EnableSheetButton(ID_WIZNEXT, false);
    EnableSheetButton(ID_WIZBACK, false);
}

BOOL CUIPP_DSource::OnSetActive() {
    // Coming back from a later page finds the source still open, so Next is offered without
    // connecting again.
    if (S().IsSourceOpen()) {
        PostWizardButtons(kNext);
    } else {
        EnableSheetButton(ID_WIZNEXT, false);
        EnableSheetButton(ID_WIZBACK, false);
    }
    return TRUE;
}

LRESULT CUIPP_DSource::OnWizardNext() {
    HWND list = Item(IDC_SOURCE_LIST);
    // With nothing selected the name stored by Connect is kept.
    if (SelectedIndex(list) >= 0) sheet.sourceName = SelectedText(list);
    return 0;
}

// Opens the selected source and moves on to the next page. With nothing selected but a source
// already open, it moves on with that one.
void CUIPP_DSource::Connect() {
    std::string name = SelectedText(Item(IDC_SOURCE_LIST));
    if (!name.empty()) {
        // The open source is closed before the new name is set, so the session holds one open
        // source at a time.
        if (S().IsSourceOpen()) S().CloseSource();
        S().SetSourceName(name);
        S().OpenSource();
    }
    if (S().IsSourceOpen()) {
        PostWizardButtons(kNext);
        connectedName = name;
        Enable(IDC_BUTTON_CONNECT, false);
        // An empty name means the source opened earlier is still in use, so its stored name must
        // not be overwritten.
        if (!name.empty()) sheet.sourceName = name;
        PressButton(PSBTN_NEXT);
    } else {
        EnableSheetButton(ID_WIZNEXT, false);
        Enable(IDC_BUTTON_CONNECT, true);
    }
}

// Runs the system's ODBC administrator and waits for it, then refills the list and selects the
// first source that was not there before. The old names are put aside in a second list box first,
// because FillSourceList clears the original.
void CUIPP_DSource::OnODBCButton() {
    HWND list = Item(IDC_SOURCE_LIST), earlier = Item(IDC_EARLIER_LIST);
    for (const std::string& s : mfl::ListItems(list)) AddString(earlier, s);
    char system[MAX_PATH] = {0};
    GetSystemDirectoryA(system, MAX_PATH);
    std::string command = std::string(system) + "\\odbcad32.exe";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    // Without the administrator (Wine has none) nothing happens.
    if (GetFileAttributesA(command.c_str()) == INVALID_FILE_ATTRIBUTES ||
        !CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return;
    // The thread handle is not needed. The process handle stays open for the wait below and is
    // closed after it.
    CloseHandle(pi.hThread);
    // Disabling the page and the sheet makes the wait behave as modal: messages still flow, but
    // the user cannot press wizard buttons meanwhile.
    EnableWindow(Hwnd(), FALSE);
    EnableWindow(SheetWindow(), FALSE);
    // Waits in steps of 50 ms and empties the message queue between them, so that the wizard keeps
    // repainting while the administrator is open. One long wait would freeze its windows.
    while (WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    CloseHandle(pi.hProcess);
    // The windows are enabled again before SetForegroundWindow below, since a disabled window
    // cannot take the input.
    EnableWindow(SheetWindow(), TRUE);
    EnableWindow(Hwnd(), TRUE);
    FillSourceList();
    SetForegroundWindow(Hwnd());
    // Looks up the new names in the saved list and stops at the first without a match. If nothing
    // was added, no selection is made.
    for (int i = 0; i < Count(list); ++i) {
        std::string name = mfl::ListText(list, i);
        if (Send(earlier, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) == LB_ERR) {
            Send(list, LB_SETCURSEL, static_cast<WPARAM>(i));
            break;
        }
    }
}

BOOL CUIPP_DSource::OnCommand(WORD id, WORD code, HWND) {
    // A double-click on a source does the same as selecting it and pressing Connect.
    if ((id == IDC_BUTTON_CONNECT && code == BN_CLICKED) || (id == IDC_SOURCE_LIST && code == LBN_DBLCLK)) {
        Connect();
        return TRUE;
    }
    if (id == IDC_BUTTON_ODBC && code == BN_CLICKED) {
        OnODBCButton();
        return TRUE;
    }
    return FALSE;
}

// ---- two lists ----
void TwoListPage::UpdateButtons() {
    // The counts are read afresh from both lists, so this has to run after a change of selection
    // or content. With nothing selected on either side the four buttons are disabled.
    int a = SelCount(Item(availableId)), b = SelCount(Item(chosenId));
    Enable(IDC_BUTTON_SELECT_ALL_FROM, a > 0 || b > 0);
    Enable(IDC_BUTTON_UNSELECT_ALL_FROM, a > 0 || b > 0);
    Enable(IDC_BUTTON_MOVE_RIGHT, a > 0);
    Enable(IDC_BUTTON_MOVE_LEFT, b > 0);
}

bool TwoListPage::MoveCommand(WORD id, WORD code, bool* right) {
    HWND avail = Item(availableId), chosen = Item(chosenId);
    *right = false;
    // A double-click moves the one item under the caret, while the buttons move the whole
    // selection. The result tells the caller whether the command was handled here; right becomes
    // true for the move-right button alone.
    if (id == availableId && code == LBN_DBLCLK)
        MoveCaret(avail, chosen);
    else if (id == chosenId && code == LBN_DBLCLK)
        MoveCaret(chosen, avail);
    else if (id == IDC_BUTTON_MOVE_RIGHT && code == BN_CLICKED)
        MoveSelectedItems(avail, chosen), *right = true;
    else if (id == IDC_BUTTON_MOVE_LEFT && code == BN_CLICKED)
        MoveSelectedItems(chosen, avail);
    else
        return false;
    return true;
}

// Next needs at least one chosen item, because the later pages build their query from the chosen
// lists.
void TwoListPage::PostMoveButtons() const { PostWizardButtons(Count(Item(chosenId)) > 0 ? kBack | kNext : kBack); }

// ---- tables ----
CUIPP_Tables::CUIPP_Tables(CUIDSPropSheet& s)
    : TwoListPage(s, IDD_PP_2_TABLES, "IDD_PP_2_TABLES", IDC_TABLES_AVAILABLE, IDC_TABLES_CHOSEN) {}

BOOL CUIPP_Tables::OnInitDialog() {
    Translate(IDC_BUTTON_SELECT_ALL_FROM, "IDC_BUTTON_SELECT_ALL_FROM");
    Translate(IDC_BUTTON_UNSELECT_ALL_FROM, "IDC_BUTTON_UNSELECT_ALL_FROM");
    EnableSheetButton(ID_WIZNEXT, false);
    EnableSheetButton(ID_WIZBACK, false);
    // As the first page of alias mode, this page loads the saved alias. OpenAlias has to come
    // before the getters, which then fill the sheet's strings for the pages that follow. If it
    // fails, sourceName stays empty and RunAliasWizard returns 0.
    if (sheet.IsFirstPage(this)) {
        if (S().OpenAlias(sheet.aliasName) && S().IsSourceOpen()) {
            S().GetSourceName(sheet.sourceName);
            S().GetFilter(sheet.filterText);
            S().GetTableList(sheet.tableList);
            S().GetSelectList(sheet.columnList);
            // The alias stores the selected columns alone; the columns page builds the full list
            // when the user leaves it.
            sheet.allColumnList.clear();
            EnableSheetButton(ID_WIZNEXT, true);
        }
    }
    return TRUE;
}

// Reloads the lists when the connection or source differs from the remembered one. Going back and
// forth without such a change keeps the user's choices.
BOOL CUIPP_Tables::OnSetActive() {
    std::string connection, source;
    S().GetConnectionName(connection);
    S().GetSourceName(source);
    HWND avail = Item(IDC_TABLES_AVAILABLE), chosen = Item(IDC_TABLES_CHOSEN);
    if (sheet.aliasMode && rememberedAlias != connection) {
        rememberedAlias = connection;
        Send(avail, LB_RESETCONTENT);
        Send(chosen, LB_RESETCONTENT);
        S().EnumTables(avail, TRUE);
        for (const std::string& t : ListOf(sheet.tableList)) AddString(chosen, t);
        // A table may stand in one of the two lists but not in both, so the alias's saved tables
        // are taken out of the available ones. A saved table the server no longer lists is simply
        // not found.
        for (const std::string& t : mfl::ListItems(chosen)) {
            int at = FindExact(avail, t);
            if (at >= 0) Send(avail, LB_DELETESTRING, static_cast<WPARAM>(at));
        }
    } else if (!sheet.aliasMode && rememberedSource != source) {
        rememberedSource = source;
        Send(avail, LB_RESETCONTENT);
        Send(chosen, LB_RESETCONTENT);
        if (S().IsSourceOpen()) S().EnumTables(avail, TRUE);
    }
    // On the first page no Back button is posted, since there is nothing before it.
    bool first = sheet.IsFirstPage(this);
    if (Count(chosen) > 0)
        PostWizardButtons(first ? kNext : kBack | kNext);
    else if (!first)
        PostWizardButtons(kBack);
    // Preselects the first available table so that the move-right button can be used at once. It
    // precedes UpdateButtons, which counts the selection.
    Send(avail, LB_SETSEL, TRUE, 0);
    UpdateButtons();
    return TRUE;
}

LRESULT CUIPP_Tables::OnWizardNext() {
    HWND chosen = Item(IDC_TABLES_CHOSEN);
    // With no table chosen the previous tableList is left untouched.
    if (Count(chosen) > 0) sheet.tableList = Joined(mfl::ListItems(chosen));
    return 0;
}


BOOL CUIPP_Tables::OnCommand(WORD id, WORD code, HWND) {
    HWND avail = Item(IDC_TABLES_AVAILABLE), chosen = Item(IDC_TABLES_CHOSEN);
    bool right = false;
    if (MoveCommand(id, code, &right)) {
        PostMoveButtons();
        UpdateButtons();
        return TRUE;
    }
    if ((id == IDC_BUTTON_SELECT_ALL_FROM || id == IDC_BUTTON_UNSELECT_ALL_FROM) && code == BN_CLICKED) {
        bool on = id == IDC_BUTTON_SELECT_ALL_FROM;
        // The two select-all buttons act on the list that has a selection. The available list
        // comes first, and with no selection on either side nothing happens.
        if (SelCount(avail) > 0)
            SelectAll(avail, on);
        else if (SelCount(chosen) > 0)
            SelectAll(chosen, on);
    } else if (id == IDC_TABLES_AVAILABLE && code == LBN_SELCHANGE) {
        // Selecting in one list clears the other, so it stays clear which side the move and select
        // buttons mean. The count test skips this when the click removed the last selection.
        if (SelCount(avail) > 0) SelectAll(chosen, false);
    } else if (id == IDC_TABLES_CHOSEN && code == LBN_SELCHANGE) {
        if (SelCount(chosen) > 0) SelectAll(avail, false);
    } else {
        return FALSE;
    }
    UpdateButtons();
    return TRUE;
}

// ---- columns ----
CUIPP_Columns::CUIPP_Columns(CUIDSPropSheet& s)
    : TwoListPage(s, IDD_PP_3_COLUMNS, "IDD_PP_3_COLUMNS", IDC_COLUMNS_AVAILABLE, IDC_COLUMNS_CHOSEN) {}

BOOL CUIPP_Columns::OnInitDialog() {
    Translate(IDC_BUTTON_SELECT_ALL_FROM, "IDC_BUTTON_SELECT_ALL_FROM");
    Translate(IDC_BUTTON_UNSELECT_ALL_FROM, "IDC_BUTTON_UNSELECT_ALL_FROM");
    Translate(IDC_CHK_ENABLEFILTER, "IDC_CHK_ENABLEFILTER");
    Enable(IDC_BUTTON_COLUMN_UP, false);
    Enable(IDC_BUTTON_COLUMN_DOWN, false);
    // A list box scrolls sideways only up to its horizontal extent, which does not follow the text
    // length. 600 pixels leave room for long table and column names.
    Send(Item(IDC_COLUMNS_AVAILABLE), LB_SETHORIZONTALEXTENT, 600);
    Send(Item(IDC_COLUMNS_CHOSEN), LB_SETHORIZONTALEXTENT, 600);
    return TRUE;
}

// Rebuilds the available columns on each visit, because the tables may have changed on the
// previous page. Chosen columns stay in place and in order as long as their table is still chosen.
BOOL CUIPP_Columns::OnSetActive() {
    std::string connection, source;
    S().GetConnectionName(connection);
    S().GetSourceName(source);
    // The flag is read from the server in alias mode only; in the other mode the box starts
    // unchecked on each visit.
    CheckDlgButton(Hwnd(), IDC_CHK_UNICODE, sheet.aliasMode && S().GetUnicode() ? BST_CHECKED : BST_UNCHECKED);
    HWND avail = Item(IDC_COLUMNS_AVAILABLE), chosen = Item(IDC_COLUMNS_CHOSEN);
    if (sheet.aliasMode && rememberedAlias != connection) {
        rememberedAlias = connection;
        Send(chosen, LB_RESETCONTENT);
        for (const std::string& c : ListOf(sheet.columnList)) AddString(chosen, c);
    } else if (!sheet.aliasMode && rememberedSource != source) {
        rememberedSource = source;
        Send(avail, LB_RESETCONTENT);
        Send(chosen, LB_RESETCONTENT);
    }
    // Without the tables list there is nothing to compare with, and both column lists stay as they
    // are.
    HWND tables = sheet.tablesPage->ChosenList();
    if (tables) {
        std::vector<std::string> chosenTables = mfl::ListItems(tables);
        Send(avail, LB_RESETCONTENT);
        for (const std::string& t : chosenTables) S().EnumColumns(avail, t, TRUE);
        std::vector<std::string> chosenColumns = mfl::ListItems(chosen);
        for (const std::string& c : chosenColumns) {
            // The list is read again for each column because the previous deletion moved the
            // indices. The position found by std::find is then also the list box index.
            std::vector<std::string> a = mfl::ListItems(avail);
            auto it = std::find(a.begin(), a.end(), c);
            if (it != a.end()) Send(avail, LB_DELETESTRING, static_cast<WPARAM>(it - a.begin()));
        }
        std::vector<int> drop;
        for (size_t i = 0; i < chosenColumns.size(); ++i) {
            // A column is written with its table in front of ".[". For "[T].[C]" the mark is found
            // at 3, so the table is "[T]". A name without the mark gives an empty table, matches
            // no chosen one and is dropped.
            size_t at = chosenColumns[i].find(".[");
            std::string table = at == std::string::npos ? "" : chosenColumns[i].substr(0, at);
            if (std::find(chosenTables.begin(), chosenTables.end(), table) == chosenTables.end())
                drop.push_back(static_cast<int>(i));
        }
        // The indices were collected in ascending order before deleting, so each is lowered by the
        // deletions so far: 0 and 2 are removed at 0 and 1.
        for (size_t k = 0; k < drop.size(); ++k)
            Send(chosen, LB_DELETESTRING, static_cast<WPARAM>(drop[k] - static_cast<int>(k)));
    }
    // Runs after the dropping, because it counts the chosen columns to decide whether Next is
    // offered.
    PostMoveButtons();
    Send(avail, LB_SETSEL, TRUE, 0);
    UpdateMoveButtons();
    UpdateButtons();
    return TRUE;
}

LRESULT CUIPP_Columns::OnWizardNext() {
    // Kept in the sheet as well as sent to the session, because the last page sends it again just
    // before saving.
    sheet.unicodeFlag = IsDlgButtonChecked(Hwnd(), IDC_CHK_UNICODE) == BST_CHECKED ? 1 : 0;
    S().SetUnicode(sheet.unicodeFlag);
    sheet.columnList.clear();
    sheet.allColumnList.clear();
    HWND avail = Item(IDC_COLUMNS_AVAILABLE), chosen = Item(IDC_COLUMNS_CHOSEN);
    if (Count(chosen) > 0) sheet.columnList = Joined(mfl::ListItems(chosen));
    // Builds the full column list, available ones first and chosen ones after. Available A and B
    // with chosen C give "A, B, " plus "C". With nothing chosen the last two characters, the comma
    // and blank, are cut off.
    if (Count(avail) > 0) {
        std::string s;
        for (const std::string& a : mfl::ListItems(avail)) s += a + ", ";
        sheet.allColumnList = sheet.columnList.empty() ? s.substr(0, s.size() - 2) : s + sheet.columnList;
    } else {
        sheet.allColumnList = sheet.columnList;
    }
    // Tells the filter page whether to stay open or pass itself over, and that it is being reached
    // from the front. Both must be set before that page becomes active.
    advancedFiltering = IsDlgButtonChecked(Hwnd(), IDC_CHK_ENABLEFILTER) == BST_CHECKED;
    sheet.filterPage->advanced = advancedFiltering;
    sheet.filterPage->reachedForward = true;
    return 0;
}


// Up and Down need exactly one selected column and room to move. With three columns, a caret at 0
// leaves just Down, at 1 both, and at 2 just Up.
void CUIPP_Columns::UpdateMoveButtons() {
    HWND chosen = Item(IDC_COLUMNS_CHOSEN);
    int s = SelCount(chosen), c = static_cast<int>(Send(chosen, LB_GETCARETINDEX)), n = Count(chosen);
    Enable(IDC_BUTTON_COLUMN_UP, s == 1 && c > 0);
    Enable(IDC_BUTTON_COLUMN_DOWN, s == 1 && c != -1 && c < n - 1);
}

BOOL CUIPP_Columns::OnCommand(WORD id, WORD code, HWND) {
    HWND avail = Item(IDC_COLUMNS_AVAILABLE), chosen = Item(IDC_COLUMNS_CHOSEN);
    bool right = false;
    if (MoveCommand(id, code, &right)) {
        PostMoveButtons();
        if (!right) UpdateMoveButtons();
        UpdateButtons();
        return TRUE;
    }
    // Unlike on the tables page, the list is picked by content and not by selection: the available
    // list is used whenever it has entries.
    if ((id == IDC_BUTTON_SELECT_ALL_FROM || id == IDC_BUTTON_UNSELECT_ALL_FROM) && code == BN_CLICKED) {
        bool on = id == IDC_BUTTON_SELECT_ALL_FROM;
        if (Count(avail) > 0)
            SelectAll(avail, on);
        else if (Count(chosen) > 0)
            SelectAll(chosen, on);
        UpdateButtons();
    } else if (id == IDC_COLUMNS_AVAILABLE && code == LBN_SELCHANGE) {
        if (SelCount(avail) > 0) SelectAll(chosen, false);
        UpdateButtons();
    } else if (id == IDC_COLUMNS_CHOSEN && code == LBN_SELCHANGE) {
        SelectAll(avail, false);
        UpdateMoveButtons();
        UpdateButtons();
    } else if ((id == IDC_BUTTON_COLUMN_UP || id == IDC_BUTTON_COLUMN_DOWN) && code == BN_CLICKED) {
        int c = static_cast<int>(Send(chosen, LB_GETCARETINDEX)), n = Count(chosen);
        int to = id == IDC_BUTTON_COLUMN_UP ? c - 1 : c + 1;
        // Checks the range again before deleting, so that a move beyond either end leaves the list
        // alone.
        if (SelCount(chosen) == 1 && c >= 0 && to >= 0 && to < n) {
            std::string s = mfl::ListText(chosen, c);
            Send(chosen, LB_DELETESTRING, static_cast<WPARAM>(c));
            // LB_INSERTSTRING puts the text at the exact position even in a sorted list, where
            // LB_ADDSTRING would sort it in. The order matters because columnList is joined in
            // list order.
            Send(chosen, LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(s.c_str()));
            // The reinserted item comes back unselected. Selecting it and moving the caret along
            // lets repeated clicks carry the same column further.
            Send(chosen, LB_SETSEL, TRUE, to);
            Send(chosen, LB_SETCARETINDEX, static_cast<WPARAM>(to), FALSE);
        }
        UpdateMoveButtons();
    } else {
        return FALSE;
    }
    return TRUE;
}

// ---- filter ----
CUIPP_Filter::CUIPP_Filter(CUIDSPropSheet& s) : WizardPage(s, IDD_PP_4_FILTER, "IDD_PP_4_FILTER") {}

// Turns a typed or picked value into the literal used in the filter, by the ODBC type of the
// column. Text goes in apostrophes, dates and times between # signs, and other types stay as
// entered, so 42 stays 42.
std::string CUIPP_Filter::QuoteTestValue(const std::string& value, long type) {
    // Quoted values follow the SQL rule for their quotes: an apostrophe is
    // doubled, so a typed value never ends the literal.
    auto quoted = [&](char q) {
        // For the value O'Brien the result is 'O''Brien': one quote at the start, the inner one
        // doubled, one at the end.
        std::string out(1, q);
        for (char c : value) {
            if (c == q) out += q;
            out += c;
        }
        return out + q;
    };
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return quoted('\'');
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP: {
        // A date literal holds no "#" of its own.
        std::string v;
        for (char c : value)
            if (c != '#') v += c;
        return "#" + v + "#";
    }
    default:
        return value;
    }
}

// Turns the filter list into a single line, skipping blank lines. The lines "(", "   [T].[A] = 1"
// and ")" become "( [T].[A] = 1 )", which ParseFilterText can split up again.
std::string CUIPP_Filter::JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        std::string t = TrimBlanksTabs(l);
        if (t.empty()) continue;
        out += (out.empty() ? "" : " ") + t;
    }
    return TrimBlanksTabs(out);
}

// Reads one condition from position and leaves position at the first character not used. A
// condition ends after its closing apostrophe, or before a parenthesis or keyword outside quotes.
// Returns false if nothing was read.
bool CUIPP_Filter::ParseCondition(const std::string& text, size_t& position, std::string& condition) {
    size_t i = position;
    bool inQuote = false;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\'') {
            // An apostrophe doubled inside the quotes is part of the value.
            if (inQuote && i + 1 < text.size() && text[i + 1] == '\'') {
                // Skipping both characters keeps the scan inside the quotes, so 'O''Brien' is read
                // as one value and does not end after the O.
                i += 2;
                continue;
            }
            if (inQuote) {
                // The closing apostrophe still belongs to the condition, so the index steps past
                // it before the scan stops.
                ++i;
                break;
            }
            inQuote = true;
            ++i;
            continue;
        }
        if (!inQuote) {
            // Inside quotes these are ordinary text. Outside they are left unread, and
            // ParseFilterText picks them up as a line of their own. Keywords are recognised in
            // capitals only.
            if (c == '(' || c == ')') break;
            if (text.compare(i, 3, "AND") == 0 || text.compare(i, 3, "NOT") == 0 || text.compare(i, 2, "OR") == 0) break;
        }
        ++i;
    }
    condition = text.substr(position, i - position);
    position = i;
    return !condition.empty();
}

// Splits a saved filter into lines for the list. "( [T].[A] = 1 AND [T].[B] = 'x' )" gives "(",
// "[T].[A] = 1", "AND", "[T].[B] = 'x'" and ")", with the two conditions indented.
std::vector<std::string> CUIPP_Filter::ParseFilterText(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '(' || c == ')') {
            lines.emplace_back(1, c);
            ++pos;
        } else if (text.compare(pos, 3, "AND") == 0) {
            lines.emplace_back("AND");
            pos += 3;
        } else if (text.compare(pos, 3, "NOT") == 0) {
            lines.emplace_back("NOT");
            pos += 3;
        } else if (text.compare(pos, 2, "OR") == 0) {
            lines.emplace_back("OR");
            pos += 2;
        } else if (c == '[') {
            std::string condition;
            // Remembers the bracket's position so that the loop still moves forward if no
            // condition could be read.
            size_t start = pos;
            if (ParseCondition(text, pos, condition))
                lines.push_back(kLinePrefix + TrimBlanksTabs(condition));
            else
                pos = start + 1;
        } else {
            // Characters that start none of the known parts, such as the blanks between them, are
            // skipped.
            ++pos;
        }
    }
    return lines;
}

BOOL CUIPP_Filter::OnInitDialog() {
    static const struct {
        int id;
        const char* key;
    } kTexts[] = {{IDC_STATIC_ALL_TAB_COL, "IDC_STATIC_ALL_TAB_COL"},
                  {IDC_STATIC_SELECTED_TAB_COL, "IDC_STATIC_SELECTED_TAB_COL"},
                  {IDC_STATIC_OPERATOR_TYPE, "IDC_STATIC_OPERATOR_TYPE"},
                  {IDC_STATIC_COLUMN_TYPE, "IDC_STATIC_COLUMN_TYPE"},
                  {IDC_STATIC_TEST_VALUE, "IDC_STATIC_TEST_VALUE"},
                  {IDC_BUTTON_ADD_LINE, "IDC_BUTTON_ADD_LINE"},
                  {IDC_BUTTON_INSERT_LINE, "IDC_BUTTON_INSERT_LINE"},
                  {IDC_BUTTON_UPDATE_LINE, "IDC_BUTTON_UPDATE_LINE"},
                  {IDC_BUTTON_DELETE_LINE, "IDC_BUTTON_DELETE_LINE"},
                  {IDC_BUTTON_INSERT_BEFORE, "IDC_BUTTON_INSERT_BEFORE"},
                  {IDC_BUTTON_INSERT_AFTER, "IDC_BUTTON_INSERT_AFTER"},
                  {IDC_BUTTON_MOVE_UP, "IDC_BUTTON_MOVE_UP"},
                  {IDC_BUTTON_MOVE_DOWN, "IDC_BUTTON_MOVE_DOWN"},
                  {IDC_BUTTON_CHECK_SQL_COMMAND, "IDC_BUTTON_CHECK_SQL_COMMAND"},
                  {IDC_BUTTON_COPY_SQL, "IDC_BUTTON_COPY_SQL"}};
    // Has to run before the captions are read below, so that they are kept in the user's language.
    for (const auto& t : kTexts) Translate(t.id, t.key);
    HWND connector = Item(IDC_FILTER_CONNECTOR);
    for (const char* c : kConnectors) AddString(connector, c, true);
    // These captions are stored because the controls' texts are later rebuilt around them. Reading
    // them back from the controls would add the prefix again with each change.
    columnTypeCaption = ItemText(IDC_STATIC_COLUMN_TYPE);
    beforeCaption = ItemText(IDC_BUTTON_INSERT_BEFORE);
    afterCaption = ItemText(IDC_BUTTON_INSERT_AFTER);
    SetOperator(0, true);
    Send(Item(IDC_FILTER_VALUES), CB_SETCURSEL, static_cast<WPARAM>(-1));
    // The insert buttons are useless without a connector and are enabled once one is picked.
    Enable(IDC_BUTTON_INSERT_BEFORE, false);
    Enable(IDC_BUTTON_INSERT_AFTER, false);
    return TRUE;
}

// index has to lie in 0 to 5, as it selects both the radio button and the operator text. A click
// passes check as false, and then just the stored operator changes.
void CUIPP_Filter::SetOperator(int index, bool check) {
    if (check) CheckRadioButton(Hwnd(), IDC_FILTER_OPERATOR_FIRST, IDC_FILTER_OPERATOR_FIRST + 5, IDC_FILTER_OPERATOR_FIRST + index);
    operatorIndex = index;
    operatorText = kOperatorTexts[index];
}

// Fills the column boxes for the current choice and leaves the session with the full column list
// and no filter. SameTypeChosen, CheckSql and CopySql return to that same state after their own
// queries.
BOOL CUIPP_Filter::OnSetActive() {
    std::string connection, source;
    S().GetConnectionName(connection);
    S().GetSourceName(source);
    HWND lines = Item(IDC_FILTER_LINES);
    if (sheet.aliasMode && rememberedAlias != connection) {
        rememberedAlias = connection;
        Send(lines, LB_RESETCONTENT);
        // The saved filter is split into lines when the alias changes, so edits survive moving
        // between pages.
        for (const std::string& l : ParseFilterText(sheet.filterText)) AddString(lines, l);
    } else if (!sheet.aliasMode && rememberedSource != source) {
        rememberedSource = source;
        Send(lines, LB_RESETCONTENT);
        SetItemText(IDC_FILTER_TEST_VALUE, "");
    }
    Enable(IDC_FILTER_VALUES, false);
    // The boxes are filled while the chosen columns are the session's select list, so the order of
    // these calls matters. The full list replaces it once they are done.
    S().SetFilter(sheet.filterText);
    S().ApplyFilter();
    S().SetSelectList(sheet.columnList);
    Send(Item(IDC_FILTER_ALL_COLUMNS), CB_RESETCONTENT);
    S().FillSelectColumnsA(Item(IDC_FILTER_ALL_COLUMNS), FALSE);
    Send(Item(IDC_FILTER_SELECTED_COLUMNS), CB_RESETCONTENT);
    S().FillSelectColumnsB(Item(IDC_FILTER_SELECTED_COLUMNS), FALSE);
    Send(Item(IDC_FILTER_SAME_TYPE), CB_RESETCONTENT);
    S().FillSelectColumnsA(Item(IDC_FILTER_SAME_TYPE), FALSE);
    S().SetSelectList(sheet.allColumnList);
    S().ClearFilter();
    // Without advanced filtering the page passes itself over. The command is posted, not sent, so
    // the page finishes becoming active before the wizard button is pressed.
    if (!advanced) PostMessageA(Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_FILTER_PASS, 0), 0);
    return TRUE;
}

LRESULT CUIPP_Filter::OnWizardNext() {
    // A page that was passed over keeps the filter text as it was, so a filter loaded from an
    // alias is not lost.
    if (advanced) BuildFilterText();
    return 0;
}

// ColumnChosen clears the other box after a choice, so normally one of the two has a selection; if
// both had, the box with the full column list would win.
std::string CUIPP_Filter::ChosenColumn() const {
    HWND all = Item(IDC_FILTER_ALL_COLUMNS), sel = Item(IDC_FILTER_SELECTED_COLUMNS);
    if (SelectedIndex(all, true) >= 0) return SelectedText(all, true);
    if (SelectedIndex(sel, true) >= 0) return SelectedText(sel, true);
    return "";
}

// Typed text comes first, then a picked value, then a column of the same type. The column name is
// left unquoted, which makes the condition compare two columns.
std::string CUIPP_Filter::TestValue() const {
    std::string typed = ItemText(IDC_FILTER_TEST_VALUE);
    if (!typed.empty()) return QuoteTestValue(typed, columnType);
    HWND values = Item(IDC_FILTER_VALUES), same = Item(IDC_FILTER_SAME_TYPE);
    if (SelectedIndex(values, true) >= 0) return QuoteTestValue(SelectedText(values, true), columnType);
    if (SelectedIndex(same, true) >= 0) return SelectedText(same, true);
    return "";
}

// For the column [T].[A], the operator " = " and 5 typed for a numeric type, the line is "
// [T].[A] = 5". Without a column or a value it is empty, and the callers then change nothing.
std::string CUIPP_Filter::ConditionLine() const {
    std::string column = ChosenColumn(), value = TestValue();
    if (column.empty() || value.empty()) return "";
    return kLinePrefix + column + operatorText + value;
}

// Gives 0 for no choice, 1 for AND, 2 for OR, 3 for NOT and 4 for the parentheses entry.
int CUIPP_Filter::ConnectorKind() const {
    HWND connector = Item(IDC_FILTER_CONNECTOR);
    if (Count(connector, true) == 0) return 0;
    std::string s = TrimBlanksTabs(SelectedText(connector, true));
    if (s.empty()) return 0;
    if (s == "AND") return 1;
    if (s == "OR") return 2;
    if (s == "NOT") return 3;
    return 4;
}

// Tells connectors and parentheses from conditions, so that Update does not replace one of them
// with a condition.
bool CUIPP_Filter::IsConnectorLine(const std::string& line) const {
    std::string t = TrimBlanksTabs(line);
    if (t == "(" || t == ")") return true;
    for (const std::string& c : mfl::ListItems(Item(IDC_FILTER_CONNECTOR), true))
        if (TrimBlanksTabs(c) == t) return true;
    return false;
}

void CUIPP_Filter::BuildFilterText() { sheet.filterText = JoinLines(mfl::ListItems(Item(IDC_FILTER_LINES))); }

void CUIPP_Filter::UpdateTypeLabel() {
    std::string name;
    DataSourceSession::ColumnTypeToString(columnType, name);
    // Built from the stored caption, so the type name in front is replaced and not piled up.
    SetItemText(IDC_STATIC_COLUMN_TYPE, name + " - " + columnTypeCaption);
}

void CUIPP_Filter::ColumnChosen(int listId) {
    std::string column = SelectedText(Item(listId), true);
    if (!column.empty()) {
        // The same-type box is rebuilt only if the type changed, because that asks the server for
        // the type of each column in turn.
        long before = columnType;
        columnType = S().GetColumnType(column);
        UpdateTypeLabel();
        if (columnType != before) {
            HWND same = Item(IDC_FILTER_SAME_TYPE), values = Item(IDC_FILTER_VALUES);
            Send(same, CB_RESETCONTENT);
            for (const std::string& c : mfl::ListItems(Item(IDC_FILTER_ALL_COLUMNS), true))
                if (S().GetColumnType(c) == columnType) AddString(same, c, true);
            Send(same, CB_SETCURSEL, static_cast<WPARAM>(-1));
            // The listed values came from a column of the former type and no longer fit, so they
            // go as well.
            Send(values, CB_RESETCONTENT);
            Enable(IDC_FILTER_VALUES, false);
        }
    }
    // Clears the other box, as a condition has one left-hand column. CB_SETCURSEL sends no
    // CBN_SELCHANGE, so this does not come back here.
    int other = listId == IDC_FILTER_ALL_COLUMNS ? IDC_FILTER_SELECTED_COLUMNS : IDC_FILTER_ALL_COLUMNS;
    Send(Item(other), CB_SETCURSEL, static_cast<WPARAM>(-1));
}

// Offers the distinct values of the picked column as test values. To read them it makes that
// column the session's whole select list for a moment and puts the full list back at the end.
void CUIPP_Filter::SameTypeChosen() {
    HWND same = Item(IDC_FILTER_SAME_TYPE), values = Item(IDC_FILTER_VALUES);
    Send(values, CB_RESETCONTENT);
    std::string column = SelectedText(same, true);
    // A type of 0 accepts a column of whatever type; otherwise the types have to agree.
    if (!column.empty() && (columnType == 0 || S().GetColumnType(column) == columnType)) {
        S().SetSelectList(column);
        S().ClearFilter();
        bool added = false;
        if (S().PreExecuteQuery() && S().GetRowCount()) {
            Enable(IDC_FILTER_VALUES, true);
            std::string row;
            // With one selected column a row is the value itself. The loop ends when the call
            // returns 0 or the row comes back empty, so an empty field is marked by its own text
            // and skipped below.
            for (int r = S().GetFirstRowValue(row, "(empty", "|"); r && !row.empty();
                 r = S().GetNextRowValue(row, "(empty", "|")) {
                if (row == "(empty") continue;
                std::string v = TrimBlanksTabs(row);
                // The search ignores case, so values that differ in case alone appear once.
                if (FindExact(values, v, true) < 0) {
                    AddString(values, v, true);
                    added = true;
                }
            }
        }
        if (added)
            Send(values, CB_SETCURSEL, static_cast<WPARAM>(-1));
        else
            Enable(IDC_FILTER_VALUES, false);
    }
    // Restores the full column list and clears the filter for the page's other actions, also when
    // no value was found.
    if (!column.empty()) {
        S().SetSelectList(sheet.allColumnList);
        S().ClearFilter();
    }
}

// Tries the current lines as the real query would use them: chosen columns plus filter. With no
// chosen columns there is nothing to test, and only the session state is restored.
void CUIPP_Filter::CheckSql() {
    if (!sheet.columnList.empty()) {
        S().ClearSelectList();
        S().SetSelectList(sheet.columnList);
        // Stores the edited lines in the sheet first, since the filter sent below comes from
        // there.
        BuildFilterText();
        S().ClearFilter();
        S().SetFilter(sheet.filterText);
        S().ApplyFilter();
        char text[128];
        if (S().IsSqlQueryOK())
            std::snprintf(text, sizeof text, "Compiling SQL command successful! (%ld rows fetched)", S().GetRowCount());
        else
            std::snprintf(text, sizeof text, "Syntax error compiling the current SQL command!");
        Message(text);
    }
    S().SetSelectList(sheet.allColumnList);
    S().ClearFilter();
}

void CUIPP_Filter::CopySql() {
    // If another program holds the clipboard, nothing is done and neither the filter text nor the
    // session changes.
    if (!OpenClipboard(Hwnd())) return;
    std::string sql;
    try {
        if (!sheet.columnList.empty()) {
            BuildFilterText();
            S().ClearFilter();
            S().SetFilter(sheet.filterText);
            S().ClearSelectList();
            S().SetSelectList(sheet.columnList);
            S().GetSqlQuery(sql);
        }
        S().SetSelectList(sheet.allColumnList);
        S().ClearFilter();
    } catch (...) {
        // A server error must not leave the clipboard open, as other programs could then not use
        // it. The error itself goes on to the caller.
        CloseClipboard();
        throw;
    }
    // Without a query text the user's present clipboard content is kept.
    if (!sql.empty()) {
        EmptyClipboard();
        // The clipboard needs a movable block. The extra byte, zeroed by the allocation, ends the
        // text, since the copy below leaves the terminator out.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sql.size() + 1);
        if (block) {
            if (void* p = GlobalLock(block)) {
                std::memcpy(p, sql.c_str(), sql.size());
                GlobalUnlock(block);
                // Once SetClipboardData succeeds the system owns the block and it must not be
                // freed here. After a failure it is still ours.
                if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
            } else {
                GlobalFree(block);
            }
        }
    }
    CloseClipboard();
}

// Works on the selected line; sel is -1 without a selection and n is the count before the change.
void CUIPP_Filter::EditLines(WORD id) {
    HWND lines = Item(IDC_FILTER_LINES);
    int sel = SelectedIndex(lines), n = Count(lines);
    auto insert = [&](int at, const std::string& s) {
        Send(lines, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(s.c_str()));
    };
    auto select = [&](int at) { Send(lines, LB_SETCURSEL, static_cast<WPARAM>(at)); };
    switch (id) {
    case IDC_BUTTON_ADD_LINE: {
        std::string line = ConditionLine();
        if (line.empty()) return;
        AddString(lines, line);
        // Takes the selection away after adding at the end.
        select(-1);
        return;
    }
    case IDC_BUTTON_INSERT_LINE: {
        std::string line = ConditionLine();
        if (line.empty()) return;
        // The new line takes the selected line's place and pushes it down; without a selection it
        // goes to the top.
        int at = sel < 0 ? 0 : sel;
        insert(at, line);
        select(at);
        return;
    }
    case IDC_BUTTON_UPDATE_LINE: {
        std::string line = ConditionLine();
        // Connector lines are not replaced by a condition, and a selection is required.
        if (line.empty() || sel < 0 || IsConnectorLine(mfl::ListText(lines, sel))) return;
        Send(lines, LB_DELETESTRING, static_cast<WPARAM>(sel));
        insert(sel, line);
        select(sel);
        return;
    }
    case IDC_BUTTON_DELETE_LINE:
        if (sel < 0) return;
        Send(lines, LB_DELETESTRING, static_cast<WPARAM>(sel));
        // Selects the line above the deleted one, or the new first line, so repeated deleting
        // works upwards.
        if (sel > 0)
            select(sel - 1);
        else if (Count(lines) > 0)
            select(0);
        return;
    case IDC_BUTTON_INSERT_BEFORE:
    case IDC_BUTTON_INSERT_AFTER: {
        int kind = ConnectorKind();
        if (kind == 0) return;
        bool before = id == IDC_BUTTON_INSERT_BEFORE;
        // With three lines, "before" uses the selected index, or 0 without a selection. "After"
        // gives 1 for the first line, and 3, the end of the list, for the last line or no
        // selection.
        int at = before ? (sel < 0 ? 0 : sel) : (sel < 0 || sel == n - 1 ? n : sel + 1);
        if (kind == 4) {
            // The button decides which parenthesis goes in, so a pair takes two clicks. The new
            // line is not selected.
            insert(at, before ? "(" : ")");
            return;
        }
        insert(at, TrimBlanksTabs(SelectedText(Item(IDC_FILTER_CONNECTOR), true)));
        select(at);
        return;
    }
    case IDC_BUTTON_MOVE_UP:
    case IDC_BUTTON_MOVE_DOWN: {
        int other = id == IDC_BUTTON_MOVE_UP ? sel - 1 : sel + 1;
        // n still counts the list before the deletion, so this keeps the target inside it.
        if (sel < 0 || other < 0 || other >= n) return;
        std::string s = mfl::ListText(lines, sel);
        Send(lines, LB_DELETESTRING, static_cast<WPARAM>(sel));
        // The target index fits after the deletion in both directions. Moving B down in A, B, C
        // leaves A, C, and inserting at 2 gives A, C, B.
        insert(other, s);
        select(other);
        return;
    }
    default:
        return;
    }
}

BOOL CUIPP_Filter::OnCommand(WORD id, WORD code, HWND) {
    if (id >= IDC_FILTER_OPERATOR_FIRST && id <= IDC_FILTER_OPERATOR_FIRST + 5 && code == BN_CLICKED) {
        SetOperator(id - IDC_FILTER_OPERATOR_FIRST, false);
        return FALSE;
    }
    switch (id) {
    case IDC_FILTER_PASS:
        // Posted by OnSetActive when the page is to be passed over. It goes on in the direction
        // the user came from, forward from the columns page or back from the preview.
        PressButton(reachedForward ? PSBTN_NEXT : PSBTN_BACK);
        return TRUE;
    case IDC_FILTER_ALL_COLUMNS:
    case IDC_FILTER_SELECTED_COLUMNS:
        if (code == CBN_SELCHANGE) ColumnChosen(id);
        return TRUE;
    case IDC_FILTER_SAME_TYPE:
        if (code == CBN_SELCHANGE) SameTypeChosen();
        return TRUE;
    case IDC_FILTER_VALUES:
        // Copies the picked value into the edit field, where it can be changed before use.
        if (code == CBN_SELCHANGE) SetItemText(IDC_FILTER_TEST_VALUE, SelectedText(Item(IDC_FILTER_VALUES), true));
        return TRUE;
    case IDC_FILTER_TEST_VALUE:
        // Once the field holds text the picked value is deselected, since TestValue prefers the
        // text anyway. This also happens right after a pick, as filling the field raises
        // EN_CHANGE. Clearing the field leaves the selection alone.
        if (code == EN_CHANGE && SelectedIndex(Item(IDC_FILTER_VALUES), true) >= 0 &&
            !ItemText(IDC_FILTER_TEST_VALUE).empty())
            Send(Item(IDC_FILTER_VALUES), CB_SETCURSEL, static_cast<WPARAM>(-1));
        return TRUE;
    case IDC_FILTER_CONNECTOR:
        if (code == CBN_SELCHANGE) {
            Enable(IDC_BUTTON_INSERT_BEFORE, true);
            Enable(IDC_BUTTON_INSERT_AFTER, true);
            std::string s = TrimBlanksTabs(SelectedText(Item(IDC_FILTER_CONNECTOR), true));
            // The captions show what each button would insert: with AND chosen, "AND" and the
            // stored caption. For parentheses the first shows "(" and the second ")".
            bool paren = ConnectorKind() == 4;
            SetItemText(IDC_BUTTON_INSERT_BEFORE, (paren ? std::string("(") : s) + "  -  " + beforeCaption);
            SetItemText(IDC_BUTTON_INSERT_AFTER, afterCaption + "  -  " + (paren ? std::string(")") : s));
        }
        return TRUE;
    case IDC_FILTER_LINES:
        if (code == LBN_DBLCLK) {
            HWND lines = Item(IDC_FILTER_LINES);
            int i = SelectedIndex(lines);
            if (i < 0) return TRUE;
            Send(lines, LB_DELETESTRING, static_cast<WPARAM>(i));
            int n = Count(lines);
            // Keeps a line selected near the deleted one. Deleting index 3 of four lines leaves n
            // = 3, so min(3, 2) selects the new last line.
            if (n > 0) Send(lines, LB_SETCURSEL, static_cast<WPARAM>(i == 0 || n == 1 ? 0 : std::min(i, n - 1)));
        }
        return TRUE;
    case IDC_BUTTON_CHECK_SQL_COMMAND:
        if (code == BN_CLICKED) CheckSql();
        return TRUE;
    case IDC_BUTTON_COPY_SQL:
        if (code == BN_CLICKED) CopySql();
        return TRUE;
    case IDC_BUTTON_ADD_LINE:
    case IDC_BUTTON_INSERT_LINE:
    case IDC_BUTTON_UPDATE_LINE:
    case IDC_BUTTON_DELETE_LINE:
    case IDC_BUTTON_INSERT_BEFORE:
    case IDC_BUTTON_INSERT_AFTER:
    case IDC_BUTTON_MOVE_UP:
    case IDC_BUTTON_MOVE_DOWN:
        if (code == BN_CLICKED) EditLines(id);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- preview ----
CUIPP_PreView::CUIPP_PreView(CUIDSPropSheet& s) : WizardPage(s, IDD_PP_5_PREVIEW, "IDD_PP_5_PREVIEW") {
    pageSize = kPreviewPageSize;
}

// Fetches field n, counted from 1, from a row joined by a separator of one or more characters. For
// "1###Ann" and n = 2 the first separator is at 1, so the field starts at 4 and ends at 7, giving
// "Ann". Missing and empty fields both return 0 with an empty out.
int CUIPP_PreView::GetField(int n, const std::string& row, const std::string& separator, std::string& out) {
    out.clear();
    std::string text = row + separator;
    size_t start = 0;
    for (int k = 1; k < n; ++k) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) return 0;
        start = at + separator.size();
    }
    size_t end = text.find(separator, start);
    if (end == std::string::npos) return 0;
    out = text.substr(start, end - start);
    return out.empty() ? 0 : 1;
}

BOOL CUIPP_PreView::OnInitDialog() {
    Translate(IDC_BUTTON_FIRST, "IDC_BUTTON_FIRST");
    Translate(IDC_BUTTON_PREVIOUS, "IDC_BUTTON_PREVIOUS");
    Translate(IDC_BUTTON_NEXT, "IDC_BUTTON_NEXT");
    Translate(IDC_BUTTON_LAST, "IDC_BUTTON_LAST");
    Translate(IDC_TXFILTERISACTIVE, "IDC_TXFILTERISACTIVE");
    Translate(IDC_STATIC_ROW_COUNT, "IDC_STATIC_ROW_COUNT");
    // The cut to 39 characters keeps the whole label, number included, well within the
    // 96-character buffer of SetRowCountLabel.
    rowCountLabel = ItemText(IDC_STATIC_ROW_COUNT).substr(0, 39);
    return TRUE;
}

void CUIPP_PreView::SetRowCountLabel() {
    // The rows of the current query, in the label's two formats.
    char text[96];
    long rows = S().GetRowCount();
    if (rowCountLabel.empty())
        std::snprintf(text, sizeof text, "%ld - Record(s)", rows);
    else
        std::snprintf(text, sizeof text, "%ld - %s", rows, rowCountLabel.c_str());
    SetItemText(IDC_STATIC_ROW_COUNT, text);
}

BOOL CUIPP_PreView::OnSetActive() {
    // A filter made up of blanks counts as none, so the notice stays hidden.
    bool filtered = sheet.filterText.find_first_not_of(' ') != std::string::npos;
    ShowWindow(Item(IDC_TXFILTERISACTIVE), filtered ? SW_SHOW : SW_HIDE);
    // The filter page leaves the session with the full column list and no filter, so both are set
    // again from the sheet before the query runs. The row count is read after that, as it belongs
    // to the current query.
    S().ClearFilter();
    S().SetFilter(sheet.filterText);
    S().ClearSelectList();
    S().SetSelectList(sheet.columnList);
    S().PreExecuteQuery();
    SetRowCountLabel();
    RebuildColumns();
    PostWizardButtons(kBack | kNext);
    return TRUE;
}

LRESULT CUIPP_PreView::OnWizardBack() {
    // Tells the filter page that it is reached from behind. Without this, a filter page that
    // passes itself over would press Next and send the user straight back here.
    sheet.filterPage->reachedForward = false;
    return 0;
}

// Sets up one column per selected field and a row-number column in front, then shows the first
// page. With no selected columns the view is left as it is.
void CUIPP_PreView::RebuildColumns() {
    if (sheet.columnList.empty()) return;
    S().ClearSelectList();
    S().SetSelectList(sheet.columnList);
    HWND view = Item(IDC_PREVIEW_ROWS);
    ListView_DeleteAllItems(view);
    // Deletes the first column until none is left, because the others move up after each deletion.
    while (ListView_DeleteColumn(view, 0)) {
    }
    ListView_SetExtendedListViewStyle(view, LVS_EX_FULLROWSELECT);
    std::vector<std::string> names;
    std::string current;
    // The added comma closes the last name, so "A, B" gives A and B. Blanks are left out of the
    // headings.
    for (char c : sheet.columnList + ",") {
        if (c == ',') {
            names.push_back(current);
            current.clear();
        } else if (c != ' ') {
            current += c;
        }
    }
    columnCount = static_cast<int>(names.size());
    LVCOLUMNA col = {};
    col.mask = LVCF_TEXT | LVCF_FMT;
    for (int i = 0; i < columnCount; ++i) {
        col.fmt = LVCFMT_RIGHT;
        col.pszText = &names[static_cast<size_t>(i)][0];
        ListView_InsertColumn(view, i, &col);
        ListView_SetColumnWidth(view, i, LVSCW_AUTOSIZE_USEHEADER);
    }
    char rowHeading[] = "ROW";
    // Inserted last at index 0, which moves the data columns to 1 up to columnCount. FillRows
    // counts on that, writing field c into subitem c.
    col.fmt = LVCFMT_LEFT;
    col.pszText = rowHeading;
    ListView_InsertColumn(view, 0, &col);
    ListView_SetColumnWidth(view, 0, LVSCW_AUTOSIZE_USEHEADER);
    nextRow = FillRows(0);
}

// Shows the rows from start, counted from 0, and returns the index after the last one shown. With
// start 20 and ten rows they are numbered 21 to 30 and the result is 30.
long CUIPP_PreView::FillRows(long start) {
    HWND view = Item(IDC_PREVIEW_ROWS);
    ListView_DeleteAllItems(view);
    SetRowCountLabel();
    std::string row;
    S().GetFirstRowValue(row, kEmptyField, kRowSeparator);
    // Rows are read forward from the first, so reaching a later page means reading and dropping
    // those before it. The cost grows with start.
    for (long k = 0; k < start && !row.empty(); ++k) S().GetNextRowValue(row, kEmptyField, kRowSeparator);
    long shown = 0;
    while (!row.empty() && shown < pageSize && shown < kPreviewRowLimit) {
        std::string number = std::to_string(start + shown + 1);
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_STATE;
        item.iItem = static_cast<int>(shown);
        item.state = item.stateMask = LVIS_SELECTED;
        item.pszText = &number[0];
        int at = ListView_InsertItem(view, &item);
        for (int c = 1; c <= columnCount; ++c) {
            std::string field;
            // A field that cannot be found stays empty and gives a blank cell, since &field[0]
            // then points at the terminator.
            GetField(c, row, kRowSeparator, field);
            ListView_SetItemText(view, at, c, &field[0]);
        }
        ++shown;
        S().GetNextRowValue(row, kEmptyField, kRowSeparator);
    }
    return start + shown;
}

BOOL CUIPP_PreView::OnCommand(WORD id, WORD code, HWND) {
    // Other notifications leave here before the server is asked for the row count.
    if (code != BN_CLICKED) return FALSE;
    long total = S().GetRowCount();
    switch (id) {
    case IDC_BUTTON_FIRST:
        nextRow = FillRows(0);
        return TRUE;
    case IDC_BUTTON_PREVIOUS:
        // nextRow is the end of the page on view, so the page before it starts two pages back.
        // With a page size of 10 and rows 21 to 30 shown, it starts at 10 and shows 11 to 20. Near
        // the start it falls back to 0.
        nextRow = FillRows(nextRow > 2 * pageSize ? nextRow - 2 * pageSize : 0);
        return TRUE;
    case IDC_BUTTON_NEXT:
        if (nextRow < total) nextRow = FillRows(nextRow);
        return TRUE;
    case IDC_BUTTON_LAST:
        // Shows a full last page: 25 rows with a page size of 10 start at 15 and show 16 to 25.
        nextRow = FillRows(total > pageSize ? total - pageSize : 0);
        return TRUE;
    default:
        return FALSE;
    }
}

HBRUSH CUIPP_PreView::OnCtlColorStatic(HDC dc, HWND control) {
    // A null brush leaves the other static controls with their normal colours.
    if (control != Item(IDC_TXFILTERISACTIVE)) return nullptr;
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    // This is a system brush, so nobody has to delete it.
    return GetSysColorBrush(COLOR_BTNFACE);
}

// ---- save alias ----
CUIPP_Employ::CUIPP_Employ(CUIDSPropSheet& s) : WizardPage(s, IDD_PP_6_EMPLOY, "IDD_PP_6_EMPLOY") {}

BOOL CUIPP_Employ::OnInitDialog() {
    Translate(IDC_STATIC_CONNECTIONNAME, "IDC_STATIC_CONNECTIONNAME");
    Translate(IDC_STATIC_ALIAS_LIST, "IDC_STATIC_ALIAS_LIST");
    Translate(IDC_BUTTON_USE_NEW_DIR, "IDC_BUTTON_USE_NEW_DIR");
    // Kept in workingFolder, which the folder button uses until another folder is chosen.
    S().GetWorkingDirectory(workingFolder);
    S().SetWorkingDirectory(workingFolder);
    if (S().WorkingDirectoryDisabled()) {
        ShowWindow(Item(IDC_BUTTON_BROWSE), SW_HIDE);
        ShowWindow(Item(IDC_BUTTON_USE_NEW_DIR), SW_HIDE);
    }
    // Without the alias database there is nowhere to save, so the name field is disabled and
    // Finish cannot be reached by typing.
    if (S().IsAliasDatabaseReachable())
        S().EnumAliasNames(Item(IDC_ALIAS_LIST), TRUE);
    else
        Enable(IDC_CONNECTION_NAME, false);
    return TRUE;
}

BOOL CUIPP_Employ::OnSetActive() {
    // Finish starts disabled and is offered once a name is in the field.
    PostWizardButtons(kBack | kDisabledFinish);
    if (sheet.aliasMode && !sheet.aliasName.empty()) {
        HWND list = Item(IDC_ALIAS_LIST);
        int at = FindExact(list, sheet.aliasName);
        if (at >= 0) Send(list, LB_SETCURSEL, static_cast<WPARAM>(at));
        // Filling in the name raises EN_CHANGE, and OnCommand then enables Finish. It must
        // therefore come after the buttons are posted above.
        SetItemText(IDC_CONNECTION_NAME, sheet.aliasName);
        connectionName = sheet.aliasName;
    }
    SetFocus(Item(IDC_CONNECTION_NAME));
    return TRUE;
}

// Sends the whole choice to the session and saves it under the typed name. Returns 1 on success, 0
// for an empty name, and otherwise the server's result.
long CUIPP_Employ::SaveConnection() {
    connectionName = ItemText(IDC_CONNECTION_NAME);
    if (connectionName.empty()) return 0;
    sheet.aliasName = connectionName;
    S().SetConnectionName(sheet.aliasName);
    S().SetUnicode(sheet.unicodeFlag);
    // The earlier pages may have left another filter or select list in the session, so both are
    // set from the sheet just before saving.
    S().ClearFilter();
    S().SetFilter(sheet.filterText);
    S().ClearSelectList();
    S().SetSelectList(sheet.columnList);
    long saved = S().SaveAlias(sheet.aliasName);
    if (saved != 1) return saved;
    HWND list = Item(IDC_ALIAS_LIST);
    // Saving over an existing alias must not list its name twice.
    if (FindExact(list, connectionName) < 0) AddString(list, connectionName);
    // Clearing the field raises EN_CHANGE, which empties connectionName and disables Finish. The
    // buttons are therefore posted after it.
    SetItemText(IDC_CONNECTION_NAME, "");
    PostWizardButtons(kBack | kFinish);
    return 1;
}

BOOL CUIPP_Employ::OnWizardFinish() {
    connectionName = ItemText(IDC_CONNECTION_NAME);
    if (connectionName.empty()) return FALSE;
    // A copy of its own, since SaveConnection can change connectionName through the edit field.
    std::string typed = connectionName;
    // SaveConnection puts the name into the sheet before it saves. After a failure the name is
    // cleared again, or a later cancel could report an alias that was not saved.
    if (SaveConnection() != 1) {
        // A failed save is reported and the wizard stays open.
        sheet.aliasName.clear();
        SetItemText(IDC_CONNECTION_NAME, typed);
        Message("The alias \"" + typed + "\" could not be saved.");
        return FALSE;
    }
    return TRUE;
}

void CUIPP_Employ::LocateDatabase() {
    std::string folder = AskAliasDatabaseFolder();
    // Cancelling keeps the present folder and list.
    if (folder.empty()) return;
    workingFolder = folder;
    S().SetWorkingDirectory(workingFolder);
    // The listed names belong to the former folder, so they go even if the new one has no
    // database.
    Send(Item(IDC_ALIAS_LIST), LB_RESETCONTENT);
    if (S().IsAliasDatabaseReachable()) {
        S().EnumAliasNames(Item(IDC_ALIAS_LIST), TRUE);
        Enable(IDC_CONNECTION_NAME, true);
    } else {
        Enable(IDC_CONNECTION_NAME, false);
        MessageBoxA(GetFocus(), "The Zumo Database file is missing!", "The Zumo Message", MB_OK);
    }
}

BOOL CUIPP_Employ::OnCommand(WORD id, WORD code, HWND) {
    switch (id) {
    case IDC_CONNECTION_NAME:
        if (code == EN_CHANGE) {
            connectionName = ItemText(IDC_CONNECTION_NAME);
            // The Finish button follows the field: offered with text in it, disabled when it is
            // empty.
            PostWizardButtons(connectionName.empty() ? kBack | kDisabledFinish : kBack | kFinish);
        }
        return TRUE;
    case IDC_ALIAS_LIST:
        // Puts an existing name into the field, for saving over that alias.
        if (code == LBN_DBLCLK) SetItemText(IDC_CONNECTION_NAME, SelectedText(Item(IDC_ALIAS_LIST)));
        return TRUE;
    case IDC_BUTTON_USE_NEW_DIR:
        if (code == BN_CLICKED && !workingFolder.empty()) {
            S().SetWorkingDirectory(workingFolder);
            Send(Item(IDC_ALIAS_LIST), LB_RESETCONTENT);
            S().EnumAliasNames(Item(IDC_ALIAS_LIST), TRUE);
        }
        return TRUE;
    case IDC_BUTTON_BROWSE:
        if (code == BN_CLICKED) LocateDatabase();
        return TRUE;
    default:
        return FALSE;
    }
}

// ===== selection dialog =====
DataSourceSelectionDialog::DataSourceSelectionDialog(DataSourceSession& session)
    : mfl::Dialog(Module(), IDD_DS_SELECTION), session(session) {}

BOOL DataSourceSelectionDialog::OnInitDialog() {
    // As in the wizard, a caption changes only if the language table has a text for it.
    LanguageTable& l = session.Languages();
    if (!l.GetText("IDD_DS_SELECTION").empty()) SetWindowTextA(Hwnd(), l.GetText("IDD_DS_SELECTION").c_str());
    if (!l.GetText("IDOK").empty()) SetItemText(IDOK, l.GetText("IDOK"));
    if (!l.GetText("IDCANCEL").empty()) SetItemText(IDCANCEL, l.GetText("IDCANCEL"));
    if (!l.GetText("IDC_STATIC_FRAME_NAME").empty()) SetItemText(IDC_STATIC_FRAME_NAME, l.GetText("IDC_STATIC_FRAME_NAME"));
    chosenName.clear();
    session.EnumDataSources(Item(IDC_SELECTION_LIST), TRUE);
    return TRUE;
}

BOOL DataSourceSelectionDialog::OnCommand(WORD id, WORD code, HWND) {
    // Pressing OK with nothing selected closes the dialog with an empty name, which
    // RunDataSourceSelection reports as 0.
    if ((id == IDOK && code == BN_CLICKED) || (id == IDC_SELECTION_LIST && code == LBN_DBLCLK)) {
        chosenName = SelectedText(Item(IDC_SELECTION_LIST));
        End(IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        chosenName.clear();
        End(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void DataSourceSelectionDialog::OnError() { Message("The data-source server could not carry out the request."); }

// ===== the session's entry points =====
int DataSourceSession::RunConnectionWizard(std::string& alias, std::string& source) {
    // Has to come before the sheet, whose pages call the server as soon as they are shown.
    Connect();
    CUIDSPropSheet sheet(*this, "", false);
    sheet.Run("Data Source Selection Wizard");
    // In this mode the alias name is set by the save page alone, so an empty one means that
    // nothing was saved.
    if (sheet.aliasName.empty()) {
        alias.clear();
        source.clear();
        return 0;
    }
    alias = sheet.aliasName;
    source = sheet.sourceName;
    return 1;
}

int DataSourceSession::RunAliasWizard(std::string& alias, std::string& source) {
    Connect();
    CUIDSPropSheet sheet(*this, alias, true);
    sheet.Run("Alias Wizard Connection");
    // Both names are needed here. If the alias could not be opened, aliasName still holds the one
    // passed in, but sourceName was not filled, and that also counts as no result.
    if (sheet.aliasName.empty() || sheet.sourceName.empty()) {
        alias.clear();
        source.clear();
        return 0;
    }
    alias = sheet.aliasName;
    source = sheet.sourceName;
    return 1;
}

int DataSourceSession::RunDataSourceSelection(std::string& source) {
    Connect();
    // Cleared before the dialog runs, so the caller does not keep an old name if a server error
    // ends the call early.
    source.clear();
    DataSourceSelectionDialog dialog(*this);
    dialog.DoModal();
    source = dialog.chosenName;
    return source.empty() ? 0 : 1;
}

}  // namespace zumo
