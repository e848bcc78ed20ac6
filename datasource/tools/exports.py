#!/usr/bin/env python3
"""Writes Zumo_UI's export list: the .def (ordinals in alphabetical order of
the names), the public header and the plain twins, from one table."""
import os

H = "SessionHandle* hs"
FUNCS = [
    ("AliasWizard", "char* alias, char* source"),
    ("AppendRowValue", "const char* values, const char* separator"),
    ("ApplyFilter", ""),
    ("ClearFilter", ""),
    ("ClearSelectList", ""),
    ("CloseSource", ""),
    ("ColumnTypeToString", "long type, char* out"),
    ("ConnectionWizard", "char* alias, char* source"),
    ("DataSourceSelection", "char* source"),
    ("DeleteAlias", "char* alias"),
    ("DeleteRowValue", "const char* values, const char* separator"),
    ("DisableSetWorkingDirectory", "long flag"),
    ("EnumAliasNames", "HWND list, BOOL isListBox"),
    ("EnumAliasNamesTC", "long valueA, long valueB, long valueC"),
    ("EnumColumns", "HWND list, const char* table, BOOL isListBox"),
    ("EnumColumnsTC", "long valueA, const char* table, long valueC, long valueD, long valueE"),
    ("EnumLanguageFiles", "const char* folder"),
    ("EnumLanguages", "HWND list, BOOL isListBox"),
    ("EnumTables", "HWND list, BOOL isListBox"),
    ("EnumTablesColumns", "HWND list, BOOL isListBox"),
    ("EnumTablesTC", "long valueA, long valueB, long valueC, long valueD"),
    ("ExecuteQueryReturnFields", "const char* sql, long number, char* out"),
    ("ExecuteStatement", "const char* sql"),
    ("FreeDataQuery", ""),
    ("GetBinaryValue", "const char* rowValues, const char* column, const char* separator, BYTE* buffer, long size, long* length"),
    ("GetColumnType", "const char* column"),
    ("GetFilter", "char* out"),
    ("GetFirstRowValue", "char* out, const char* emptyText, const char* separator"),
    ("GetNextRowValue", "char* out, const char* emptyText, const char* separator"),
    ("GetNoRecordsInDatabase", ""),
    ("GetSelectList", "char* out"),
    ("GetSourceName", "char* out"),
    ("GetSqlQuery", "char* out"),
    ("IsAliasNameUnique", "const char* name"),
    ("IsSqlQueryOK", ""),
    ("IsUnicodeDatabase", ""),
    ("LoadLanguageByCode", "long code"),
    ("LoadLanguageByName", "const char* name"),
    ("ModifyRowValue", "const char* oldValues, const char* newValues, const char* separator, const char* emptyText"),
    ("OpenAlias", "char* alias"),
    ("OpenSource", ""),
    ("PreExecuteQuery", ""),
    ("PutBinaryValue", "const char* rowValues, const char* column, const char* separator, const BYTE* data, long length"),
    ("RenameAlias", "const char* oldName, const char* newName"),
    ("SaveAlias", "char* alias"),
    ("SetFilter", "const char* filter"),
    ("SetSelectList", "const char* list"),
    ("SetSourceName", "const char* name"),
    ("SetWorkingDirectory", "const char* folder"),
]

def params(p):
    return [x.strip() for x in p.split(",") if x.strip()]

def argname(p):
    return p.replace("*", " ").split()[-1]

entries = {}  # name -> stdcall argument bytes, or None for plain COM entries
for name, p in FUNCS:
    entries[name] = 4 * len(params(p))
    entries["DbIf_" + name] = 4 * (len(params(p)) + 1)
entries["DbIf_OpenSession"] = 0
entries["DbIf_CloseSession"] = 4
COM = {"DllCanUnloadNow": 0, "DllGetClassObject": 12, "DllRegisterServer": 0}
entries.update(COM)
names = sorted(entries)
assert len(names) == 103, len(names)
ordinal = {n: i + 1 for i, n in enumerate(names)}
assert ordinal["DbIf_OpenSession"] == 51 and ordinal["DbIf_CloseSession"] == 15
assert ordinal["DllGetClassObject"] == 65 and ordinal["SetWorkingDirectory"] == 103

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
with open(os.path.join(root, "zumo_ui.def"), "w") as f:
    f.write("LIBRARY Zumo_UI.dll\nEXPORTS\n")
    for n in names:
        f.write("    %s@%d @%d%s\n" % (n, entries[n], ordinal[n], " PRIVATE" if n in COM else ""))

with open(os.path.join(root, "include", "zumo_ui.h"), "w") as f:
    f.write("// Zumo_UI.dll's exports (written by tools/exports.py). Texts are\n"
            "// zero-terminated ANSI strings; see the README for the output buffer sizes.\n"
            "#pragma once\n#include <windows.h>\n\nextern \"C\" {\n\nstruct SessionHandle;\n\n"
            "SessionHandle* WINAPI DbIf_OpenSession();\nlong WINAPI DbIf_CloseSession(SessionHandle* hs);\n")
    for name, p in FUNCS:
        rest = (", " + p) if p else ""
        f.write("long WINAPI DbIf_%s(%s%s);\n" % (name, H, rest))
        f.write("long WINAPI %s(%s);\n" % (name, p))
    f.write("\n}  // extern \"C\"\n")

with open(os.path.join(root, "src", "plain_twins.cpp"), "w") as f:
    f.write("// The plain twins: each calls its DbIf_ twin with the default session's\n"
            "// handle (written by tools/exports.py).\n"
            "#include \"zumo_ui.h\"\n#include \"exports_internal.h\"\n\nextern \"C\" {\n\n")
    for name, p in FUNCS:
        args = ", ".join(argname(x) for x in params(p))
        f.write("long WINAPI %s(%s) { return DbIf_%s(zumo::DefaultHandle()%s); }\n"
                % (name, p, name, (", " + args) if args else ""))
    f.write("\n}  // extern \"C\"\n")
