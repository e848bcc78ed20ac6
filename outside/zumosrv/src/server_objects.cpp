// The six server objects. Each operation is written once over a State (the
// default state, or one opened by OpenSession) and reached through two
// function-table slots: the default form and the session form, which takes
// the session handle first.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "odbc_store.h"
#include "zumo_server_ids.h"

namespace zumo {
namespace {

// Kept from DllMain so that registration can ask for the path of this DLL.
HMODULE g_module = nullptr;
// Counts living server objects and class factories together. DllCanUnloadNow needs it at 0, so
// each creation must be matched by one decrement on the last release.
LONG g_objects = 0;
LONG g_locks = 0;

// The counted length includes the terminator, which is taken off again for the size of the string.
std::wstring Wide(const char* s) {
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, s, -1, &out[0], n);
    return out;
}
// A null BSTR is an empty string by COM convention. Taking the stored length keeps any zero
// characters inside the text.
std::wstring FromBstr(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }
// The caller owns the new string and frees it with SysFreeString.
HRESULT PutText(BSTR* out, const std::wstring& text) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}
// Operations pass their result in as the argument, so the work is already done when a null out is
// refused. OpenSource with a null out still opens the source and then returns E_POINTER.
HRESULT PutLong(long* out, long value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
std::wstring Trim(const std::wstring& s) {
    size_t a = s.find_first_not_of(L" \t\r\n");
    if (a == std::wstring::npos) return L"";
    size_t b = s.find_last_not_of(L" \t\r\n");
    return s.substr(a, b - a + 1);
}
// Keeps empty parts, so "a||b" at "|" gives "a", "" and "b", and an empty text gives one empty
// part. Row values rely on this to keep their positions.
std::vector<std::wstring> Split(const std::wstring& s, const std::wstring& sep) {
    std::vector<std::wstring> out;
    // An empty separator would match at each position without moving on, so the text is returned
    // whole.
    if (sep.empty()) {
        out.push_back(s);
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        if (at == std::wstring::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + sep.size();
    }
}
bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }
// Takes off one pair of square brackets or double quotes: "[My Table]" becomes My Table.
std::wstring Unbracket(std::wstring s) {
    s = Trim(s);
    if (s.size() >= 2 && s.front() == L'[' && s.back() == L']') return s.substr(1, s.size() - 2);
    if (s.size() >= 2 && s.front() == L'"' && s.back() == L'"') return s.substr(1, s.size() - 2);
    return s;
}
// An identifier for the SQL text, quoted so that no name changes the statement.
std::wstring Ident(const std::wstring& name) {
    std::wstring out = L"\"";
    for (wchar_t c : name) {
        // A quote inside the name is doubled, so a"b is written as "a""b" and cannot end the
        // identifier early.
        if (c == L'"') out += L'"';
        out += c;
    }
    return out + L"\"";
}

// Names are held without brackets; an empty table means the item did not name one.
struct SelectItem {
    std::wstring table, column;
};
// "[T].[C], T.C, C" -> items; a name without table belongs to no table.
std::vector<SelectItem> ParseSelectList(const std::wstring& list) {
    std::vector<SelectItem> out;
    for (const std::wstring& raw : Split(list, L",")) {
        std::wstring item = Trim(raw);
        if (item.empty()) continue;
        SelectItem si;
        // The last dot outside brackets divides table from column. In "[a.b].[c]" the first dot is
        // skipped, giving table a.b and column c.
        size_t dot = std::wstring::npos;
        bool inBracket = false;
        for (size_t i = 0; i < item.size(); ++i) {
            if (item[i] == L'[') inBracket = true;
            if (item[i] == L']') inBracket = false;
            if (item[i] == L'.' && !inBracket) dot = i;
        }
        if (dot == std::wstring::npos) {
            si.column = Unbracket(item);
        } else {
            si.table = Unbracket(item.substr(0, dot));
            si.column = Unbracket(item.substr(dot + 1));
        }
        out.push_back(si);
    }
    return out;
}

// Date literals #...# outside quoted texts become quoted texts for SQLite.
std::wstring TranslateFilter(const std::wstring& f) {
    std::wstring out;
    bool inQuote = false;
    for (size_t i = 0; i < f.size(); ++i) {
        wchar_t c = f[i];
        // A doubled quote inside a text flips this twice, so the state is right again after the
        // pair.
        if (c == L'\'') inQuote = !inQuote;
        if (c == L'#' && !inQuote) {
            // "D > #2020-01-01#" becomes "D > '2020-01-01'". A # without a partner is copied as it
            // stands.
            size_t end = f.find(L'#', i + 1);
            if (end != std::wstring::npos) {
                out += L'\'';
                for (wchar_t d : f.substr(i + 1, end - i - 1)) {
                    if (d == L'\'') out += L'\'';
                    out += d;
                }
                out += L'\'';
                // Jumps to the closing #, and the loop's own step then moves past it.
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// All that one user of the server has set up: the source, the parts of the query, the connection
// and the rows fetched. Sessions do not see each other's State.
struct State {
    std::wstring sourceName, aliasName, selectList, filter;
    long unicode = 0;
    OdbcConnection db;
    // The full result of the last Execute, held in memory so that it can be counted and walked
    // without asking the database again.
    std::vector<Row> rows;
    // Index of the row that GetNextRowValue returns next.
    size_t cursor = 0;
    // Rows from ExecuteQueryReturnFields, kept apart so that a free query does not disturb rows
    // and cursor.
    std::vector<Row> queryRows;

    // Tables named in the select list, in order of first use and without repeats, ignoring case.
    // The order matters, because the first one is the table that row changes go to.
    std::vector<std::wstring> Tables() const {
        std::vector<std::wstring> out;
        for (const SelectItem& si : ParseSelectList(selectList)) {
            if (si.table.empty()) continue;
            bool seen = false;
            for (const std::wstring& t : out) seen = seen || SameText(t, si.table);
            if (!seen) out.push_back(si.table);
        }
        return out;
    }
    // Builds the statement from the select list and filter each time it is asked for. With
    // "[T].[A], B" and no filter the result is SELECT "T"."A", "B" FROM "T". It is empty when no
    // item names a table, and callers take that as nothing to run.
    std::wstring Query() const {
        std::vector<SelectItem> items = ParseSelectList(selectList);
        std::vector<std::wstring> tables = Tables();
        if (items.empty() || tables.empty()) return L"";
        std::wstring sql = L"SELECT ";
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) sql += L", ";
            sql += items[i].table.empty() ? Ident(items[i].column) : Ident(items[i].table) + L"." + Ident(items[i].column);
        }
        sql += L" FROM ";
        // Several tables are listed with commas, so the filter has to carry the condition that
        // joins them.
        for (size_t i = 0; i < tables.size(); ++i) sql += (i ? L", " : L"") + Ident(tables[i]);
        std::wstring f = Trim(filter);
        if (!f.empty()) sql += L" WHERE " + TranslateFilter(f);
        return sql;
    }
};

// Shared by all six kinds of object. The working folder belongs to the whole process, so setting
// it through one session changes it for the others too.
struct Engine {
    std::wstring workingDir;
    State defaults;
    std::map<long, std::unique_ptr<State>> sessions;
    // Raised for each new session and not wound back on close, so an old handle does not come to
    // mean a newer session.
    long nextSession = 1;
};
// Built at first use, not while the DLL is being loaded.
Engine& TheEngine() {
    static Engine e;
    return e;
}
// Until a folder is set, this follows the process's current directory, asked for afresh on each
// call.
std::wstring WorkingDir() {
    Engine& e = TheEngine();
    if (!e.workingDir.empty()) return e.workingDir;
    wchar_t buf[MAX_PATH] = {0};
    GetCurrentDirectoryW(MAX_PATH, buf);
    return buf;
}
std::wstring InFolder(const std::wstring& name) {
    std::wstring dir = WorkingDir();
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    return dir + name;
}
// A folder of that name does not count as a file.
bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsDatabaseFile(const std::wstring& name) {
    size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring ext = name.substr(dot);
    return SameText(ext, L".db") || SameText(ext, L".sqlite") || SameText(ext, L".sqlite3");
}
// The database path is turned into the host's form, because under Wine the SQLite driver runs on
// the host and cannot open a Windows path.
std::wstring SqliteConnection(const std::wstring& winPath) {
    return L"DRIVER=SQLite3;Database=" + HostPath(winPath) + L";";
}
// A source name is a connection string, a database file (in the working
// folder or by its full path) or an ODBC data-source name.
std::wstring ConnectionFor(const std::wstring& source) {
    // The order of the tests decides. Anything with an equals sign is taken as a finished
    // connection string, then files are looked for, and what is left becomes a data-source name:
    // "sales" turns into "DSN=sales;".
    if (source.find(L'=') != std::wstring::npos) return source;
    if (source.find(L'\\') != std::wstring::npos && FileExists(source)) return SqliteConnection(source);
    if (FileExists(InFolder(source))) return SqliteConnection(InFolder(source));
    return L"DSN=" + source + L";";
}

void AddToWindow(long window, long isListBox, const std::wstring& text) {
    // Callers pass the window handle as a long. Going through LONG_PTR widens it with its sign, as
    // Windows expects for handles on 64-bit.
    HWND w = reinterpret_cast<HWND>(static_cast<LONG_PTR>(window));
    SendMessageW(w, isListBox ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
// Returns the number of names offered to the control, or 0 when the handle is not a window.
long AddAll(long window, long isListBox, const std::vector<std::wstring>& names) {
    if (!IsWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(window)))) return 0;
    for (const std::wstring& n : names) AddToWindow(window, isListBox, n);
    return static_cast<long>(names.size());
}

// NULL and empty fields both show as the empty text. With "," and "-" a row of 5, NULL, x reads
// "5,-,x".
std::wstring Joined(const Row& row, const std::wstring& sep, const std::wstring& empty) {
    std::wstring out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out += sep;
        out += (row[i].isNull || row[i].text.empty()) ? empty : row[i].text;
    }
    return out;
}

// Old rows and cursor are dropped before the checks, so after a failure there are no rows left
// from an earlier query.
bool Execute(State& s) {
    s.rows.clear();
    s.cursor = 0;
    std::wstring q = s.Query();
    if (q.empty() || !s.db.IsOpen()) return false;
    return s.db.Run(q, {}, &s.rows);
}

// ---- alias database ----
struct AliasRecord {
    std::wstring name, source, selectList, filter;
};
// Opens the alias database as SQLite whatever its file extension, and makes the table on first
// use. The NOCASE key means that Sales and SALES are one alias.
bool OpenAliasDb(OdbcConnection& db) {
    if (!db.Open(SqliteConnection(InFolder(Wide(kAliasDatabaseFile))))) return false;
    return db.Run(L"CREATE TABLE IF NOT EXISTS ZUMO_ALIAS (NAME TEXT PRIMARY KEY COLLATE NOCASE, SOURCE TEXT, "
                  L"SELECTLIST TEXT, FILTER TEXT)",
                  {});
}
// Makes a bound text parameter. An empty string stays an empty text and does not become NULL.
Param P(const std::wstring& t) {
    Param p;
    p.text = t;
    return p;
}
// With a name it looks up that alias, at most one row because the name is the key. With null it
// returns them all, sorted by name.
std::vector<AliasRecord> FindAliases(OdbcConnection& db, const std::wstring* name) {
    std::vector<Row> rows;
    std::vector<AliasRecord> out;
    bool ok = name ? db.Run(L"SELECT NAME, SOURCE, SELECTLIST, FILTER FROM ZUMO_ALIAS WHERE NAME = ?", {P(*name)}, &rows)
                   : db.Run(L"SELECT NAME, SOURCE, SELECTLIST, FILTER FROM ZUMO_ALIAS ORDER BY NAME", {}, &rows);
    if (!ok) return out;
    for (const Row& r : rows)
        if (r.size() == 4) out.push_back({r[0].text, r[1].text, r[2].text, r[3].text});
    return out;
}

// ---- rows of the first table of the select list ----
struct RowTarget {
    std::wstring table;
    std::vector<std::wstring> columns;
};
// Picks the table that row changes work on, and its columns in select-list order. "[T].[A],
// [U].[B], [T].[C]" gives T with A and C. Items that name no table are left out, so callers must
// not send values for them.
bool TargetOf(const State& s, RowTarget* t) {
    std::vector<std::wstring> tables = s.Tables();
    if (tables.empty()) return false;
    t->table = tables.front();
    for (const SelectItem& si : ParseSelectList(s.selectList))
        if (SameText(si.table, t->table)) t->columns.push_back(si.column);
    return !t->columns.empty();
}
// "rowid = (the first row whose select-list fields hold these values)".
bool RowMatch(const RowTarget& t, const std::vector<std::wstring>& values, const std::wstring& empty,
              std::wstring* where, std::vector<Param>* params) {
    // The values must match the target columns one for one, or no condition is built.
    if (values.size() != t.columns.size()) return false;
    std::wstring cond;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) cond += L" AND ";
        // Joined shows NULL and empty alike, so a value read back as empty has to match both. With
        // columns A and B and values "5" and "", the condition is "A" = ? AND ("B" IS NULL OR "B"
        // = ''), with one parameter.
        if (values[i].empty() || values[i] == empty) {
            cond += L"(" + Ident(t.columns[i]) + L" IS NULL OR " + Ident(t.columns[i]) + L" = '')";
        } else {
            cond += Ident(t.columns[i]) + L" = ?";
            // Appended at the end of params, so callers must first put in the parameters for any
            // question marks that come before the WHERE.
            params->push_back(P(values[i]));
        }
    }
    *where = L"rowid = (SELECT rowid FROM " + Ident(t.table) + L" WHERE " + cond + L" LIMIT 1)";
    return true;
}
// Keeps just the column: "[T].[C]" gives C.
std::wstring ColumnOfName(const std::wstring& name) {
    std::vector<SelectItem> items = ParseSelectList(name);
    return items.empty() ? L"" : items.front().column;
}

// A column item names its table before ".[", as the front end's pages expect.
std::wstring TableItem(const std::wstring& table) { return L"[" + table + L"]"; }
std::wstring ColumnItem(const std::wstring& table, const std::wstring& column) {
    return TableItem(table) + L".[" + column + L"]";
}

// ==== the operations ====
// DSServer
HRESULT EnumDataSources(State&, long window, long isListBox, long* count) {
    std::vector<std::wstring> names = OdbcConnection::DataSourceNames();
    WIN32_FIND_DATAW fd;
    // Adds the database files of the working folder by bare name, the form that ConnectionFor
    // later looks up in that same folder.
    HANDLE h = FindFirstFileW(InFolder(L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsDatabaseFile(fd.cFileName))
                names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return PutLong(count, AddAll(window, isListBox, names));
}
HRESULT GetSourceName(State& s, BSTR* out) { return PutText(out, s.sourceName); }
// The open connection is left as it is; the new name counts from the next OpenSource.
HRESULT PutSourceName(State& s, BSTR name) {
    s.sourceName = FromBstr(name);
    return S_OK;
}
HRESULT GetAliasName(State& s, BSTR* out) { return PutText(out, s.aliasName); }
HRESULT PutAliasName(State& s, BSTR name) {
    s.aliasName = FromBstr(name);
    return S_OK;
}
// Success or failure is told through *out as 1 or 0, not through the HRESULT. An empty name gives
// 0 and leaves an open connection alone.
HRESULT OpenSource(State& s, long* out) {
    if (s.sourceName.empty()) return PutLong(out, 0);
    return PutLong(out, s.db.Open(ConnectionFor(s.sourceName)) ? 1 : 0);
}
// Drops the connection and the fetched rows but keeps the source name, select list and filter, so
// the source can be opened again.
HRESULT CloseSource(State& s, long* out) {
    s.db.Close();
    s.rows.clear();
    return PutLong(out, 1);
}
HRESULT GetSqlQuery(State& s, BSTR* out) { return PutText(out, s.Query()); }
// Lets the driver prepare the query without running it, so a closed source or an empty query gives
// 0.
HRESULT IsSqlQueryOK(State& s, long* out) {
    std::wstring q = s.Query();
    return PutLong(out, !q.empty() && s.db.Check(q) ? 1 : 0);
}
// Fetches the whole result into memory and sets the cursor to the start, so GetNextRowValue can
// then begin with the first row.
HRESULT PreExecuteQuery(State& s, long* out) { return PutLong(out, Execute(s) ? 1 : 0); }
// Counts rows already fetched and is 0 before a query has run; GetNoRecordsInDatabase asks the
// database instead.
HRESULT GetRowCount(State& s, long* out) { return PutLong(out, static_cast<long>(s.rows.size())); }
HRESULT SetWorkingDirectory(State&, BSTR folder, long* out) {
    std::wstring f = FromBstr(folder);
    DWORD a = GetFileAttributesW(f.c_str());
    if (f.empty() || a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return PutLong(out, 0);
    // From here on the alias database and bare file names are looked for in this folder, for all
    // sessions.
    TheEngine().workingDir = f;
    return PutLong(out, 1);
}
HRESULT IsSourceOpen(State& s, long* out) { return PutLong(out, s.db.IsOpen() ? 1 : 0); }
HRESULT GetWorkingDirectory(State&, BSTR* out) { return PutText(out, WorkingDir()); }
// Any rows the statement returns are dropped, and the rows fetched earlier stay as they were.
HRESULT ExecuteStatement(State& s, BSTR sql, long* out) {
    return PutLong(out, s.db.Run(FromBstr(sql), {}) ? 1 : 0);
}
HRESULT PutUnicode(State& s, long flag) {
    s.unicode = flag;
    return S_OK;
}
HRESULT GetUnicode(State& s, long* out) { return PutLong(out, s.unicode); }

// DSAlias
HRESULT OpenAlias(State& s, BSTR name, long* out) {
    // The alias database gets a connection of its own, closed on return, apart from the session's
    // s.db.
    OdbcConnection db;
    std::wstring n = FromBstr(name);
    if (n.empty() || !OpenAliasDb(db)) return PutLong(out, 0);
    std::vector<AliasRecord> found = FindAliases(db, &n);
    if (found.empty()) return PutLong(out, 0);
    // The State is touched only after the alias is found, so an unknown name leaves the session
    // unchanged.
    s.db.Close();
    s.rows.clear();
    s.aliasName = found[0].name;
    s.sourceName = found[0].source;
    s.selectList = found[0].selectList;
    s.filter = found[0].filter;
    // An alias opens its data source too.
    if (!s.sourceName.empty()) s.db.Open(ConnectionFor(s.sourceName));
    // The 1 says that the alias was found; IsSourceOpen tells whether its source opened as well.
    return PutLong(out, 1);
}
// Stores the current source, select list and filter. An alias of the same name, ignoring case, is
// replaced.
HRESULT SaveAlias(State& s, BSTR name, long* out) {
    OdbcConnection db;
    std::wstring n = Trim(FromBstr(name));
    if (n.empty() || !OpenAliasDb(db)) return PutLong(out, 0);
    bool ok = db.Run(L"INSERT OR REPLACE INTO ZUMO_ALIAS (NAME, SOURCE, SELECTLIST, FILTER) VALUES (?, ?, ?, ?)",
                     {P(n), P(s.sourceName), P(s.selectList), P(s.filter)});
    if (ok) s.aliasName = n;
    return PutLong(out, ok ? 1 : 0);
}
// The statement also succeeds when nothing matches, so the number of changed rows decides between
// 1 and 0.
HRESULT DeleteAlias(State&, BSTR name, long* out) {
    OdbcConnection db;
    long changed = 0;
    if (!OpenAliasDb(db) || !db.Run(L"DELETE FROM ZUMO_ALIAS WHERE NAME = ?", {P(FromBstr(name))}, nullptr, nullptr,
                                    &changed))
        return PutLong(out, 0);
    return PutLong(out, changed > 0 ? 1 : 0);
}
HRESULT RenameAlias(State&, BSTR oldName, BSTR newName, long* out) {
    OdbcConnection db;
    std::wstring to = Trim(FromBstr(newName));
    long changed = 0;
    // A name already taken is refused here, because the name is the table's key and must stay
    // unique.
    if (to.empty() || !OpenAliasDb(db) || !FindAliases(db, &to).empty()) return PutLong(out, 0);
    if (!db.Run(L"UPDATE ZUMO_ALIAS SET NAME = ? WHERE NAME = ?", {P(to), P(FromBstr(oldName))}, nullptr, nullptr,
                &changed))
        return PutLong(out, 0);
    return PutLong(out, changed > 0 ? 1 : 0);
}
// A blank name or a database that cannot be opened also gives 0, so 1 means that the name can be
// used.
HRESULT IsAliasNameUnique(State&, BSTR name, long* out) {
    OdbcConnection db;
    std::wstring n = Trim(FromBstr(name));
    if (n.empty() || !OpenAliasDb(db)) return PutLong(out, 0);
    return PutLong(out, FindAliases(db, &n).empty() ? 1 : 0);
}
HRESULT EnumAliasNames(State&, long window, long isListBox, long* count) {
    OdbcConnection db;
    std::vector<std::wstring> names;
    // Opening the database would create the file, so its presence is checked first and merely
    // listing names leaves the folder as it was.
    if (FileExists(InFolder(Wide(kAliasDatabaseFile))) && OpenAliasDb(db))
        for (const AliasRecord& r : FindAliases(db, nullptr)) names.push_back(r.name);
    return PutLong(count, AddAll(window, isListBox, names));
}
HRESULT EnumAliasNamesTC(State&, long, long, long, long* out) { return PutLong(out, 0); }
// Reachable: the alias database is there or can be made in the working folder.
HRESULT IsAliasDatabaseReachable(State&, long* out) {
    OdbcConnection db;
    return PutLong(out, OpenAliasDb(db) ? 1 : 0);
}

// DSTabCol
HRESULT EnumTables(State& s, long window, long isListBox, long* count) {
    std::vector<std::wstring> names;
    for (const std::wstring& t : s.db.Tables()) names.push_back(TableItem(t));
    return PutLong(count, AddAll(window, isListBox, names));
}
// Accepts the table with or without brackets, so an item from EnumTables can be passed straight
// back. The entries added read "[T].[C]".
HRESULT EnumColumns(State& s, long window, long isListBox, BSTR table, long* count) {
    std::vector<std::wstring> names;
    std::wstring t = Unbracket(FromBstr(table));
    for (const ColumnInfo& c : s.db.Columns(t)) names.push_back(ColumnItem(t, c.name));
    return PutLong(count, AddAll(window, isListBox, names));
}
HRESULT EnumTablesTC(State&, long, long, long, long, long* out) { return PutLong(out, 0); }
HRESULT EnumColumnsTC(State&, long, BSTR, long, long, long, long* out) { return PutLong(out, 0); }
// Asks the driver once for the table list and then once more for each table, so the cost grows
// with the number of tables.
HRESULT EnumTablesColumns(State& s, long window, long isListBox, long* count) {
    std::vector<std::wstring> names;
    for (const std::wstring& t : s.db.Tables())
        for (const ColumnInfo& c : s.db.Columns(t)) names.push_back(ColumnItem(t, c.name));
    return PutLong(count, AddAll(window, isListBox, names));
}
HRESULT GetColumnType(State& s, BSTR column, long* out) {
    std::vector<SelectItem> items = ParseSelectList(FromBstr(column));
    if (items.empty()) return PutLong(out, 0);
    // The search goes from narrow to wide: the table named in the item, then those of the select
    // list, then all in the source. The first column of that name wins, and 0 means none was
    // found.
    std::vector<std::wstring> tables;
    if (!items[0].table.empty()) tables.push_back(items[0].table);
    for (const std::wstring& t : s.Tables()) tables.push_back(t);
    for (const std::wstring& t : s.db.Tables()) tables.push_back(t);
    for (const std::wstring& t : tables)
        for (const ColumnInfo& c : s.db.Columns(t))
            if (SameText(c.name, items[0].column)) return PutLong(out, c.sqlType);
    return PutLong(out, 0);
}

// DSFilter
HRESULT PutFilter(State& s, BSTR filter) {
    // Rows already fetched stay as they are. The new filter counts from the next query run, for
    // example by ApplyFilter.
    s.filter = FromBstr(filter);
    return S_OK;
}
HRESULT ClearFilter(State& s) {
    s.filter.clear();
    return S_OK;
}
HRESULT GetFilter(State& s, BSTR* out) { return PutText(out, s.filter); }
HRESULT ApplyFilter(State& s, long* out) { return PutLong(out, Execute(s) ? 1 : 0); }

// DSOutput
HRESULT PutSelectList(State& s, BSTR list) {
    s.selectList = FromBstr(list);
    // The fetched rows have the old columns. Clearing them also makes GetNextRowValue return an
    // empty text until a query runs again.
    s.rows.clear();
    return S_OK;
}
HRESULT ClearSelectList(State& s) {
    s.selectList.clear();
    s.rows.clear();
    return S_OK;
}
HRESULT GetSelectList(State& s, BSTR* out) { return PutText(out, s.selectList); }
// Runs the query afresh on each call, so it also shows changes made since the last run. An empty
// text is the answer when there is no row.
HRESULT GetFirstRowValue(State& s, BSTR separator, BSTR emptyText, BSTR* out) {
    if (!Execute(s) || s.rows.empty()) return PutText(out, L"");
    // Row 0 is returned right here, so the next one to hand out is row 1.
    s.cursor = 1;
    return PutText(out, Joined(s.rows[0], FromBstr(separator), FromBstr(emptyText)));
}
// Walks the rows already in memory without running a query. Past the last row it keeps returning
// an empty text.
HRESULT GetNextRowValue(State& s, BSTR separator, BSTR emptyText, BSTR* out) {
    if (s.cursor >= s.rows.size()) return PutText(out, L"");
    return PutText(out, Joined(s.rows[s.cursor++], FromBstr(separator), FromBstr(emptyText)));
}
// Lists the items with their table, as "[T].[C]"; FillSelectColumnsB lists the bare column names.
HRESULT FillSelectColumnsA(State& s, long window, long isListBox, long* count) {
    std::vector<std::wstring> names;
    for (const SelectItem& si : ParseSelectList(s.selectList))
        names.push_back(si.table.empty() ? si.column : ColumnItem(si.table, si.column));
    return PutLong(count, AddAll(window, isListBox, names));
}
HRESULT FillSelectColumnsB(State& s, long window, long isListBox, long* count) {
    std::vector<std::wstring> names;
    for (const SelectItem& si : ParseSelectList(s.selectList)) names.push_back(si.column);
    return PutLong(count, AddAll(window, isListBox, names));
}
HRESULT GetTableList(State& s, BSTR* out) {
    std::wstring list;
    for (const std::wstring& t : s.Tables()) list += (list.empty() ? L"" : L", ") + TableItem(t);
    return PutText(out, list);
}
// Finds the row by its field values, as the row texts show them, and copies one of its columns
// into the caller's buffer. No match gives a count of 0.
HRESULT GetBinaryValue(State& s, BSTR rowValues, BSTR column, BSTR separator, BYTE* buffer, long size, long* count) {
    RowTarget t;
    std::wstring where;
    std::vector<Param> params;
    if (!TargetOf(s, &t) ||
        !RowMatch(t, Split(FromBstr(rowValues), FromBstr(separator)), L"", &where, &params))
        return PutLong(count, 0);
    auto blob = s.db.ReadBlob(L"SELECT " + Ident(ColumnOfName(FromBstr(column))) + L" FROM " + Ident(t.table) +
                                  L" WHERE " + where,
                              params);
    // The size is tested before it is turned into an unsigned number, where -1 would become a huge
    // limit.
    if (!blob || size <= 0 || !buffer) return PutLong(count, 0);
    // Copies no more than the buffer holds. The count returned is the bytes copied, not the full
    // length of the value.
    size_t n = std::min(blob->size(), static_cast<size_t>(size));
    std::copy(blob->begin(), blob->begin() + static_cast<std::ptrdiff_t>(n), buffer);
    return PutLong(count, static_cast<long>(n));
}
// Wraps the query as SELECT COUNT(*) FROM (...), so the database does the counting and the fetched
// rows stay untouched.
HRESULT GetNoRecordsInDatabase(State& s, long* out) {
    std::wstring q = s.Query();
    std::vector<Row> rows;
    if (q.empty() || !s.db.Run(L"SELECT COUNT(*) FROM (" + q + L")", {}, &rows) || rows.empty() || rows[0].empty())
        return PutLong(out, 0);
    return PutLong(out, _wtol(rows[0][0].text.c_str()));
}
// The first row's fields joined by ", ": all of them, or the first `number`.
HRESULT ExecuteQueryReturnFields(State& s, BSTR sql, long number, BSTR* out) {
    s.queryRows.clear();
    if (!s.db.Run(FromBstr(sql), {}, &s.queryRows) || s.queryRows.empty()) return PutText(out, L"");
    Row row = s.queryRows[0];
    // With the row 1, 2, 3 a number of 2 gives "1, 2". Zero, a negative number or one past the end
    // gives all the fields.
    if (number > 0 && static_cast<size_t>(number) < row.size()) row.resize(static_cast<size_t>(number));
    return PutText(out, Joined(row, L", ", L""));
}
// Frees the results of both kinds of query; the connection and the query settings stay.
HRESULT FreeDataQuery(State& s) {
    s.queryRows.clear();
    s.rows.clear();
    s.cursor = 0;
    return S_OK;
}

// DSInput
HRESULT AppendRowValue(State& s, BSTR values, BSTR separator, long* out) {
    RowTarget t;
    std::vector<std::wstring> v = Split(FromBstr(values), FromBstr(separator));
    // There must be one value for each target column. For A and B the text "1|2" at "|" fits,
    // while "1" alone is refused before any SQL is built.
    if (!TargetOf(s, &t) || v.size() != t.columns.size()) return PutLong(out, 0);
    std::wstring cols, marks;
    std::vector<Param> params;
    for (size_t i = 0; i < v.size(); ++i) {
        cols += (i ? L", " : L"") + Ident(t.columns[i]);
        // Marks and params grow together in column order, which is what ties each value to its
        // column.
        marks += i ? L", ?" : L"?";
        params.push_back(P(v[i]));
    }
    return PutLong(out, s.db.Run(L"INSERT INTO " + Ident(t.table) + L" (" + cols + L") VALUES (" + marks + L")", params)
                            ? 1
                            : 0);
}
// Replaces the values of one row, found by its old values. Among identical rows one is changed, as
// RowMatch stops at the first.
HRESULT ModifyRowValue(State& s, BSTR oldValues, BSTR newValues, BSTR separator, BSTR emptyText, long* out) {
    RowTarget t;
    std::wstring sep = FromBstr(separator), empty = FromBstr(emptyText), where;
    std::vector<std::wstring> nv = Split(FromBstr(newValues), sep);
    std::vector<Param> params;
    if (!TargetOf(s, &t) || nv.size() != t.columns.size()) return PutLong(out, 0);
    std::wstring set;
    for (size_t i = 0; i < nv.size(); ++i) {
        set += (i ? L", " : L"") + Ident(t.columns[i]) + L" = ?";
        // The caller's text for empty fields is turned back into an empty value, so the
        // placeholder itself is not stored.
        params.push_back(P(nv[i] == empty ? L"" : nv[i]));
    }
    // Must follow the loop above: the SET marks come first in the statement, so the new values
    // have to stand before the old ones in params.
    if (!RowMatch(t, Split(FromBstr(oldValues), sep), empty, &where, &params)) return PutLong(out, 0);
    long changed = 0;
    bool ok = s.db.Run(L"UPDATE " + Ident(t.table) + L" SET " + set + L" WHERE " + where, params, nullptr, nullptr,
                       &changed);
    return PutLong(out, ok && changed > 0 ? 1 : 0);
}
// Removes one row even if several hold the same values, and returns 0 if none does.
HRESULT DeleteRowValue(State& s, BSTR values, BSTR separator, long* out) {
    RowTarget t;
    std::wstring where;
    std::vector<Param> params;
    if (!TargetOf(s, &t) || !RowMatch(t, Split(FromBstr(values), FromBstr(separator)), L"", &where, &params))
        return PutLong(out, 0);
    long changed = 0;
    bool ok = s.db.Run(L"DELETE FROM " + Ident(t.table) + L" WHERE " + where, params, nullptr, nullptr, &changed);
    return PutLong(out, ok && changed > 0 ? 1 : 0);
}
HRESULT PutBinaryValue(State& s, BSTR rowValues, BSTR column, BSTR separator, const BYTE* data, long length,
                       long* out) {
    RowTarget t;
    std::wstring where;
    Param blob;
    blob.kind = Param::Binary;
    if (data && length > 0) blob.bytes.assign(data, data + length);
    // The blob is the first parameter because its question mark, in SET, comes before those
    // RowMatch adds for the WHERE.
    std::vector<Param> params{blob};
    if (!TargetOf(s, &t) ||
        !RowMatch(t, Split(FromBstr(rowValues), FromBstr(separator)), L"", &where, &params))
        return PutLong(out, 0);
    long changed = 0;
    bool ok = s.db.Run(L"UPDATE " + Ident(t.table) + L" SET " + Ident(ColumnOfName(FromBstr(column))) +
                           L" = ? WHERE " + where,
                       params, nullptr, nullptr, &changed);
    return PutLong(out, ok && changed > 0 ? 1 : 0);
}

// Session handles of the server itself.
HRESULT OpenSession(void*, long* out) {
    if (!out) return E_POINTER;
    // A new session starts with a blank State; it does not copy the source or select list of the
    // default one.
    Engine& e = TheEngine();
    long id = e.nextSession++;
    e.sessions[id] = std::make_unique<State>();
    *out = id;
    return S_OK;
}
HRESULT CloseSession(void*, long session, long* out) {
    // Erasing the State also closes its ODBC connection through the destructor. An unknown handle
    // is ignored and still gives 1.
    TheEngine().sessions.erase(session);
    return PutLong(out, 1);
}

// ==== function tables ====
constexpr int kSlots = 48;
using Table = std::array<void*, kSlots>;

// Makes two COM methods out of one operation, taking its argument list from the function's own
// type. The operation itself then needs no code for sessions or exceptions.
template <auto F>
struct Form;
template <typename... A, HRESULT (*F)(State&, A...)>
struct Form<F> {
    // The first argument is the object pointer, which goes unused: all objects, of whatever kind,
    // work on the same default State.
    static HRESULT STDMETHODCALLTYPE Default(void*, A... a) {
        try {
            return F(TheEngine().defaults, a...);
        } catch (...) {
            return E_FAIL;
        }
    }
    static HRESULT STDMETHODCALLTYPE Session(void*, long session, A... a) {
        try {
            auto& map = TheEngine().sessions;
            auto it = map.find(session);
            // A handle that was closed or not given out stops here, before the out parameters are
            // touched.
            if (it == map.end()) return E_INVALIDARG;
            return F(*it->second, a...);
        } catch (...) {
            return E_FAIL;
        }
    }
};
// Puts both forms of one operation into the table in one step, so neither is forgotten.
template <auto F>
void Both(Table& t, int defaultSlot, int sessionSlot) {
    t[defaultSlot] = reinterpret_cast<void*>(&Form<F>::Default);
    t[sessionSlot] = reinterpret_cast<void*>(&Form<F>::Session);
}

// A COM object laid out by hand. The table pointer must stay the first member, because callers
// read it from the start of the object.
struct ServerObj {
    const void* const* vtbl;
    LONG refs;
    IID iid;
};

// One pointer serves IUnknown, IDispatch and the object's own interface, which works because the
// table begins with the IDispatch slots.
HRESULT STDMETHODCALLTYPE QueryInterfaceImpl(ServerObj* self, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, self->iid)) {
        InterlockedIncrement(&self->refs);
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE AddRefImpl(ServerObj* self) { return static_cast<ULONG>(InterlockedIncrement(&self->refs)); }
ULONG STDMETHODCALLTYPE ReleaseImpl(ServerObj* self) {
    LONG n = InterlockedDecrement(&self->refs);
    if (n == 0) {
        // Takes ownership so that the object is deleted at the end of this block. The count
        // returned comes from n, as self is gone by then.
        std::unique_ptr<ServerObj> gone(self);
        InterlockedDecrement(&g_objects);
    }
    return static_cast<ULONG>(n);
}
// Reports no type information, in keeping with the IDispatch methods below that return E_NOTIMPL.
// Callers have to go through the table slots.
HRESULT STDMETHODCALLTYPE GetTypeInfoCountImpl(ServerObj*, UINT* n) {
    if (n) *n = 0;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE GetTypeInfoImpl(ServerObj*, UINT, LCID, void**) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE GetIDsOfNamesImpl(ServerObj*, REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE InvokeImpl(ServerObj*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) {
    return E_NOTIMPL;
}
// Slots no caller uses; never reached through the tables' callers.
HRESULT STDMETHODCALLTYPE Unused(void*) { return E_NOTIMPL; }

// Fills each slot first, so that none is left as a stray pointer, and then sets the seven IUnknown
// and IDispatch methods. Operations therefore start at slot 7.
Table BaseTable() {
    Table t;
    t.fill(reinterpret_cast<void*>(&Unused));
    t[0] = reinterpret_cast<void*>(&QueryInterfaceImpl);
    t[1] = reinterpret_cast<void*>(&AddRefImpl);
    t[2] = reinterpret_cast<void*>(&ReleaseImpl);
    t[3] = reinterpret_cast<void*>(&GetTypeInfoCountImpl);
    t[4] = reinterpret_cast<void*>(&GetTypeInfoImpl);
    t[5] = reinterpret_cast<void*>(&GetIDsOfNamesImpl);
    t[6] = reinterpret_cast<void*>(&InvokeImpl);
    return t;
}

// The slot numbers are the binary contract with callers, who call by position, so moving an entry
// would make them run a different method. The tables are built once and stay in place, since
// living objects point into them.
const Table& TableOf(int kind) {
    static const std::array<Table, kServerObjectCount> tables = [] {
        std::array<Table, kServerObjectCount> all;
        for (Table& t : all) t = BaseTable();
        Table& sv = all[kDSServer];
        // Slot 7 takes (window, isListBox, count); slot 27 takes the same with the session handle
        // in front.
        Both<EnumDataSources>(sv, 7, 27);
        Both<GetSourceName>(sv, 8, 32);
        Both<PutSourceName>(sv, 9, 40);
        Both<GetAliasName>(sv, 10, 31);
        Both<PutAliasName>(sv, 11, 39);
        Both<OpenSource>(sv, 12, 37);
        Both<CloseSource>(sv, 13, 26);
        Both<GetSqlQuery>(sv, 15, 33);
        Both<IsSqlQueryOK>(sv, 16, 36);
        Both<PreExecuteQuery>(sv, 17, 38);
        Both<GetRowCount>(sv, 18, 30);
        Both<SetWorkingDirectory>(sv, 20, 42);
        Both<IsSourceOpen>(sv, 21, 35);
        Both<GetWorkingDirectory>(sv, 22, 34);
        Both<ExecuteStatement>(sv, 23, 28);
        // These two make and end sessions, so they work on no State and go in directly, without
        // Both.
        sv[24] = reinterpret_cast<void*>(&OpenSession);
        sv[25] = reinterpret_cast<void*>(&CloseSession);
        // Here and in the next line the session form has the lower slot.
        Both<PutUnicode>(sv, 44, 43);
        Both<GetUnicode>(sv, 46, 45);
        Table& al = all[kDSAlias];
        Both<OpenAlias>(al, 7, 20);
        Both<SaveAlias>(al, 8, 22);
        Both<DeleteAlias>(al, 9, 15);
        Both<RenameAlias>(al, 10, 21);
        Both<IsAliasNameUnique>(al, 11, 18);
        Both<EnumAliasNames>(al, 12, 16);
        Both<EnumAliasNamesTC>(al, 13, 17);
        Both<IsAliasDatabaseReachable>(al, 14, 19);
        Table& tc = all[kDSTabCol];
        Both<EnumTables>(tc, 7, 17);
        Both<EnumColumns>(tc, 8, 15);
        Both<EnumTablesTC>(tc, 9, 19);
        Both<EnumColumnsTC>(tc, 10, 16);
        Both<EnumTablesColumns>(tc, 11, 18);
        Both<GetColumnType>(tc, 14, 22);
        Table& fi = all[kDSFilter];
        Both<PutFilter>(fi, 7, 14);
        Both<ClearFilter>(fi, 8, 12);
        Both<GetFilter>(fi, 9, 13);
        Both<ApplyFilter>(fi, 10, 11);
        Table& ou = all[kDSOutput];
        Both<PutSelectList>(ou, 7, 32);
        Both<ClearSelectList>(ou, 8, 22);
        Both<GetSelectList>(ou, 11, 31);
        Both<GetFirstRowValue>(ou, 14, 27);
        Both<GetNextRowValue>(ou, 15, 28);
        Both<FillSelectColumnsA>(ou, 16, 23);
        Both<FillSelectColumnsB>(ou, 17, 24);
        Both<GetTableList>(ou, 18, 30);
        Both<GetBinaryValue>(ou, 19, 25);
        Both<GetNoRecordsInDatabase>(ou, 33, 34);
        Both<ExecuteQueryReturnFields>(ou, 35, 36);
        Both<FreeDataQuery>(ou, 37, 38);
        Table& in = all[kDSInput];
        Both<AppendRowValue>(in, 7, 11);
        Both<ModifyRowValue>(in, 8, 13);
        Both<DeleteRowValue>(in, 9, 12);
        Both<PutBinaryValue>(in, 10, 14);
        return all;
    }();
    return tables[kind];
}

// ==== class factory ====
class Factory : public IClassFactory {
public:
    // The kind is the index used for both the function tables and kServerObjects, so their order
    // must agree.
    explicit Factory(int kind) : kind(kind) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counts references to the factory alone; g_objects is raised where the factory is made.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&refs);
        if (n == 0) {
            std::unique_ptr<Factory> gone(this);
            InterlockedDecrement(&g_objects);
        }
        return static_cast<ULONG>(n);
    }
    // Makes an object of the factory's kind. Aggregation is refused, as the object has no way to
    // pass calls on to an outer one.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto obj = std::make_unique<ServerObj>();
        obj->vtbl = TableOf(kind).data();
        obj->refs = 1;
        // On failure the unique_ptr still owns the object and frees it, and g_objects has not been
        // raised yet.
        if (FAILED(IIDFromString(Wide(kServerObjects[kind].iid).c_str(), &obj->iid))) return E_UNEXPECTED;
        ServerObj* raw = obj.release();
        InterlockedIncrement(&g_objects);
        // The object starts with one reference and a successful query adds a second. Releasing the
        // first leaves the caller's alone, and after a failed query it destroys the object and
        // lowers g_objects again.
        HRESULT hr = QueryInterfaceImpl(raw, riid, out);
        ReleaseImpl(raw);
        return hr;
    }
    // Lets a client keep the DLL loaded while no object exists.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        return S_OK;
    }

private:
    int kind;
    // Starts at the creator's reference, which DllGetClassObject gives up after its query.
    LONG refs = 1;
};

// A null name writes the key's default value.
bool SetKey(HKEY root, const std::string& path, const char* name, const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value counts its terminator, hence the plus 1.
    LONG r = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

}  // namespace
}  // namespace zumo

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        zumo::g_module = instance;
        // DllMain acts on process attach alone, so the calls for each thread are turned off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
    using namespace zumo;
    if (!out) return E_POINTER;
    *out = nullptr;
    for (int k = 0; k < kServerObjectCount; ++k) {
        CLSID id;
        // An identifier that does not parse is passed over like one that does not match.
        if (FAILED(CLSIDFromString(Wide(kServerObjects[k].clsid).c_str(), &id)) || !IsEqualCLSID(id, clsid)) continue;
        try {
            auto f = std::make_unique<Factory>(k);
            Factory* raw = f.release();
            // Raised before the Release below, which lowers it again if the query failed and the
            // factory goes away.
            InterlockedIncrement(&g_objects);
            HRESULT hr = raw->QueryInterface(riid, out);
            raw->Release();
            return hr;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // With S_OK the system may unload the DLL, so an object, a factory or a lock still held must
    // prevent it.
    return (zumo::g_objects == 0 && zumo::g_locks == 0) ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    using namespace zumo;
    char path[MAX_PATH] = {0};
    // The registry has to name the DLL's own file, so without its path nothing is written.
    if (!GetModuleFileNameA(g_module, path, MAX_PATH)) return SELFREG_E_CLASS;
    for (const ServerObjectId& o : kServerObjects) {
        // Each object gets a class key with the DLL path and threading model, plus links between
        // ProgID and class in both directions. The first failed write ends the work, and keys
        // written before it remain.
        std::string clsidKey = std::string("CLSID\\") + o.clsid;
        if (!SetKey(HKEY_CLASSES_ROOT, clsidKey, nullptr, o.progId) ||
            !SetKey(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", nullptr, path) ||
            !SetKey(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", "ThreadingModel", "Apartment") ||
            !SetKey(HKEY_CLASSES_ROOT, clsidKey + "\\ProgID", nullptr, o.progId) ||
            !SetKey(HKEY_CLASSES_ROOT, std::string(o.progId) + "\\CLSID", nullptr, o.clsid))
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    using namespace zumo;
    // Deletes whole trees, so the subkeys go too. Results are not looked at, which lets it run
    // when some or all keys are already gone.
    for (const ServerObjectId& o : kServerObjects) {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + o.clsid).c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, o.progId);
    }
    return S_OK;
}
