// The plain twins: each calls its DbIf_ twin with the default session's
// handle (written by tools/exports.py).
#include "zumo_ui.h"
#include "exports_internal.h"

extern "C" {

// extern "C" and WINAPI are part of what callers link against: with stdcall on 32-bit Windows the
// callee pops the arguments, so a changed parameter list here unbalances the stack of a program
// built with the old one.
long WINAPI AliasWizard(char* alias, char* source) { return DbIf_AliasWizard(zumo::DefaultHandle(), alias, source); }
long WINAPI AppendRowValue(const char* values, const char* separator) { return DbIf_AppendRowValue(zumo::DefaultHandle(), values, separator); }
// The call names no session, so plain callers in one process work on the same default session, and
// a filter set by one reaches the session the others use.
long WINAPI ApplyFilter() { return DbIf_ApplyFilter(zumo::DefaultHandle()); }
long WINAPI ClearFilter() { return DbIf_ClearFilter(zumo::DefaultHandle()); }
long WINAPI ClearSelectList() { return DbIf_ClearSelectList(zumo::DefaultHandle()); }
long WINAPI CloseSource() { return DbIf_CloseSource(zumo::DefaultHandle()); }
// No size goes with out: the buffer must have room for a type name at its limit, kNameTextSize,
// 260 characters with the terminator.
long WINAPI ColumnTypeToString(long type, char* out) { return DbIf_ColumnTypeToString(zumo::DefaultHandle(), type, out); }
long WINAPI ConnectionWizard(char* alias, char* source) { return DbIf_ConnectionWizard(zumo::DefaultHandle(), alias, source); }
long WINAPI DataSourceSelection(char* source) { return DbIf_DataSourceSelection(zumo::DefaultHandle(), source); }
long WINAPI DeleteAlias(char* alias) { return DbIf_DeleteAlias(zumo::DefaultHandle(), alias); }
long WINAPI DeleteRowValue(const char* values, const char* separator) { return DbIf_DeleteRowValue(zumo::DefaultHandle(), values, separator); }
long WINAPI DisableSetWorkingDirectory(long flag) { return DbIf_DisableSetWorkingDirectory(zumo::DefaultHandle(), flag); }
long WINAPI EnumAliasNames(HWND list, BOOL isListBox) { return DbIf_EnumAliasNames(zumo::DefaultHandle(), list, isListBox); }
// The longs are handed on by position alone; all have one type, so the compiler does not notice a
// swapped pair.
long WINAPI EnumAliasNamesTC(long valueA, long valueB, long valueC) { return DbIf_EnumAliasNamesTC(zumo::DefaultHandle(), valueA, valueB, valueC); }
long WINAPI EnumColumns(HWND list, const char* table, BOOL isListBox) { return DbIf_EnumColumns(zumo::DefaultHandle(), list, table, isListBox); }
long WINAPI EnumColumnsTC(long valueA, const char* table, long valueC, long valueD, long valueE) { return DbIf_EnumColumnsTC(zumo::DefaultHandle(), valueA, table, valueC, valueD, valueE); }
// For an empty folder LanguageTable scans the folder of the running program, not the current
// directory.
long WINAPI EnumLanguageFiles(const char* folder) { return DbIf_EnumLanguageFiles(zumo::DefaultHandle(), folder); }
long WINAPI EnumLanguages(HWND list, BOOL isListBox) { return DbIf_EnumLanguages(zumo::DefaultHandle(), list, isListBox); }
long WINAPI EnumTables(HWND list, BOOL isListBox) { return DbIf_EnumTables(zumo::DefaultHandle(), list, isListBox); }
long WINAPI EnumTablesColumns(HWND list, BOOL isListBox) { return DbIf_EnumTablesColumns(zumo::DefaultHandle(), list, isListBox); }
long WINAPI EnumTablesTC(long valueA, long valueB, long valueC, long valueD) { return DbIf_EnumTablesTC(zumo::DefaultHandle(), valueA, valueB, valueC, valueD); }
// Query fields fall under the larger limit, so out needs up to kLongTextSize, 32768 characters
// with the terminator.
long WINAPI ExecuteQueryReturnFields(const char* sql, long number, char* out) { return DbIf_ExecuteQueryReturnFields(zumo::DefaultHandle(), sql, number, out); }
long WINAPI ExecuteStatement(const char* sql) { return DbIf_ExecuteStatement(zumo::DefaultHandle(), sql); }
long WINAPI FreeDataQuery() { return DbIf_FreeDataQuery(zumo::DefaultHandle()); }
// Bytes have no terminator to mark their end, so unlike the text outputs this buffer travels with
// its size.
long WINAPI GetBinaryValue(const char* rowValues, const char* column, const char* separator, BYTE* buffer, long size, long* length) { return DbIf_GetBinaryValue(zumo::DefaultHandle(), rowValues, column, separator, buffer, size, length); }
long WINAPI GetColumnType(const char* column) { return DbIf_GetColumnType(zumo::DefaultHandle(), column); }
long WINAPI GetFilter(char* out) { return DbIf_GetFilter(zumo::DefaultHandle(), out); }
// emptyText comes before separator, while ModifyRowValue takes them the other way round; both are
// const char*, so a mix-up compiles.
long WINAPI GetFirstRowValue(char* out, const char* emptyText, const char* separator) { return DbIf_GetFirstRowValue(zumo::DefaultHandle(), out, emptyText, separator); }
long WINAPI GetNextRowValue(char* out, const char* emptyText, const char* separator) { return DbIf_GetNextRowValue(zumo::DefaultHandle(), out, emptyText, separator); }
long WINAPI GetNoRecordsInDatabase() { return DbIf_GetNoRecordsInDatabase(zumo::DefaultHandle()); }
long WINAPI GetSelectList(char* out) { return DbIf_GetSelectList(zumo::DefaultHandle(), out); }
long WINAPI GetSourceName(char* out) { return DbIf_GetSourceName(zumo::DefaultHandle(), out); }
// SQL text, like filters, select lists and rows, is cut at 32768 characters with the terminator,
// so a 260-character name buffer is too small here.
long WINAPI GetSqlQuery(char* out) { return DbIf_GetSqlQuery(zumo::DefaultHandle(), out); }
long WINAPI IsAliasNameUnique(const char* name) { return DbIf_IsAliasNameUnique(zumo::DefaultHandle(), name); }
long WINAPI IsSqlQueryOK() { return DbIf_IsSqlQueryOK(zumo::DefaultHandle()); }
long WINAPI IsUnicodeDatabase() { return DbIf_IsUnicodeDatabase(zumo::DefaultHandle()); }
long WINAPI LoadLanguageByCode(long code) { return DbIf_LoadLanguageByCode(zumo::DefaultHandle(), code); }
// LanguageTable can give 0 for a name that is already current as well as for an unknown one, so 0
// alone does not prove a failure.
long WINAPI LoadLanguageByName(const char* name) { return DbIf_LoadLanguageByName(zumo::DefaultHandle(), name); }
long WINAPI ModifyRowValue(const char* oldValues, const char* newValues, const char* separator, const char* emptyText) { return DbIf_ModifyRowValue(zumo::DefaultHandle(), oldValues, newValues, separator, emptyText); }
// alias is not const, so a string literal does not fit; pass a writable buffer, sized for
// kNameTextSize as for the other alias texts.
long WINAPI OpenAlias(char* alias) { return DbIf_OpenAlias(zumo::DefaultHandle(), alias); }
long WINAPI OpenSource() { return DbIf_OpenSource(zumo::DefaultHandle()); }
long WINAPI PreExecuteQuery() { return DbIf_PreExecuteQuery(zumo::DefaultHandle()); }
long WINAPI PutBinaryValue(const char* rowValues, const char* column, const char* separator, const BYTE* data, long length) { return DbIf_PutBinaryValue(zumo::DefaultHandle(), rowValues, column, separator, data, length); }
// Old name first, new name second; the types are alike, so only the order tells them apart.
long WINAPI RenameAlias(const char* oldName, const char* newName) { return DbIf_RenameAlias(zumo::DefaultHandle(), oldName, newName); }
long WINAPI SaveAlias(char* alias) { return DbIf_SaveAlias(zumo::DefaultHandle(), alias); }
long WINAPI SetFilter(const char* filter) { return DbIf_SetFilter(zumo::DefaultHandle(), filter); }
long WINAPI SetSelectList(const char* list) { return DbIf_SetSelectList(zumo::DefaultHandle(), list); }
long WINAPI SetSourceName(const char* name) { return DbIf_SetSourceName(zumo::DefaultHandle(), name); }
// DataSourceSession opens a file dialog when the folder is empty, so such a call can wait for the
// user.
long WINAPI SetWorkingDirectory(const char* folder) { return DbIf_SetWorkingDirectory(zumo::DefaultHandle(), folder); }

}  // extern "C"
