// The DbIf_ exports: check the handle, call the session, copy texts out.
// No exception leaves an export: a ServerError (or anything else) is 0.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "exports_internal.h"
#include "session.h"
#include "zumo_ui.h"

struct SessionHandle {
    DWORD magic;
    HGLOBAL block;
    zumo::DataSourceSession* session;
};

namespace zumo {
namespace {

// The default session lives from load to unload; at process exit it is
// left to the system (the server's module may already be gone then).
DataSourceSession* g_default = nullptr;
SessionHandle g_defaultHandle = {kSessionMagic, reinterpret_cast<HGLOBAL>(1), nullptr};

DataSourceSession* Check(SessionHandle* hs) {
    if (!hs || hs->magic != kSessionMagic || !hs->session) return nullptr;
    return hs->session;
}

std::string In(const char* s) { return s ? std::string(s) : std::string(); }

void Out(char* buffer, const std::string& text, size_t size) {
    if (!buffer) return;
    size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
void Empty(char* buffer) {
    if (buffer) buffer[0] = '\0';
}

template <typename F>
long Run(SessionHandle* hs, F&& body) {
    DataSourceSession* s = Check(hs);
    if (!s) return 0;
    try {
        return body(*s);
    } catch (...) {
        return 0;
    }
}

// An operation that fills one text buffer: emptied first, so a failure
// leaves the empty text.
template <typename F>
long RunText(SessionHandle* hs, char* out, size_t size, F&& body) {
    DataSourceSession* s = Check(hs);
    if (!s || !out) return 0;
    Empty(out);
    try {
        std::string text;
        long r = body(*s, text);
        Out(out, r ? text : std::string(), size);
        return r;
    } catch (...) {
        Empty(out);
        return 0;
    }
}

}  // namespace

SessionHandle* DefaultHandle() { return &g_defaultHandle; }


void CreateDefaultSession() {
    if (g_default) return;
    g_default = new (std::nothrow) DataSourceSession(false);
    g_defaultHandle.session = g_default;
}
void DestroyDefaultSession(bool processEnding) {
    g_defaultHandle.session = nullptr;
    if (!processEnding) delete g_default;
    g_default = nullptr;
}

}  // namespace zumo

namespace zumo {
template <typename F>
long AliasCall(SessionHandle* hs, char* alias, F&& op) {
    if (!zumo::Check(hs) || !alias) return 0;
    std::string name = alias;
    long r = zumo::Run(hs, [&](DataSourceSession& s) { return op(s, name); });
    if (r == 0) zumo::Empty(alias);
    return r;
}
}  // namespace zumo

using zumo::DataSourceSession;
using zumo::In;
using zumo::kLongTextSize;
using zumo::kNameTextSize;

extern "C" {

SessionHandle* WINAPI DbIf_OpenSession() {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(SessionHandle));
    if (!block) return nullptr;
    auto* hs = static_cast<SessionHandle*>(GlobalLock(block));
    if (!hs) {
        GlobalFree(block);
        return nullptr;
    }
    DataSourceSession* session = nullptr;
    try {
        session = new DataSourceSession(true);
    } catch (...) {
        session = nullptr;
    }
    if (!session) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    hs->magic = zumo::kSessionMagic;
    hs->block = block;
    hs->session = session;
    return hs;
}

long WINAPI DbIf_CloseSession(SessionHandle* hs) {
    DataSourceSession* s = zumo::Check(hs);
    if (!s) return 0;
    try {
        s->CloseServerSession();
    } catch (...) {
    }
    std::unique_ptr<DataSourceSession> gone(s);
    gone.reset();
    HGLOBAL block = hs->block;
    hs->magic = 0;
    hs->session = nullptr;
    GlobalUnlock(block);
    GlobalFree(block);
    return 1;
}

// ---- languages ----
long WINAPI DbIf_EnumLanguageFiles(SessionHandle* hs, const char* folder) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.Languages().EnumLanguageFiles(In(folder)); });
}
long WINAPI DbIf_EnumLanguages(SessionHandle* hs, HWND list, BOOL isListBox) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return list ? s.Languages().EnumLanguages(list, isListBox) : 0L; });
}
long WINAPI DbIf_LoadLanguageByName(SessionHandle* hs, const char* name) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return static_cast<long>(s.Languages().LoadLanguageByName(In(name))); });
}
long WINAPI DbIf_LoadLanguageByCode(SessionHandle* hs, long code) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return static_cast<long>(s.Languages().LoadLanguageByCode(code)); });
}

// ---- wizards and dialogs ----
long WINAPI DbIf_ConnectionWizard(SessionHandle* hs, char* alias, char* source) {
    if (!zumo::Check(hs) || !alias || !source) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) {
        std::string a, src;
        zumo::Empty(alias);
        zumo::Empty(source);
        long r = s.RunConnectionWizard(a, src);
        zumo::Out(alias, r ? a : "", kNameTextSize);
        zumo::Out(source, r ? src : "", kNameTextSize);
        return r;
    });
}
long WINAPI DbIf_AliasWizard(SessionHandle* hs, char* alias, char* source) {
    if (!zumo::Check(hs) || !alias || !source) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) {
        std::string a = alias, src;
        zumo::Empty(alias);
        zumo::Empty(source);
        long r = s.RunAliasWizard(a, src);
        zumo::Out(alias, r ? a : "", kNameTextSize);
        zumo::Out(source, r ? src : "", kNameTextSize);
        return r;
    });
}
long WINAPI DbIf_DataSourceSelection(SessionHandle* hs, char* source) {
    if (!zumo::Check(hs)) return 0;
    if (!source) return 1;
    return zumo::RunText(hs, source, kNameTextSize,
                         [&](DataSourceSession& s, std::string& t) { return static_cast<long>(s.RunDataSourceSelection(t)); });
}
long WINAPI DbIf_SetWorkingDirectory(SessionHandle* hs, const char* folder) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.SetWorkingDirectory(In(folder)); });
}
long WINAPI DbIf_DisableSetWorkingDirectory(SessionHandle* hs, long flag) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.DisableSetWorkingDirectory(flag); });
}

// ---- data source and SQL ----
long WINAPI DbIf_GetSourceName(SessionHandle* hs, char* out) {
    return zumo::RunText(hs, out, kNameTextSize,
                         [&](DataSourceSession& s, std::string& t) { return static_cast<long>(s.GetSourceName(t)); });
}
long WINAPI DbIf_SetSourceName(SessionHandle* hs, const char* name) {
    if (!name) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.SetSourceName(name); });
}
long WINAPI DbIf_OpenSource(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.OpenSource(); });
}
long WINAPI DbIf_CloseSource(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.CloseSource(); });
}
long WINAPI DbIf_GetSqlQuery(SessionHandle* hs, char* out) {
    return zumo::RunText(hs, out, kLongTextSize,
                         [&](DataSourceSession& s, std::string& t) { return static_cast<long>(s.GetSqlQuery(t)); });
}
long WINAPI DbIf_IsSqlQueryOK(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.IsSqlQueryOK(); });
}
long WINAPI DbIf_PreExecuteQuery(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.PreExecuteQuery(); });
}
long WINAPI DbIf_IsUnicodeDatabase(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.IsUnicodeDatabase(); });
}
long WINAPI DbIf_ExecuteStatement(SessionHandle* hs, const char* sql) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.ExecuteStatement(In(sql)); });
}

// ---- aliases ----
long WINAPI DbIf_OpenAlias(SessionHandle* hs, char* alias) {
    return zumo::AliasCall(hs, alias, [](DataSourceSession& s, const std::string& n) { return s.OpenAlias(n); });
}
long WINAPI DbIf_SaveAlias(SessionHandle* hs, char* alias) {
    return zumo::AliasCall(hs, alias, [](DataSourceSession& s, const std::string& n) { return s.SaveAlias(n); });
}
long WINAPI DbIf_DeleteAlias(SessionHandle* hs, char* alias) {
    return zumo::AliasCall(hs, alias, [](DataSourceSession& s, const std::string& n) { return s.DeleteAlias(n); });
}
long WINAPI DbIf_RenameAlias(SessionHandle* hs, const char* oldName, const char* newName) {
    if (!oldName || !newName) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.RenameAlias(oldName, newName); });
}
long WINAPI DbIf_EnumAliasNames(SessionHandle* hs, HWND list, BOOL isListBox) {
    if (!list) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.EnumAliasNames(list, isListBox); });
}
long WINAPI DbIf_EnumAliasNamesTC(SessionHandle* hs, long valueA, long valueB, long valueC) {
    if (!valueA || !valueB || !valueC) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.EnumAliasNamesTC(valueA, valueB, valueC); });
}
long WINAPI DbIf_IsAliasNameUnique(SessionHandle* hs, const char* name) {
    if (!name) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.IsAliasNameUnique(name); });
}

// ---- select list and rows ----
long WINAPI DbIf_GetSelectList(SessionHandle* hs, char* out) {
    return zumo::RunText(hs, out, kLongTextSize,
                         [&](DataSourceSession& s, std::string& t) { return static_cast<long>(s.GetSelectList(t)); });
}
long WINAPI DbIf_SetSelectList(SessionHandle* hs, const char* list) {
    if (!list) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.SetSelectList(list); });
}
long WINAPI DbIf_ClearSelectList(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.ClearSelectList(); });
}
long WINAPI DbIf_GetFirstRowValue(SessionHandle* hs, char* out, const char* emptyText, const char* separator) {
    if (!emptyText || !separator) return 0;
    return zumo::RunText(hs, out, kLongTextSize, [&](DataSourceSession& s, std::string& t) {
        return static_cast<long>(s.GetFirstRowValue(t, emptyText, separator));
    });
}
long WINAPI DbIf_GetNextRowValue(SessionHandle* hs, char* out, const char* emptyText, const char* separator) {
    if (!emptyText || !separator) return 0;
    return zumo::RunText(hs, out, kLongTextSize, [&](DataSourceSession& s, std::string& t) {
        return static_cast<long>(s.GetNextRowValue(t, emptyText, separator));
    });
}
long WINAPI DbIf_GetNoRecordsInDatabase(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.GetNoRecordsInDatabase(); });
}
long WINAPI DbIf_ExecuteQueryReturnFields(SessionHandle* hs, const char* sql, long number, char* out) {
    DataSourceSession* s = zumo::Check(hs);
    if (!s) return 0;
    zumo::Empty(out);
    try {
        std::string text;
        long n = s->ExecuteQueryReturnFields(In(sql), number, text);
        zumo::Out(out, text, kLongTextSize);
        return n;
    } catch (...) {
        zumo::Empty(out);
        return 0;
    }
}
long WINAPI DbIf_FreeDataQuery(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.FreeDataQuery(); });
}
long WINAPI DbIf_AppendRowValue(SessionHandle* hs, const char* values, const char* separator) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.AppendRowValue(In(values), In(separator)); });
}
long WINAPI DbIf_ModifyRowValue(SessionHandle* hs, const char* oldValues, const char* newValues, const char* separator,
                                const char* emptyText) {
    return zumo::Run(hs, [&](DataSourceSession& s) {
        return s.ModifyRowValue(In(oldValues), In(newValues), In(separator), In(emptyText));
    });
}
long WINAPI DbIf_DeleteRowValue(SessionHandle* hs, const char* values, const char* separator) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.DeleteRowValue(In(values), In(separator)); });
}

// ---- binary values ----
long WINAPI DbIf_GetBinaryValue(SessionHandle* hs, const char* rowValues, const char* column, const char* separator,
                                BYTE* buffer, long size, long* length) {
    DataSourceSession* s = zumo::Check(hs);
    if (!s) return 0;
    long n = 0;
    try {
        n = s->GetBinaryValue(In(rowValues), In(column), In(separator), buffer, size);
    } catch (...) {
        n = 0;
    }
    if (length) *length = n;
    return n > 0 ? 1 : 0;
}
long WINAPI DbIf_PutBinaryValue(SessionHandle* hs, const char* rowValues, const char* column, const char* separator,
                                const BYTE* data, long length) {
    return zumo::Run(hs, [&](DataSourceSession& s) {
        return s.PutBinaryValue(In(rowValues), In(column), In(separator), data, length);
    });
}

// ---- filter ----
long WINAPI DbIf_GetFilter(SessionHandle* hs, char* out) {
    return zumo::RunText(hs, out, kLongTextSize,
                         [&](DataSourceSession& s, std::string& t) { return static_cast<long>(s.GetFilter(t)); });
}
long WINAPI DbIf_SetFilter(SessionHandle* hs, const char* filter) {
    if (!filter) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return static_cast<long>(s.SetFilter(filter)); });
}
long WINAPI DbIf_ApplyFilter(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.ApplyFilter(); });
}
long WINAPI DbIf_ClearFilter(SessionHandle* hs) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return static_cast<long>(s.ClearFilter()); });
}

// ---- tables and columns ----
long WINAPI DbIf_EnumTables(SessionHandle* hs, HWND list, BOOL isListBox) {
    if (!list) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.EnumTables(list, isListBox); });
}
long WINAPI DbIf_EnumColumns(SessionHandle* hs, HWND list, const char* table, BOOL isListBox) {
    if (!list || !table) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.EnumColumns(list, table, isListBox); });
}
long WINAPI DbIf_EnumTablesColumns(SessionHandle* hs, HWND list, BOOL isListBox) {
    if (!list) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.EnumTablesColumns(list, isListBox); });
}
long WINAPI DbIf_EnumTablesTC(SessionHandle* hs, long valueA, long valueB, long valueC, long valueD) {
    if (!valueA || !valueC) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.EnumTablesTC(valueA, valueB, valueC, valueD); });
}
long WINAPI DbIf_EnumColumnsTC(SessionHandle* hs, long valueA, const char* table, long valueC, long valueD,
                               long valueE) {
    if (!valueA || !table || !valueD) return 0;
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.EnumColumnsTC(valueA, table, valueC, valueD, valueE); });
}
long WINAPI DbIf_GetColumnType(SessionHandle* hs, const char* column) {
    return zumo::Run(hs, [&](DataSourceSession& s) { return s.GetColumnType(In(column)); });
}
long WINAPI DbIf_ColumnTypeToString(SessionHandle* hs, long type, char* out) {
    if (!zumo::Check(hs) || !out) return 0;
    std::string name;
    long r = DataSourceSession::ColumnTypeToString(type, name);
    zumo::Out(out, name, kNameTextSize);
    return r;
}

// ---- COM entry points: the library has no classes of its own ----
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID, LPVOID* out) {
    if (out) *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_OK; }
HRESULT STDAPICALLTYPE DllRegisterServer() { return S_OK; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        zumo::SetModule(instance);
        DisableThreadLibraryCalls(instance);
        zumo::CreateDefaultSession();
    } else if (reason == DLL_PROCESS_DETACH) {
        zumo::DestroyDefaultSession(reserved != nullptr);
    }
    return TRUE;
}

}  // extern "C"
