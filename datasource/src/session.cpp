/*
 * Drives six COM objects through raw vtable slots and turns their failures into ServerError
 * exceptions. Connect creates the objects, and a public method then goes through Call, mostly by
 * way of LongCall, LongCallWith or TextCall, which picks one of two slots: a default one, or one
 * that takes the server session handle first. All of them share objects, connected and
 * serverSession. Texts are ANSI strings on the caller's side and BSTRs on the server's, converted
 * at each call. The slot numbers and argument types must match the server's interfaces exactly, as
 * the compiler cannot check them.
 */
#include "session.h"

#include <ole2.h>
#include <oleauto.h>
#include <commdlg.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>

#include "zumo_server_ids.h"

namespace zumo {
namespace {

// The order in which Connect creates the objects.
const DataSourceSession::Object kCreationOrder[] = {DataSourceSession::kAlias,  DataSourceSession::kServer,
                                                    DataSourceSession::kTabCol, DataSourceSession::kFilter,
                                                    DataSourceSession::kOutput, DataSourceSession::kInput};
// The order in which an unconnected session releases what it holds.
const DataSourceSession::Object kReleaseOrder[] = {DataSourceSession::kInput,  DataSourceSession::kOutput,
                                                   DataSourceSession::kFilter, DataSourceSession::kTabCol,
                                                   DataSourceSession::kAlias,  DataSourceSession::kServer};

// The server may be a DLL in this process or a program of its own on this machine; a remote
// machine is not among the choices.
constexpr DWORD kServerClassContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

IID InterfaceOf(DataSourceSession::Object which) {
    IID iid = IID_NULL;
    IIDFromString(ToWide(kServerObjects[which].iid).c_str(), &iid);
    return iid;
}

// A caller's text as a BSTR for one call; empty text gives an empty BSTR.
class Bstr {
public:
    // ToWide gives an empty string both for empty input and for a failed conversion, so text that
    // went in and came out empty marks the failure. GetLastError is read first, before another API
    // call can replace its value.
    explicit Bstr(const std::string& s) {
        std::wstring w = ToWide(s);
        if (!s.empty() && w.empty()) {
            DWORD e = GetLastError();
            throw ServerError(e == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : HRESULT_FROM_WIN32(e));
        }
        // The explicit length keeps embedded zero characters, and empty input still gives a real
        // BSTR of length 0 instead of a null pointer.
        b = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        if (!b) throw ServerError(E_OUTOFMEMORY);
    }
    // A copy would share b, and the two destructors would free it twice.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(b); }
    // Lends the pointer without giving it up. Call deduces its parameter types from the arguments,
    // so callers cast to BSTR by hand; otherwise the template would try to copy the Bstr object
    // itself.
    operator BSTR() const { return b; }

private:
    BSTR b = nullptr;
};

// A BSTR the server returns, freed after use.
struct BstrResult {
    // Starts as null because its address goes to the server as an output and SysFreeString accepts
    // null, so a call that fails before writing leaves nothing to free.
    BSTR b = nullptr;
    BstrResult() = default;
    BstrResult(const BstrResult&) = delete;
    BstrResult& operator=(const BstrResult&) = delete;
    ~BstrResult() { SysFreeString(b); }
    // A null BSTR and one of length 0 both count as no text.
    bool HasText() const { return b && SysStringLen(b) > 0; }
    std::string Text() const { return b ? ToAnsi(b, SysStringLen(b)) : std::string(); }
};

// Gives null when the object offers no error details for iid. Otherwise the caller gets a
// reference of its own, which Fail hands to ServerError.
IErrorInfo* ErrorInfoFor(IUnknown* object, REFIID iid) {
    ISupportErrorInfo* support = nullptr;
    if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) || !support)
        return nullptr;
    IErrorInfo* info = nullptr;
    // S_FALSE means "not supported" yet is a success code, so the test is for S_OK exactly.
    // GetErrorInfo also takes the error object off the thread, so it can be fetched only once.
    if (support->InterfaceSupportsErrorInfo(iid) == S_OK) GetErrorInfo(0, &info);
    support->Release();
    return info;
}

}  // namespace

// The first MultiByteToWideChar call only measures, the second fills. With an explicit length no
// terminator is counted, so n is exactly the size of the result.
std::wstring ToWide(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &out[0], n);
    return out;
}

// n counts wide characters and len counts bytes; the two can differ under a double-byte ANSI code
// page, hence the measuring call.
std::string ToAnsi(const wchar_t* s, size_t n) {
    if (!s || n == 0) return std::string();
    int len = WideCharToMultiByte(CP_ACP, 0, s, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (len <= 0) return std::string();
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_ACP, 0, s, static_cast<int>(n), &out[0], len, nullptr, nullptr);
    return out;
}

std::string AskAliasDatabaseFolder() {
    char current[1024] = {0};
    GetCurrentDirectoryA(sizeof current, current);
    char file[MAX_PATH] = "Zumo.MDB";
    // The filter is a description and pattern pair, each ended by a zero, with one more zero
    // closing the list.
    static const char kFilter[] = "Zumo.MDB\0Zumo.MDB\0\0";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = current;
    ofn.lpstrTitle = "Locate Zumo Database File";
    ofn.lpstrDefExt = "MDB";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetOpenFileNameA(&ofn)) return "";
    std::string chosen = file;
    // Cuts at the backslash before the database file name, so that file in C:\Data gives C:\Data.
    // Without a match the chosen path is returned whole.
    size_t at = chosen.find(std::string("\\") + kAliasDatabaseFile);
    if (at != std::string::npos) chosen.resize(at);
    return chosen;
}

// Only gives back references; closing the server session is the job of CloseServerSession, which
// needs objects[kServer] to be still set.
DataSourceSession::~DataSourceSession() {
    // Every reference the session holds is released, connected or not.
    for (Object o : kReleaseOrder) {
        if (objects[o]) objects[o]->Release();
        objects[o] = nullptr;
    }
}

// Failures to create an object return quietly with connected still 0. Require then throws if the
// object it needs is missing, and the next call to Connect starts over.
void DataSourceSession::Connect() {
    if (connected) return;
    HRESULT hr = CoInitialize(nullptr);
    // S_FALSE, for a thread where COM is already initialized, passes this test. A thread set up
    // with the other threading model fails it and stays unconnected.
    if (FAILED(hr)) return;
    for (Object o : kCreationOrder) {
        std::wstring progId = ToWide(kServerObjects[o].progId);
        CLSID clsid;
        // The table may hold a class id in braces or a ProgID, and the first character tells
        // which.
        HRESULT got = progId[0] == L'{' ? CLSIDFromString(progId.c_str(), &clsid)
                                        : CLSIDFromProgID(progId.c_str(), &clsid);
        if (FAILED(got)) return;
        // An earlier attempt that stopped halfway can have left an object here; it is released
        // before its slot is filled again.
        if (objects[o]) objects[o]->Release();
        objects[o] = nullptr;
        IUnknown* unknown = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, kServerClassContext, IID_IUnknown,
                                    reinterpret_cast<void**>(&unknown))) ||
            !unknown)
            return;
        IID iid = InterfaceOf(o);
        // OleRun puts the object into the running state before its interface is requested. If that
        // fails, asked takes over the same code, so one test below covers both steps.
        HRESULT ran = OleRun(unknown);
        HRESULT asked = SUCCEEDED(ran) ? unknown->QueryInterface(iid, reinterpret_cast<void**>(&objects[o])) : ran;
        unknown->Release();
        if (FAILED(asked)) {
            objects[o] = nullptr;
            return;
        }
    }
    // Set before the server session is opened, so if that step throws, the session counts as
    // connected and a later Connect returns at once.
    connected = 1;
    if (useServerSession) {
        long handle = 0;
        // While serverSession is 0, Call takes the default slot and adds no handle, so the server
        // sees just the output pointer. connect is false because Connect is already running.
        HRESULT opened = Call(kServer, 24, 24, false, &handle);
        if (FAILED(opened)) Fail(kServer, opened);
        serverSession = handle;
    }
}

// Does not throw: the server's result is dropped.
void DataSourceSession::CloseServerSession() {
    if (!serverSession || !objects[kServer]) {
        serverSession = 0;
        return;
    }
    long ignored = 0;
    long handle = serverSession;
    // Zeroed before the call, so a repeated close finds no handle and does nothing. The slot is
    // therefore called directly with the saved copy, as Call would now see no session.
    serverSession = 0;
    using Fn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, long, long*);
    IUnknown* server = objects[kServer];
    reinterpret_cast<Fn>((*reinterpret_cast<void***>(server))[25])(server, handle, &ignored);
}

// Tests only the object asked for, so after a Connect that stopped halfway the objects already
// made can still be used. With connect false a session that never connected gets E_POINTER.
IUnknown* DataSourceSession::Require(Object which, bool connect) {
    if (connect) Connect();
    if (!objects[which]) throw ServerError(E_POINTER);
    return objects[which];
}

// Always throws, so callers need no return after it. Call it straight after the failed call, since
// COM keeps the error details per thread and later calls can replace them.
void DataSourceSession::Fail(Object which, HRESULT hr) {
    IID iid = InterfaceOf(which);
    throw ServerError(hr, objects[which] ? ErrorInfoFor(objects[which], iid) : nullptr);
}

// Slots count from 0, and 0 to 2 belong to IUnknown. OpenSource passes 12 and 37: without a server
// session it runs table[12](obj, &out), and with handle 5 it runs table[37](obj, 5, &out). The
// types in A become the function's signature, so an argument of the wrong type is passed on
// without a compile error.
template <typename... A>
HRESULT DataSourceSession::Call(Object which, int defaultSlot, int sessionSlot, bool connect, A... args) {
    IUnknown* obj = Require(which, connect);
    void** table = *reinterpret_cast<void***>(obj);
    if (serverSession) {
        using Fn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, long, A...);
        return reinterpret_cast<Fn>(table[sessionSlot])(obj, serverSession, args...);
    }
    using Fn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, A...);
    return reinterpret_cast<Fn>(table[defaultSlot])(obj, args...);
}

long DataSourceSession::LongCall(Object which, int d, int s, bool connect) {
    long out = 0;
    HRESULT hr = Call(which, d, s, connect, &out);
    if (FAILED(hr)) Fail(which, hr);
    return out;
}

// The server's result pointer goes last, after the inputs, and this form always connects first.
template <typename... A>
long DataSourceSession::LongCallWith(Object which, int d, int s, A... args) {
    long out = 0;
    HRESULT hr = Call(which, d, s, true, args..., &out);
    if (FAILED(hr)) Fail(which, hr);
    return out;
}

// Returns 1 with text and 0 with out cleared when there is none. On failure it throws before out
// is touched, and r still frees whatever the server returned.
template <typename... A>
int DataSourceSession::TextCall(Object which, int d, int s, std::string& out, bool connect, A... args) {
    BstrResult r;
    HRESULT hr = Call(which, d, s, connect, args..., &r.b);
    if (FAILED(hr)) Fail(which, hr);
    if (!r.HasText()) {
        out.clear();
        return 0;
    }
    out = r.Text();
    return 1;
}

// ---- DSServer ----
long DataSourceSession::EnumDataSources(HWND window, BOOL isListBox) {
    // Window handles have only 32 significant bits, even on 64-bit Windows, so the cast to long
    // loses nothing. The cast of isListBox makes A deduce long, not int.
    return LongCallWith(kServer, 7, 27, static_cast<long>(reinterpret_cast<LONG_PTR>(window)),
                        static_cast<long>(isListBox));
}
int DataSourceSession::GetSourceName(std::string& out) { return TextCall(kServer, 8, 32, out, true); }
// Returns the HRESULT itself, so success is normally 0, whereas SetConnectionName returns 1.
long DataSourceSession::SetSourceName(const std::string& name) {
    // Call would connect anyway; doing it here makes a connection error come before any error in
    // converting the text.
    Connect();
    Bstr b(name);
    HRESULT hr = Call(kServer, 9, 40, true, static_cast<BSTR>(b));
    if (FAILED(hr)) Fail(kServer, hr);
    return hr;
}
void DataSourceSession::GetConnectionName(std::string& out) { TextCall(kServer, 10, 31, out, true); }
int DataSourceSession::SetConnectionName(const std::string& name) {
    Connect();
    Bstr b(name);
    HRESULT hr = Call(kServer, 11, 39, true, static_cast<BSTR>(b));
    if (FAILED(hr)) Fail(kServer, hr);
    return 1;
}
long DataSourceSession::OpenSource() { return LongCall(kServer, 12, 37); }
long DataSourceSession::CloseSource() { return LongCall(kServer, 13, 26); }
// Goes through a local string so that out keeps its old value when there is no query;
// GetSourceName clears it instead.
int DataSourceSession::GetSqlQuery(std::string& out) {
    std::string text;
    if (!TextCall(kServer, 15, 33, text, true)) return 0;
    out = text;
    return 1;
}
long DataSourceSession::IsSqlQueryOK() { return LongCall(kServer, 16, 36); }
long DataSourceSession::PreExecuteQuery() { return LongCall(kServer, 17, 38); }
long DataSourceSession::GetRowCount() { return LongCall(kServer, 18, 30); }
long DataSourceSession::IsSourceOpen() { return LongCall(kServer, 21, 35); }
void DataSourceSession::GetWorkingDirectory(std::string& out) { TextCall(kServer, 22, 34, out, true); }
long DataSourceSession::ExecuteStatement(const std::string& sql) {
    Connect();
    Bstr b(sql);
    return LongCallWith(kServer, 23, 28, static_cast<BSTR>(b));
}
// The default slot is 44 and the session slot 43, as with 46 and 45 in GetUnicode, so the session
// form does not always have the higher number.
int DataSourceSession::SetUnicode(long flag) {
    HRESULT hr = Call(kServer, 44, 43, true, flag);
    if (FAILED(hr)) Fail(kServer, hr);
    return 1;
}
long DataSourceSession::GetUnicode() { return LongCall(kServer, 46, 45); }

long DataSourceSession::SetWorkingDirectory(const std::string& folder) {
    Connect();
    std::string chosen = folder;
    if (chosen.empty()) {
        chosen = AskAliasDatabaseFolder();
        // Cancelling the dialog ends here with 0, and the server keeps the folder it had.
        if (chosen.empty()) return 0;
    }
    Bstr b(chosen);
    return LongCallWith(kServer, 20, 42, static_cast<BSTR>(b));
}

// ---- DSAlias ----
long DataSourceSession::OpenAlias(const std::string& name) {
    Connect();
    Bstr b(name);
    return LongCallWith(kAlias, 7, 20, static_cast<BSTR>(b));
}
long DataSourceSession::SaveAlias(const std::string& name) {
    Connect();
    Bstr b(name);
    return LongCallWith(kAlias, 8, 22, static_cast<BSTR>(b));
}
long DataSourceSession::DeleteAlias(const std::string& name) {
    Connect();
    Bstr b(name);
    return LongCallWith(kAlias, 9, 15, static_cast<BSTR>(b));
}
long DataSourceSession::RenameAlias(const std::string& oldName, const std::string& newName) {
    Connect();
    Bstr a(oldName), b(newName);
    return LongCallWith(kAlias, 10, 21, static_cast<BSTR>(a), static_cast<BSTR>(b));
}
long DataSourceSession::IsAliasNameUnique(const std::string& name) {
    Connect();
    Bstr b(name);
    return LongCallWith(kAlias, 11, 18, static_cast<BSTR>(b));
}
long DataSourceSession::EnumAliasNames(HWND window, BOOL isListBox) {
    return LongCallWith(kAlias, 12, 16, static_cast<long>(reinterpret_cast<LONG_PTR>(window)),
                        static_cast<long>(isListBox));
}
long DataSourceSession::EnumAliasNamesTC(long a, long b, long c) { return LongCallWith(kAlias, 13, 17, a, b, c); }
long DataSourceSession::IsAliasDatabaseReachable() { return LongCall(kAlias, 14, 19); }

// ---- DSTabCol ----
long DataSourceSession::EnumTables(HWND window, BOOL isListBox) {
    return LongCallWith(kTabCol, 7, 17, static_cast<long>(reinterpret_cast<LONG_PTR>(window)),
                        static_cast<long>(isListBox));
}
long DataSourceSession::EnumColumns(HWND window, const std::string& table, BOOL isListBox) {
    Connect();
    Bstr t(table);
    // The server takes isListBox ahead of the table name, the reverse of this method's parameters.
    return LongCallWith(kTabCol, 8, 15, static_cast<long>(reinterpret_cast<LONG_PTR>(window)),
                        static_cast<long>(isListBox), static_cast<BSTR>(t));
}
long DataSourceSession::EnumTablesTC(long a, long b, long c, long d) {
    return LongCallWith(kTabCol, 9, 19, a, b, c, d);
}
long DataSourceSession::EnumColumnsTC(long a, const std::string& table, long c, long d, long e) {
    Connect();
    Bstr t(table);
    return LongCallWith(kTabCol, 10, 16, a, static_cast<BSTR>(t), c, d, e);
}
long DataSourceSession::EnumTablesColumns(HWND window, BOOL isListBox) {
    return LongCallWith(kTabCol, 11, 18, static_cast<long>(reinterpret_cast<LONG_PTR>(window)),
                        static_cast<long>(isListBox));
}
long DataSourceSession::GetColumnType(const std::string& column) {
    Connect();
    Bstr b(column);
    return LongCallWith(kTabCol, 14, 22, static_cast<BSTR>(b));
}

// ---- DSFilter ----
int DataSourceSession::SetFilter(const std::string& filter) {
    Connect();
    Bstr b(filter);
    HRESULT hr = Call(kFilter, 7, 14, true, static_cast<BSTR>(b));
    if (FAILED(hr)) Fail(kFilter, hr);
    return 1;
}
// With no further arguments the slot receives just the object, plus the session handle if there is
// one.
int DataSourceSession::ClearFilter() {
    HRESULT hr = Call(kFilter, 8, 12, true);
    if (FAILED(hr)) Fail(kFilter, hr);
    return 1;
}
int DataSourceSession::GetFilter(std::string& out) { return TextCall(kFilter, 9, 13, out, true); }
long DataSourceSession::ApplyFilter() { return LongCall(kFilter, 10, 11); }

// ---- DSOutput ----
long DataSourceSession::SetSelectList(const std::string& list) {
    Connect();
    Bstr b(list);
    HRESULT hr = Call(kOutput, 7, 32, true, static_cast<BSTR>(b));
    if (FAILED(hr)) Fail(kOutput, hr);
    return hr;
}
long DataSourceSession::ClearSelectList() {
    HRESULT hr = Call(kOutput, 8, 22, true);
    if (FAILED(hr)) Fail(kOutput, hr);
    return hr;
}
int DataSourceSession::GetSelectList(std::string& out) { return TextCall(kOutput, 11, 31, out, true); }
int DataSourceSession::GetFirstRowValue(std::string& out, const std::string& emptyText,
                                        const std::string& separator) {
    Connect();
    Bstr sep(separator), empty(emptyText);
    // Separator first, then the empty text: the server's order is the opposite of this method's.
    // Both are BSTRs, so a swap would compile.
    return TextCall(kOutput, 14, 27, out, true, static_cast<BSTR>(sep), static_cast<BSTR>(empty));
}
int DataSourceSession::GetNextRowValue(std::string& out, const std::string& emptyText,
                                       const std::string& separator) {
    Connect();
    Bstr sep(separator), empty(emptyText);
    return TextCall(kOutput, 15, 28, out, true, static_cast<BSTR>(sep), static_cast<BSTR>(empty));
}
long DataSourceSession::FillSelectColumnsA(HWND window, BOOL isListBox) {
    return LongCallWith(kOutput, 16, 23, static_cast<long>(reinterpret_cast<LONG_PTR>(window)),
                        static_cast<long>(isListBox));
}
// Differs from FillSelectColumnsA only in its slots, 17 and 24 instead of 16 and 23.
long DataSourceSession::FillSelectColumnsB(HWND window, BOOL isListBox) {
    return LongCallWith(kOutput, 17, 24, static_cast<long>(reinterpret_cast<LONG_PTR>(window)),
                        static_cast<long>(isListBox));
}
// Does not connect by itself; without the output object it throws E_POINTER.
int DataSourceSession::GetTableList(std::string& out) { return TextCall(kOutput, 18, 30, out, false); }
// buffer goes to the server as a raw pointer and stays the caller's; it must hold size bytes until
// the call returns.
long DataSourceSession::GetBinaryValue(const std::string& rowValues, const std::string& column,
                                       const std::string& separator, BYTE* buffer, long size) {
    Connect();
    Bstr r(rowValues), c(column), s(separator);
    return LongCallWith(kOutput, 19, 25, static_cast<BSTR>(r), static_cast<BSTR>(c), static_cast<BSTR>(s), buffer,
                        size);
}
long DataSourceSession::GetNoRecordsInDatabase() { return LongCall(kOutput, 33, 34); }
// Needs an earlier Connect, as it passes connect as false. The result is the length of the ANSI
// text in bytes, so an empty answer gives 0 and clears out.
long DataSourceSession::ExecuteQueryReturnFields(const std::string& sql, long number, std::string& out) {
    Bstr b(sql);
    BstrResult r;
    HRESULT hr = Call(kOutput, 35, 36, false, static_cast<BSTR>(b), number, &r.b);
    if (FAILED(hr)) Fail(kOutput, hr);
    out = r.Text();
    return static_cast<long>(out.size());
}
long DataSourceSession::FreeDataQuery() {
    HRESULT hr = Call(kOutput, 37, 38, false);
    if (FAILED(hr)) Fail(kOutput, hr);
    return hr;
}

// ---- DSInput ----
long DataSourceSession::AppendRowValue(const std::string& values, const std::string& separator) {
    Connect();
    Bstr v(values), s(separator);
    return LongCallWith(kInput, 7, 11, static_cast<BSTR>(v), static_cast<BSTR>(s));
}
long DataSourceSession::ModifyRowValue(const std::string& oldValues, const std::string& newValues,
                                       const std::string& separator, const std::string& emptyText) {
    Connect();
    Bstr o(oldValues), n(newValues), s(separator), e(emptyText);
    // Here the separator precedes the empty text in both the parameters and the server call,
    // unlike in the row readers.
    return LongCallWith(kInput, 8, 13, static_cast<BSTR>(o), static_cast<BSTR>(n), static_cast<BSTR>(s),
                        static_cast<BSTR>(e));
}
long DataSourceSession::DeleteRowValue(const std::string& values, const std::string& separator) {
    Connect();
    Bstr v(values), s(separator);
    return LongCallWith(kInput, 9, 12, static_cast<BSTR>(v), static_cast<BSTR>(s));
}
// The length travels with data, so zero bytes inside it do not end the value.
long DataSourceSession::PutBinaryValue(const std::string& rowValues, const std::string& column,
                                       const std::string& separator, const BYTE* data, long length) {
    Connect();
    Bstr r(rowValues), c(column), s(separator);
    return LongCallWith(kInput, 10, 14, static_cast<BSTR>(r), static_cast<BSTR>(c), static_cast<BSTR>(s), data,
                        length);
}

// Works from a fixed table of ODBC type codes without calling the server, so it needs no
// connection. SQL_VARCHAR, code 12, gives "VAR CHAR" and 1; a code outside the table still fills
// out, with "UNKNOWN", and gives 0.
int DataSourceSession::ColumnTypeToString(long type, std::string& out) {
    struct Name {
        long code;
        const char* text;
    };
    static const Name kNames[] = {
        {SQL_CHAR, "CHAR"},        {SQL_DECIMAL, "DECIMAL"},         {SQL_INTEGER, "INTEGER"},
        {SQL_SMALLINT, "SMALL INT"}, {SQL_FLOAT, "FLOAT"},           {SQL_REAL, "REAL"},
        {SQL_DOUBLE, "DOUBLE"},    {SQL_DATE, "DATE"},               {SQL_TIME, "TIME"},
        {SQL_TIMESTAMP, "TIMESTAMP"}, {SQL_VARCHAR, "VAR CHAR"},     {SQL_LONGVARCHAR, "MEMO"},
        {SQL_BINARY, "BINARY"},    {SQL_LONGVARBINARY, "LONG VAR BIN."}, {SQL_BIGINT, "BIG INT"},
        {SQL_TINYINT, "TINY INT"}, {SQL_BIT, "BIT"}};
    for (const Name& n : kNames) {
        if (n.code != type) continue;
        out = n.text;
        return 1;
    }
    out = "UNKNOWN";
    return 0;
}

}  // namespace zumo
