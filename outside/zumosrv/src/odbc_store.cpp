/*
 * Runs SQL over one ODBC connection and hands results back as wide texts or raw bytes. Open sets
 * up the environment and connection handles that the other instance methods share, and Close gives
 * them back. A statement goes through prepare, Bind and execute, after which its fields are pulled
 * piece by piece with SQLGetData. Each call has its own statement handle, freed when the call
 * returns, so nothing stays pending on the connection between calls. Diag copies the driver's
 * message into lastError while the failing handle still exists.
 */
#include "odbc_store.h"

#include <memory>

namespace zumo {
namespace {

// Frees a statement handle on whichever return path leaves the function, which is why the callers
// can return early.
struct StmtCloser {
    void operator()(void* s) const { SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(s)); }
};
using Stmt = std::unique_ptr<void, StmtCloser>;

// Reads one field of the current row in pieces of up to 1023 characters. *isNull is written once a
// piece has been read, so callers set it beforehand to cover a failed read.
std::wstring ReadText(SQLHSTMT stmt, SQLUSMALLINT col, bool* isNull) {
    std::wstring out;
    SQLWCHAR buf[1024];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN r = SQLGetData(stmt, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) break;
        if (ind == SQL_NULL_DATA) {
            *isNull = true;
            return L"";
        }
        *isNull = false;
        // The indicator holds the bytes still left before this call. A text of 1500 characters
        // first reports 3000, which does not fit in 2048, so 1023 characters are taken and the
        // last place holds the terminator. The second call reports 954 and adds the remaining 477.
        size_t chars = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))
                           ? sizeof buf / sizeof buf[0] - 1
                           : static_cast<size_t>(ind) / sizeof(SQLWCHAR);
        out.append(reinterpret_cast<wchar_t*>(buf), chars);
        // SQL_SUCCESS marks the last piece; a cut piece comes back as SQL_SUCCESS_WITH_INFO and
        // the loop goes on.
        if (r == SQL_SUCCESS) break;
    }
    return out;
}

}  // namespace

OdbcConnection::~OdbcConnection() { Close(); }

// Takes the first diagnostic record only. It must run before the handle is freed, since the
// records go with it.
void OdbcConnection::Diag(SQLSMALLINT type, SQLHANDLE handle) {
    SQLWCHAR state[6] = {0}, text[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, state, &native, text, 511, &len)))
        lastError = reinterpret_cast<wchar_t*>(text);
    else
        lastError = L"ODBC call failed";
}

// Drops an open connection first, even if the new one then fails. After a failure both handles are
// null and IsOpen is false.
bool OdbcConnection::Open(const std::wstring& connectionString) {
    Close();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        env = SQL_NULL_HENV;
        lastError = L"no ODBC environment";
        return false;
    }
    // The driver manager wants the version set before a connection handle is allocated from this
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        dbc = SQL_NULL_HDBC;
        Close();
        lastError = L"no ODBC connection handle";
        return false;
    }
    // ODBC takes a non-const pointer, so the call gets a copy of its own. The statement texts
    // below are copied for the same reason.
    std::wstring cs = connectionString;
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN r = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(&cs[0]), SQL_NTS, out, 1024, &outLen,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
        // Read before the handles go. The connection was not made, so there is no SQLDisconnect
        // here as there is in Close.
        Diag(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        dbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        env = SQL_NULL_HENV;
        return false;
    }
    return true;
}

// The order is fixed by ODBC: disconnect, free the connection, then free its environment. Nulling
// both handles makes a second call do nothing.
void OdbcConnection::Close() {
    if (dbc != SQL_NULL_HDBC) {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        dbc = SQL_NULL_HDBC;
    }
    if (env != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        env = SQL_NULL_HENV;
    }
}

// ODBC keeps the addresses given here and reads them at SQLExecute. Both params and lengths must
// therefore stay alive and unchanged until the statement has run.
bool OdbcConnection::Bind(SQLHSTMT stmt, const std::vector<Param>& params, std::vector<SQLLEN>& lengths) {
    // Sized in full before the first bind, because growing the vector later would move the
    // indicators already bound.
    lengths.assign(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        // Parameter numbers start at 1, so params[0] fills the first question mark.
        SQLUSMALLINT n = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN r;
        if (p.kind == Param::Null) {
            lengths[i] = SQL_NULL_DATA;
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &lengths[i]);
        } else if (p.kind == Param::Binary) {
            lengths[i] = static_cast<SQLLEN>(p.bytes.size());
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                 p.bytes.size() ? p.bytes.size() : 1, 0,
                                 const_cast<unsigned char*>(p.bytes.data()), lengths[i], &lengths[i]);
        } else {
            // Lengths are in bytes, so "ab" gives 4. An empty text gives 0 and is sent as an empty
            // text, not as NULL, while the column size passed is still at least 1.
            lengths[i] = static_cast<SQLLEN>(p.text.size() * sizeof(wchar_t));
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 p.text.size() ? p.text.size() : 1, 0, const_cast<wchar_t*>(p.text.c_str()),
                                 lengths[i], &lengths[i]);
        }
        if (!SQL_SUCCEEDED(r)) {
            Diag(SQL_HANDLE_STMT, stmt);
            return false;
        }
    }
    return true;
}

bool OdbcConnection::Run(const std::wstring& sql, const std::vector<Param>& params, std::vector<Row>* rows,
                         std::vector<std::wstring>* names, long* affected) {
    // Outputs are emptied before anything can fail, so a false result does not leave data from an
    // earlier call.
    if (rows) rows->clear();
    if (affected) *affected = 0;
    if (names) names->clear();
    if (!IsOpen()) {
        lastError = L"data source not open";
        return false;
    }
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) {
        Diag(SQL_HANDLE_DBC, dbc);
        return false;
    }
    Stmt stmt(h);
    std::wstring text = sql;
    if (!SQL_SUCCEEDED(SQLPrepareW(h, reinterpret_cast<SQLWCHAR*>(&text[0]), SQL_NTS))) {
        Diag(SQL_HANDLE_STMT, h);
        return false;
    }
    std::vector<SQLLEN> lengths;
    if (!Bind(h, params, lengths)) return false;
    SQLRETURN r = SQLExecute(h);
    // An UPDATE or DELETE that touches no row may answer SQL_NO_DATA. That counts as success with
    // *affected left at 0.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        Diag(SQL_HANDLE_STMT, h);
        return false;
    }
    if (affected) {
        SQLLEN n = 0;
        if (r != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(h, &n))) *affected = static_cast<long>(n);
    }
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h, &cols);
    // Names are collected only when the caller also asks for rows.
    if (cols <= 0 || !rows) return true;
    if (names) {
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
            SQLWCHAR name[256] = {0};
            SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(h, static_cast<SQLUSMALLINT>(c), name, 255, &len, &type, &size, &digits, &nullable);
            names->push_back(reinterpret_cast<wchar_t*>(name));
        }
    }
    while (SQL_SUCCEEDED(SQLFetch(h))) {
        Row row;
        // Fields are read from left to right, as many drivers allow SQLGetData only in rising
        // column order.
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
            Cell cell;
            cell.text = ReadText(h, static_cast<SQLUSMALLINT>(c), &cell.isNull);
            row.push_back(std::move(cell));
        }
        rows->push_back(std::move(row));
    }
    return true;
}

// The statement is not executed, so checking an UPDATE changes no data.
bool OdbcConnection::Check(const std::wstring& sql) {
    if (!IsOpen()) return false;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) return false;
    Stmt stmt(h);
    std::wstring text = sql;
    if (!SQL_SUCCEEDED(SQLPrepareW(h, reinterpret_cast<SQLWCHAR*>(&text[0]), SQL_NTS))) {
        Diag(SQL_HANDLE_STMT, h);
        return false;
    }
    return true;
}

// A NULL field gives an empty vector, so nullopt is left for a closed connection, a failed
// statement or no row.
std::optional<std::vector<unsigned char>> OdbcConnection::ReadBlob(const std::wstring& sql,
                                                                   const std::vector<Param>& params) {
    if (!IsOpen()) return std::nullopt;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) return std::nullopt;
    Stmt stmt(h);
    std::wstring text = sql;
    if (!SQL_SUCCEEDED(SQLPrepareW(h, reinterpret_cast<SQLWCHAR*>(&text[0]), SQL_NTS))) {
        Diag(SQL_HANDLE_STMT, h);
        return std::nullopt;
    }
    std::vector<SQLLEN> lengths;
    if (!Bind(h, params, lengths)) return std::nullopt;
    if (!SQL_SUCCEEDED(SQLExecute(h)) || !SQL_SUCCEEDED(SQLFetch(h))) return std::nullopt;
    std::vector<unsigned char> out;
    unsigned char buf[4096];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN r = SQLGetData(h, 1, SQL_C_BINARY, buf, sizeof buf, &ind);
        if (r == SQL_NO_DATA || !SQL_SUCCEEDED(r) || ind == SQL_NULL_DATA) break;
        // Binary data has no terminator, so the whole buffer counts. A value of 10000 bytes
        // arrives as 4096, 4096 and 1808.
        size_t n = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf)) ? sizeof buf
                                                                                  : static_cast<size_t>(ind);
        out.insert(out.end(), buf, buf + n);
        if (r == SQL_SUCCESS) break;
    }
    return out;
}

std::vector<std::wstring> OdbcConnection::Tables() {
    std::vector<std::wstring> out;
    if (!IsOpen()) return out;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) return out;
    Stmt stmt(h);
    // Asking for this type leaves views and system tables out of the list.
    SQLWCHAR type[] = {'T', 'A', 'B', 'L', 'E', 0};
    if (!SQL_SUCCEEDED(SQLTablesW(h, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS))) return out;
    while (SQL_SUCCEEDED(SQLFetch(h))) {
        bool isNull = true;
        // Column 3 of the SQLTables result is the table name.
        std::wstring name = ReadText(h, 3, &isNull);
        if (!isNull && !name.empty()) out.push_back(name);
    }
    return out;
}

std::vector<ColumnInfo> OdbcConnection::Columns(const std::wstring& table) {
    std::vector<ColumnInfo> out;
    if (!IsOpen()) return out;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) return out;
    Stmt stmt(h);
    std::wstring t = table;
    if (!SQL_SUCCEEDED(SQLColumnsW(h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(&t[0]),
                                   static_cast<SQLSMALLINT>(t.size()), nullptr, 0)))
        return out;
    while (SQL_SUCCEEDED(SQLFetch(h))) {
        bool isNull = true;
        ColumnInfo c;
        // In the SQLColumns result, column 4 is the column name and column 5 its SQL data type.
        c.name = ReadText(h, 4, &isNull);
        std::wstring type = ReadText(h, 5, &isNull);
        // The type is fetched as text and turned back into a number, so "12" becomes 12, which is
        // SQL_VARCHAR. A NULL type becomes 0.
        c.sqlType = isNull ? 0 : _wtol(type.c_str());
        if (!c.name.empty()) out.push_back(c);
    }
    return out;
}

std::vector<std::wstring> OdbcConnection::DataSourceNames() {
    std::vector<std::wstring> out;
    // Uses an environment of its own, so the list can be had with no connection open.
    SQLHENV e = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))) return out;
    SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1], desc[256];
    SQLSMALLINT nl = 0, dl = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSourcesW(e, dir, name, SQL_MAX_DSN_LENGTH + 1, &nl, desc, 256, &dl))) {
        out.push_back(reinterpret_cast<wchar_t*>(name));
        dir = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, e);
    return out;
}

std::wstring HostPath(const std::wstring& winPath) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    HMODULE k = GetModuleHandleA("kernel32.dll");
    // Wine's kernel32 exports this function and Windows does not, so on Windows the path comes
    // back unchanged.
    auto fn = k ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(GetProcAddress(k, "wine_get_unix_file_name")))
                : nullptr;
    if (!fn) return winPath;
    char* p = fn(winPath.c_str());
    if (!p) return winPath;
    std::string s(p);
    // Wine allocates the name on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, p);
    // The count includes the terminator: "/tmp/a" gives 7, so the string is made 6 long and the
    // final zero lands on its own terminator.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &out[0], n);
    return out;
}

}  // namespace zumo
