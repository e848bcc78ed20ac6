/*
 * Runs one query over ODBC and copies its result into a Table as text. ReadRows opens environment,
 * connection and statement in that order, each held by an OdbcHandle, then takes the column names
 * and fetches row by row. ReadValue gathers each value in parts, and ToAnsi converts names and
 * values to the ANSI code page.
 */
#include "odbc_rows.h"

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace tgdata {
namespace {

constexpr SQLSMALLINT kColumnNameMax = 128;

// Frees an ODBC handle when it goes out of scope.
class OdbcHandle {
public:
    // The constructor does not throw on failure; callers must compare get() with SQL_NULL_HANDLE.
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
        if (SQLAllocHandle(type, parent, &handle_) != SQL_SUCCESS && !handle_) handle_ = SQL_NULL_HANDLE;
    }
    ~OdbcHandle() {
        if (handle_ == SQL_NULL_HANDLE) return;
        // A connection must be closed before its handle can be freed. In ReadRows the locals are
        // destroyed in reverse order, so statement goes before connection and connection before
        // environment.
        if (type_ == SQL_HANDLE_DBC && connected_) SQLDisconnect(handle_);
        SQLFreeHandle(type_, handle_);
    }
    // A copy would free the same handle twice.
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    SQLHANDLE get() const { return handle_; }
    void MarkConnected() { connected_ = true; }

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
    bool connected_ = false;
};

bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// Takes the first diagnostic record only. Call it right after the failure, since the next ODBC
// call on the handle replaces the records.
std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!Ok(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) return "no details";
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
}

std::wstring Wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// The driver's text (UTF-8 from SQLite) in the program's code page; bytes
// that are not UTF-8 are kept as they are.
std::string ToAnsi(const std::string& s) {
    if (s.empty()) return s;
    // The strict flag makes the call return 0 on bytes that are not UTF-8, which selects the
    // unchanged return below.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return s;
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    const int m = WideCharToMultiByte(CP_ACP, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    std::string a(static_cast<std::size_t>(m), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), n, a.data(), m, nullptr, nullptr);
    return a;
}

// One column of the current row as text, at most kValueMax bytes; NULL is empty.
std::string ReadValue(SQLHANDLE statement, SQLUSMALLINT column) {
    std::string value;
    std::vector<char> part(1024);
    for (;;) {
        SQLLEN got = 0;
        const SQLRETURN r = SQLGetData(statement, column, SQL_C_CHAR, part.data(), static_cast<SQLLEN>(part.size()), &got);
        if (!Ok(r) || got == SQL_NULL_DATA) break;
        // got is the length left before this call, and one byte of the buffer goes to the
        // terminator. A 2500-byte value reports 2500, 1477 and 454, and gives parts of 1023, 1023
        // and 454 bytes.
        const std::size_t n = (got == SQL_NO_TOTAL || got >= static_cast<SQLLEN>(part.size()))
                                  ? part.size() - 1
                                  : static_cast<std::size_t>(got);
        value.append(part.data(), n);
        // SQL_SUCCESS marks the last part; SQL_SUCCESS_WITH_INFO means more may follow. Four full
        // parts make 4092 bytes, so a long value takes a fifth and is cut back to 4096.
        if (r == SQL_SUCCESS || value.size() >= kValueMax) break;
    }
    if (value.size() > kValueMax) value.resize(kValueMax);
    // Converted only once joined, because a multibyte character may straddle two parts.
    return ToAnsi(value);
}

}  // namespace

bool ReadRows(const std::string& connection, const std::string& query, Table& out, std::string& error) {
    // Cleared first, and columns are added only after the last failure return, so a false result
    // leaves out empty.
    out = Table{};
    OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (env.get() == SQL_NULL_HANDLE) {
        error = "no ODBC environment";
        return false;
    }
    // The version must be set before a connection handle can be allocated from this environment.
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    OdbcHandle dbc(SQL_HANDLE_DBC, env.get());
    if (dbc.get() == SQL_NULL_HANDLE) {
        error = "no ODBC connection handle";
        return false;
    }
    // The W entry point: the plain one is not usable everywhere.
    std::wstring text = Wide(connection);
    SQLWCHAR done[1024] = {};
    SQLSMALLINT doneLength = 0;
    if (!Ok(SQLDriverConnectW(dbc.get(), nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                              static_cast<SQLSMALLINT>(text.size()), done, 1024, &doneLength,
                              SQL_DRIVER_NOPROMPT))) {
        error = "cannot connect: " + Diagnostic(SQL_HANDLE_DBC, dbc.get());
        return false;
    }
    // Set only after a successful connect, so the destructor does not disconnect a connection that
    // never opened.
    dbc.MarkConnected();
    OdbcHandle statement(SQL_HANDLE_STMT, dbc.get());
    if (statement.get() == SQL_NULL_HANDLE) {
        error = "no ODBC statement handle";
        return false;
    }
    std::vector<SQLCHAR> sql(query.begin(), query.end());
    // SQL_NTS below makes the driver look for this terminator.
    sql.push_back(0);
    if (!Ok(SQLExecDirect(statement.get(), sql.data(), SQL_NTS))) {
        error = "the query failed: " + Diagnostic(SQL_HANDLE_STMT, statement.get());
        return false;
    }
    SQLSMALLINT columns = 0;
    if (!Ok(SQLNumResultCols(statement.get(), &columns)) || columns <= 0) {
        error = "the query gives no columns";
        return false;
    }
    // ODBC numbers columns from 1, while the vectors filled here start at 0.
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
        SQLCHAR name[kColumnNameMax + 1] = {};
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(statement.get(), c, name, kColumnNameMax, &length, &type, &size, &digits, &nullable);
        out.columns.push_back(ToAnsi(reinterpret_cast<char*>(name)));
    }
    while (Ok(SQLFetch(statement.get()))) {
        std::vector<std::string> row;
        // Read in ascending order, which many drivers require of SQLGetData; it also keeps each
        // value at the index of its column name.
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) row.push_back(ReadValue(statement.get(), c));
        out.rows.push_back(std::move(row));
    }
    SQLCloseCursor(statement.get());
    return true;
}

}  // namespace tgdata
