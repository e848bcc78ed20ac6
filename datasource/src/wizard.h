// The data-source wizard CUIDSPropSheet, its six pages and the data-source
// selection dialog.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "mfclite.h"
#include "session.h"

namespace zumo {

// Sheet and pages refer to each other, the sheet through owning pointers and the pages through a
// reference, so bare declarations are enough until the full classes follow below.
class CUIPP_DSource;
class CUIPP_Tables;
class CUIPP_Columns;
class CUIPP_Filter;
class CUIPP_PreView;
class CUIPP_Employ;

// Wizard button flags of PSM_SETWIZBUTTONS.
constexpr DWORD kBack = PSWIZB_BACK, kNext = PSWIZB_NEXT, kFinish = PSWIZB_FINISH,
                kDisabledFinish = PSWIZB_DISABLEDFINISH;
// Moves a list's selected items, in index order, to the end of another list.
void MoveSelectedItems(HWND from, HWND to);

// The preview's page of rows.
constexpr long kPreviewPageSize = 18;

// Owner of the six pages and holder of the state they share. Each page gets a reference to this
// sheet and reaches the session and the strings below through it, so the pages need no pointers to
// one another.
class CUIDSPropSheet : public mfl::WizardSheet {
public:
    CUIDSPropSheet(DataSourceSession& session, const std::string& startAlias, bool aliasMode);
    // Must be defined where all six page classes are complete: unique_ptr cannot delete a type
    // that is only declared, so an inline or defaulted destructor here would not compile.
    ~CUIDSPropSheet() override;
    // The modal run; afterwards the sheet holds aliasName and sourceName.
    void Run(const std::string& caption);

    static int GetListItem(const std::string& list, std::string& item, int n);
    static std::string TrimSpaces(const std::string& s, bool left, bool right);

    // Held by reference, not owned, so the session has to outlive the sheet and its pages.
    DataSourceSession& session;
    bool aliasMode;
    std::string aliasName, sourceName, filterText, tableList, columnList, allColumnList;
    long unicodeFlag = 0;

    // Declared after the strings and the session reference on purpose of lifetime: members are
    // destroyed in reverse order, so the pages go first, while the sheet state they refer to still
    // exists. The WizardSheet base is destroyed after them.
    std::unique_ptr<CUIPP_DSource> dataSourcePage;
    std::unique_ptr<CUIPP_Tables> tablesPage;
    std::unique_ptr<CUIPP_Columns> columnsPage;
    std::unique_ptr<CUIPP_Filter> filterPage;
    std::unique_ptr<CUIPP_PreView> previewPage;
    std::unique_ptr<CUIPP_Employ> employPage;

    bool IsFirstPage(const mfl::PropertyPage* page) const;
    std::string Text(const char* key) const { return session.Languages().GetText(key); }

protected:
    void OnInitialized() override;
};

// A wizard page: the sheet, language texts, and the report of a failed
// server call (the page stays usable).
class WizardPage : public mfl::PropertyPage {
public:
    WizardPage(CUIDSPropSheet& sheet, int templateId, const char* titleKey, bool alwaysTitle = false);

protected:
    void Translate(int id, const char* key) const;
    void OnError() override;
    DataSourceSession& S() const { return sheet.session; }
    // The sheet owns this page, so the reference stays valid for the page's whole life.
    CUIDSPropSheet& sheet;
};

class CUIPP_DSource : public WizardPage {
public:
    explicit CUIPP_DSource(CUIDSPropSheet& s);
    void Connect();
    void OnODBCButton();

protected:
    // Windows creates a page's dialog once but activates it on every visit. Work that depends on
    // choices made on other pages therefore belongs in OnSetActive, since the user can go back and
    // change them.
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // In the Windows property sheet protocol, 0 lets the wizard move on and -1 keeps it on the
    // current page.
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;

private:
    void FillSourceList();
    std::string connectedName;
};

// A page of two lists, the available items on the left and the chosen
// ones on the right, with the move and select buttons between them.
class TwoListPage : public WizardPage {
protected:
    // In the initializers the name outside the parentheses is the member and the one inside is the
    // parameter. Only control ids are stored, so this works before the page has a window.
    TwoListPage(CUIDSPropSheet& sheet, int templateId, const char* titleKey, int availableId, int chosenId)
        : WizardPage(sheet, templateId, titleKey), availableId(availableId), chosenId(chosenId) {}
    void UpdateButtons();
    // Double clicks, ">>>" and "<<<": true when items moved (*right for ">>>").
    bool MoveCommand(WORD id, WORD code, bool* right);
    // After a move: Back and Next while something is chosen.
    void PostMoveButtons() const;
    int availableId, chosenId;
};

class CUIPP_Tables : public TwoListPage {
public:
    explicit CUIPP_Tables(CUIDSPropSheet& s);
    // Null while the page has no window, so callers must test the result. The id is written out
    // rather than taken from chosenId, so a changed control id has to be changed here too.
    HWND ChosenList() const { return Hwnd() ? Item(203) : nullptr; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;

private:
    // The page's own copies, separate from aliasName and sourceName in the sheet; both start
    // empty.
    std::string rememberedAlias, rememberedSource;
};

class CUIPP_Columns : public TwoListPage {
public:
    explicit CUIPP_Columns(CUIDSPropSheet& s);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;

private:
    void UpdateMoveButtons();
    std::string rememberedAlias, rememberedSource;
    bool advancedFiltering = false;
};

class CUIPP_Filter : public WizardPage {
public:
    explicit CUIPP_Filter(CUIDSPropSheet& s);
    static std::string QuoteTestValue(const std::string& value, long columnType);
    // Splits a stored filter text into the page's lines.
    static std::vector<std::string> ParseFilterText(const std::string& text);
    // Both position and condition are passed by non-const reference, so a call can change them.
    static bool ParseCondition(const std::string& text, size_t& position, std::string& condition);
    static std::string JoinLines(const std::vector<std::string>& lines);

    // Public, unlike the rest of the page's state, so code outside the class can set these two.
    bool reachedForward = false;
    bool advanced = false;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;

private:
    void SetOperator(int index, bool check);
    std::string ChosenColumn() const;
    std::string TestValue() const;
    std::string ConditionLine() const;
    int ConnectorKind() const;
    bool IsConnectorLine(const std::string& line) const;
    void BuildFilterText();
    void ColumnChosen(int listId);
    void SameTypeChosen();
    void UpdateTypeLabel();
    void CheckSql();
    void CopySql();
    void EditLines(WORD id);

    // The operator carries its own spaces, so plain joining of Qty, the operator and 5 gives "Qty
    // = 5".
    std::string rememberedAlias, rememberedSource, operatorText = " = ";
    int operatorIndex = 0;
    long columnType = 0;
    std::string columnTypeCaption, beforeCaption, afterCaption;
};

class CUIPP_PreView : public WizardPage {
public:
    explicit CUIPP_PreView(CUIDSPropSheet& s);
    static int GetField(int n, const std::string& row, const std::string& separator, std::string& out);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // The only page here that overrides Back; it leaves Next to the base class.
    LRESULT OnWizardBack() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;
    // Windows does not free the returned brush, so it must stay valid while the control paints and
    // be released by its owner.
    HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;

private:
    void RebuildColumns();
    long FillRows(long start);
    void SetRowCountLabel();
    long nextRow = 0;
    // Kept per page object and starting at 18, so it can vary without touching the constant.
    long pageSize = kPreviewPageSize;
    std::string rowCountLabel;
    int columnCount = 0;
};

class CUIPP_Employ : public WizardPage {
public:
    explicit CUIPP_Employ(CUIDSPropSheet& s);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;

private:
    long SaveConnection();
    void LocateDatabase();
    std::string connectionName, workingFolder;
};

// Not a wizard page: it has no sheet, so it keeps its own session reference and its own OnError.
// The result is left in chosenName, which starts empty and can be read while the dialog object
// lives.
class DataSourceSelectionDialog : public mfl::Dialog {
public:
    explicit DataSourceSelectionDialog(DataSourceSession& session);
    std::string chosenName;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;
    void OnError() override;

private:
    DataSourceSession& session;
};

}  // namespace zumo
