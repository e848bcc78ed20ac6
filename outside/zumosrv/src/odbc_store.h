// A small ODBC layer for the data-source server: one connection, statements
// with bound text and binary parameters, rows as texts. Only the W entry
// points are called (Wine's odbc32 hands them to the host's driver manager).
#pragma once
#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

namespace zumo {

struct Cell {
    bool isNull = true;
    std::wstring text;
};
using Row = std::vector<Cell>;

struct Param {
    enum Kind { Text, Null, Binary } kind = Text;
    std::wstring text;
    std::vector<unsigned char> bytes;
};

struct ColumnInfo {
    std::wstring name;
    long sqlType = 0;
};

class OdbcConnection {
public:
    OdbcConnection() = default;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;
    ~OdbcConnection();

    bool Open(const std::wstring& connectionString);
    void Close();
    bool IsOpen() const { return dbc != SQL_NULL_HDBC; }

    // Runs a statement; rows (when it returns any) go to *rows, column names
    // to *names. False with LastError() set on failure.
    bool Run(const std::wstring& sql, const std::vector<Param>& params, std::vector<Row>* rows = nullptr,
             std::vector<std::wstring>* names = nullptr, long* affected = nullptr);
    // Prepares only: true when the driver accepts the statement.
    bool Check(const std::wstring& sql);
    // The first column of the first row as bytes; nullopt without a row.
    std::optional<std::vector<unsigned char>> ReadBlob(const std::wstring& sql, const std::vector<Param>& params);

    std::vector<std::wstring> Tables();
    std::vector<ColumnInfo> Columns(const std::wstring& table);
    const std::wstring& LastError() const { return lastError; }

    // The data-source names the host's driver manager lists.
    static std::vector<std::wstring> DataSourceNames();

private:
    bool Bind(SQLHSTMT stmt, const std::vector<Param>& params, std::vector<SQLLEN>& lengths);
    void Diag(SQLSMALLINT type, SQLHANDLE handle);

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    std::wstring lastError;
};

// Windows path -> host path through Wine's own mapping; the path unchanged
// where that mapping is not there.
std::wstring HostPath(const std::wstring& winPath);

}  // namespace zumo
