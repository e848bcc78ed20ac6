// DataSourceSession: one front-end session over the data-source server's
// six objects, called through their function tables at fixed slots.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "language_table.h"

namespace zumo {

// A failed server call, or a server object that is missing.
class ServerError {
public:
    // Takes over the caller's reference to info without an AddRef; the destructor releases it.
    // Passing a borrowed pointer here would release it once too often.
    ServerError(HRESULT hr, IErrorInfo* info = nullptr) : hr(hr), info(info) {}
    // Copying an exception object leaves two owners, so the copy adds a reference of its own to
    // balance the second Release.
    ServerError(const ServerError& o) : hr(o.hr), info(o.info) {
        if (info) info->AddRef();
    }
    // A member-wise assignment would overwrite info without releasing it and leave two objects
    // owning one reference, so assignment is ruled out.
    ServerError& operator=(const ServerError&) = delete;
    ~ServerError() {
        if (info) info->Release();
    }
    HRESULT Result() const { return hr; }
    // The pointer is borrowed: it stays valid while this ServerError lives, and a caller that
    // keeps it longer must AddRef it.
    IErrorInfo* Info() const { return info; }

private:
    HRESULT hr;
    IErrorInfo* info;
};

// Holds raw interface pointers and one server-session handle, so it cannot be copied. The wizard
// sheet and the selection dialog keep a reference to it, so it must outlive them.
class DataSourceSession {
public:
    // The values index the objects array. kObjectCount gives its size and has to stay last.
    enum Object { kServer, kAlias, kTabCol, kFilter, kOutput, kInput, kObjectCount };

    explicit DataSourceSession(bool useServerSession = false) : useServerSession(useServerSession ? 1u : 0u) {}
    DataSourceSession(const DataSourceSession&) = delete;
    DataSourceSession& operator=(const DataSourceSession&) = delete;
    ~DataSourceSession();

    void Connect();
    bool IsConnected() const { return connected != 0; }
    long ServerSessionHandle() const { return serverSession; }
    // Closes the server session this session opened (its long is ignored).
    void CloseServerSession();

    LanguageTable& Languages() { return languageTable; }
    // Stores the flag and returns the value just stored. The wizard's save page reads it when it
    // is created and hides its two folder buttons if it is nonzero.
    long DisableSetWorkingDirectory(long flag) { return disableWorkingDirectory = flag; }
    long WorkingDirectoryDisabled() const { return disableWorkingDirectory; }

    // DSServer
    long EnumDataSources(HWND window, BOOL isListBox);
    int GetSourceName(std::string& out);
    long SetSourceName(const std::string& name);
    void GetConnectionName(std::string& out);
    int SetConnectionName(const std::string& name);
    long OpenSource();
    long CloseSource();
    int GetSqlQuery(std::string& out);
    long IsSqlQueryOK();
    long PreExecuteQuery();
    long GetRowCount();
    long SetWorkingDirectory(const std::string& folder);
    long IsSourceOpen();
    void GetWorkingDirectory(std::string& out);
    long ExecuteStatement(const std::string& sql);
    int SetUnicode(long flag);
    long GetUnicode();
    // Another name for GetUnicode; both give the same flag.
    long IsUnicodeDatabase() { return GetUnicode(); }
    // DSAlias
    long OpenAlias(const std::string& name);
    long SaveAlias(const std::string& name);
    long DeleteAlias(const std::string& name);
    long RenameAlias(const std::string& oldName, const std::string& newName);
    long IsAliasNameUnique(const std::string& name);
    long EnumAliasNames(HWND window, BOOL isListBox);
    long EnumAliasNamesTC(long a, long b, long c);
    long IsAliasDatabaseReachable();
    // DSTabCol
    long EnumTables(HWND window, BOOL isListBox);
    // The wizard calls this once per chosen table on one list and clears the list itself
    // beforehand, so the names have to be added to what is already there.
    long EnumColumns(HWND window, const std::string& table, BOOL isListBox);
    long EnumTablesTC(long a, long b, long c, long d);
    long EnumColumnsTC(long a, const std::string& table, long c, long d, long e);
    long EnumTablesColumns(HWND window, BOOL isListBox);
    long GetColumnType(const std::string& column);
    // DSFilter
    int SetFilter(const std::string& filter);
    int ClearFilter();
    int GetFilter(std::string& out);
    long ApplyFilter();
    // DSOutput
    long SetSelectList(const std::string& list);
    long ClearSelectList();
    int GetSelectList(std::string& out);
    // The wizard starts a pass over the rows here and goes on with GetNextRowValue. It takes an
    // empty out as the end of the rows, which is why empty fields need a visible emptyText.
    int GetFirstRowValue(std::string& out, const std::string& emptyText, const std::string& separator);
    int GetNextRowValue(std::string& out, const std::string& emptyText, const std::string& separator);
    // isListBox tells the kind of window: the filter page passes FALSE for its combo boxes, while
    // the wizard passes TRUE for list boxes.
    long FillSelectColumnsA(HWND window, BOOL isListBox);
    long FillSelectColumnsB(HWND window, BOOL isListBox);
    int GetTableList(std::string& out);
    long GetBinaryValue(const std::string& rowValues, const std::string& column, const std::string& separator,
                        BYTE* buffer, long size);
    long GetNoRecordsInDatabase();
    long ExecuteQueryReturnFields(const std::string& sql, long number, std::string& out);
    long FreeDataQuery();
    // DSInput
    long AppendRowValue(const std::string& values, const std::string& separator);
    long ModifyRowValue(const std::string& oldValues, const std::string& newValues, const std::string& separator,
                        const std::string& emptyText);
    long DeleteRowValue(const std::string& values, const std::string& separator);
    long PutBinaryValue(const std::string& rowValues, const std::string& column, const std::string& separator,
                        const BYTE* data, long length);

    // Needs no open session, since it is static and works from the type code alone.
    static int ColumnTypeToString(long type, std::string& out);

    // The wizards and the selection dialog (modal on the calling thread).
    int RunConnectionWizard(std::string& alias, std::string& source);
    // alias goes in as the alias to open and comes out as the one saved. Both strings are cleared
    // when the result is 0.
    int RunAliasWizard(std::string& alias, std::string& source);
    int RunDataSourceSelection(std::string& source);

    // The function-table call behind every operation: the session form
    // (serverSession first) once a server session is open.
    template <typename... A>
    HRESULT Call(Object which, int defaultSlot, int sessionSlot, bool connect, A... args);

private:
    IUnknown* Require(Object which, bool connect);
    // Does not return, so code after a call to it is not reached and needs no fallback value.
    [[noreturn]] void Fail(Object which, HRESULT hr);
    long LongCall(Object which, int d, int s, bool connect = true);
    template <typename... A>
    long LongCallWith(Object which, int d, int s, A... args);
    template <typename... A>
    int TextCall(Object which, int d, int s, std::string& out, bool connect, A... args);

    unsigned connected = 0;
    LanguageTable languageTable;
    long disableWorkingDirectory = 0;
    unsigned useServerSession = 0;
    // The handle passed as the first argument in the session form of the calls; 0 until a server
    // session is opened.
    long serverSession = 0;
    // One slot per Object value, null at the start.
    IUnknown* objects[kObjectCount] = {};
};

std::wstring ToWide(const std::string& s);
// Asks for the alias database file; its folder, or "" when cancelled.
std::string AskAliasDatabaseFolder();
std::string ToAnsi(const wchar_t* s, size_t n);

}  // namespace zumo
