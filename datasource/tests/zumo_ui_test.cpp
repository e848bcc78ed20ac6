// Zumo_UI.dll as an outside program uses it: loaded by name, its exports
// looked up by name and ordinal, over our data-source server ZumoSrv.dll
// and a real SQLite file that the host's sqlite3 reads back.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "language_table.h"
#include "process_windows.h"
#include "wizard.h"
#include "oracle.h"
#include "zumo_server_ids.h"
#include "zumo_export_types.h"

namespace {

using namespace zumotest;

// Calls the UI library's exports through function pointers and compares their results with what
// the host's sqlite3 reads from the same files. Library holds a loaded module, and the ZumoUi
// fixture shares one for the server and one for the UI library among its tests. Server
// registration and the default session behind the plain exports therefore carry over from test to
// test. A wizard call blocks its caller, so WizardDriver works the windows from a second thread,
// which is joined before its findings are checked. A few tests call the language table and wizard
// classes directly.
class Library {
public:
    // A load that fails does not throw; it leaves module null, and Register asserts on that for
    // the server.
    explicit Library(const char* file) : module(LoadLibraryA(file)) {}
    ~Library() {
        if (module) FreeLibrary(module);
    }
    template <typename F>
    F Get(const char* name) const {
        // The step through void* avoids the compiler's warning about casting between unrelated
        // function types. Nothing checks F against the export, and a name that is not found gives
        // null.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    HMODULE module;
};

std::string Bin() {
    // Falls back to the current folder when the variable is not set. Just the export table test
    // needs this path, because objdump reads the DLL as a file while LoadLibraryA finds it by its
    // own search.
    const char* b = getenv("TAGMARO_BIN");
    return b ? b : ".";
}

// The host's sqlite3 on a database file, rows as "a|b|c" lines.
std::string HostSqlite(const std::string& dbWinPath, const std::string& sql) {
    // The path is turned into the host's form, and both path and SQL are quoted for the shell,
    // since the SQL is full of apostrophes and semicolons.
    auto r = tgtest::RunUnix("sqlite3 -batch " + tgtest::ShellQuote(tgtest::UnixPath(dbWinPath)) + " " +
                             tgtest::ShellQuote(sql));
    // A failing sqlite3 marks the test as failed but does not stop it; the caller still gets
    // whatever was printed.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

class ZumoUi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new Library("ZumoSrv.dll");
        // Loaded once for the whole suite, so the library's default session lives through all
        // tests and keeps the source, filter and language the last one left in it.
        ui = new Library("Zumo_UI.dll");
    }
    static void TearDownTestSuite() {
        // The UI library goes first: its default session may still hold server objects, and the
        // server's code has to stay loaded while they are released.
        delete ui;
        delete server;
    }
    // Tests that need the server call this themselves, because one test unregisters it. The ASSERT
    // macros leave this function, not the test that called it, so a caller runs on after a failure
    // here.
    static void Register() {
        ASSERT_NE(server->module, nullptr);
        auto reg = server->Get<ComFn>("DllRegisterServer");
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
    }
    // A database of two tables in a fresh folder; the folder's path.
    static std::string MakeShop(const std::string& name) {
        std::string dir = tgtest::TempDir(name);
        // The rows are chosen for the filter PRICE > 2 AND NAME = 'O''Brien': 3.5 and 9.25 pass,
        // 1.5 fails on the price and Smith on the name. The 9.25 row has a NULL QTY to show an
        // empty field, and the last name would change a WHERE clause if it were pasted in
        // unquoted. PIC stays NULL until a test writes it.
        HostSqlite(dir + "\\shop.db",
                   "CREATE TABLE PRODUCTS (ID INTEGER PRIMARY KEY, NAME TEXT, PRICE REAL, QTY INTEGER, PIC BLOB);"
                   "INSERT INTO PRODUCTS (NAME, PRICE, QTY) VALUES ('O''Brien', 3.5, 7), ('O''Brien', 1.5, 2),"
                   " ('Smith', 4.0, 1), ('O''Brien', 9.25, NULL), ('x'' OR ''1''=''1', 5, 5);"
                   "CREATE TABLE CUSTOMERS (ID INTEGER PRIMARY KEY, CITY TEXT);"
                   "INSERT INTO CUSTOMERS (CITY) VALUES ('Bern'), ('Graz');");
        return dir;
    }
    template <typename F>
    F Ui(const char* name) {
        // A missing export is reported under its name, which is easier to trace than a call
        // through a null pointer.
        F f = ui->Get<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // Static because gtest builds a new fixture object for each test, while SetUpTestSuite runs
    // once.
    static Library* server;
    static Library* ui;
};
Library* ZumoUi::server = nullptr;
Library* ZumoUi::ui = nullptr;

// Has to stay the first test: gtest runs a suite in the order of definition by default, and once a
// later test has called Register, a working call no longer says anything about the set-up.
TEST_F(ZumoUi, TheSetUpRegisteredTheServer) {
    // Before any test registers it: the prefix's set-up did.
    auto setSource = Ui<PlainTextFn>("SetSourceName");
    auto getSource = Ui<PlainOutFn>("GetSourceName");
    char buf[64] = "";
    // S_OK is 0, the same number the setter gives when no server is registered, so the proof is
    // the text read back below, where the getter answers 1.
    EXPECT_EQ(setSource("registered.db"), S_OK);
    EXPECT_EQ(getSource(buf), 1);
    EXPECT_STREQ(buf, "registered.db");
}

// Reads the export table from the file with the host's objdump, because GetProcAddress cannot list
// what a DLL exports.
TEST_F(ZumoUi, ExportTableHas103OrdinalsInAlphabeticalOrder) {
    auto r = tgtest::RunUnix("x86_64-w64-mingw32-objdump -p " + tgtest::ShellQuote(tgtest::UnixPath(Bin() + "\\Zumo_UI.dll")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The name table's "[  n] Name" lines, n being the ordinal less the base 1.
    std::map<int, std::string> byOrdinal;
    std::istringstream in(r.output);
    std::string line;
    bool inNames = false;
    while (std::getline(in, line)) {
        if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            inNames = true;
            continue;
        }
        // Everything before the name table's heading is skipped; the first line after it without a
        // pair of brackets ends the table.
        if (!inNames) continue;
        size_t open = line.find('['), close = line.find(']');
        if (open == std::string::npos || close == std::string::npos) break;
        std::istringstream rest(line.substr(close + 1));
        std::string name;
        rest >> name;
        // atoi skips the padding and stops at the bracket, so "[  0] AliasWizard" gives 0 and is
        // stored under ordinal 1.
        byOrdinal[atoi(line.c_str() + open + 1) + 1] = name;
    }
    ASSERT_EQ(byOrdinal.size(), 103u);
    std::vector<std::string> names;
    // The map is walked in key order, so names comes out in ordinal order, and the strict
    // comparison below rejects a repeated name as well as a misplaced one.
    for (auto& kv : byOrdinal) names.push_back(kv.second);
    for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
    // Programs may import by number, and an export inserted in its alphabetical place moves the
    // ordinals after it. These fixed points show such a shift even if the count is adjusted.
    EXPECT_EQ(byOrdinal[1], "AliasWizard");
    EXPECT_EQ(byOrdinal[15], "DbIf_CloseSession");
    EXPECT_EQ(byOrdinal[51], "DbIf_OpenSession");
    EXPECT_EQ(byOrdinal[64], "DllCanUnloadNow");
    EXPECT_EQ(byOrdinal[65], "DllGetClassObject");
    EXPECT_EQ(byOrdinal[66], "DllRegisterServer");
    EXPECT_EQ(byOrdinal[103], "SetWorkingDirectory");
    // MAKEINTRESOURCEA passes the number 51 in place of a name, so this looks up by ordinal and
    // must reach the same function.
    EXPECT_EQ(GetProcAddress(ui->module, MAKEINTRESOURCEA(51)), GetProcAddress(ui->module, "DbIf_OpenSession"));
}

TEST_F(ZumoUi, BadHandlesAreRefusedWithoutWriting) {
    // Laid out like the start of a session handle as the library reads it: a magic number first,
    // then two pointers.
    struct Fake {
        DWORD magic;
        void* block;
        void* session;
    };
    // Each fake has one thing wrong. This one's session pointer is not null, so the refusal has to
    // come from the magic; the next one lacks just the session.
    Fake wrongMagic{0x12345678, nullptr, this};
    Fake noSession{0x55AA55AA, nullptr, nullptr};
    auto getSource = Ui<HsOutFn>("DbIf_GetSourceName");
    auto typeName = Ui<HsTypeFn>("DbIf_ColumnTypeToString");
    auto open = Ui<HsFn>("DbIf_OpenSource");
    auto close = Ui<HsFn>("DbIf_CloseSession");
    for (SessionHandle* hs : {static_cast<SessionHandle*>(nullptr), reinterpret_cast<SessionHandle*>(&wrongMagic),
                              reinterpret_cast<SessionHandle*>(&noSession)}) {
        // A refused handle leaves the buffer alone, unlike a valid handle without a server, where
        // the getter empties it. Type -4 has a name, so the 0 below is due to the handle and not
        // to the type.
        char buf[16] = "untouched";
        EXPECT_EQ(getSource(hs, buf), 0);
        EXPECT_EQ(typeName(hs, -4, buf), 0);
        EXPECT_STREQ(buf, "untouched");
        EXPECT_EQ(open(hs), 0);
        EXPECT_EQ(close(hs), 0);
    }
}

// Needs no Register call, as the names do not come from the server. A type without a name still
// writes a text, UNKNOWN, so a caller has to look at the result to tell the two apart.
TEST_F(ZumoUi, ColumnTypeNamesWithoutAnyServer) {
    struct Case {
        long type;
        long result;
        const char* name;
    } cases[] = {{1, 1, "CHAR"},     {12, 1, "VAR CHAR"}, {-1, 1, "MEMO"},      {-4, 1, "LONG VAR BIN."},
                 {-7, 1, "BIT"},     {11, 1, "TIMESTAMP"}, {2, 0, "UNKNOWN"},  {-3, 0, "UNKNOWN"},
                 {0, 0, "UNKNOWN"}};
    auto plain = Ui<PlainTypeFn>("ColumnTypeToString");
    for (const Case& c : cases) {
        char buf[64] = "";
        EXPECT_EQ(plain(c.type, buf), c.result) << c.type;
        EXPECT_STREQ(buf, c.name);
    }
    // The type is a known one, so the 0 comes from the missing buffer.
    EXPECT_EQ(plain(-4, nullptr), 0);
}

// Shows that a session reaches for the server at the first call that needs it and does not
// remember a failure: the same handle works once the server is registered.
TEST_F(ZumoUi, NoServerRegisteredGivesZeroAndTheNextCallTriesAgain) {
    auto unreg = server->Get<ComFn>("DllUnregisterServer");
    ASSERT_NE(unreg, nullptr);
    unreg();
    auto open = Ui<OpenSessionFn>("DbIf_OpenSession");
    auto close = Ui<HsFn>("DbIf_CloseSession");
    auto setSource = Ui<HsTextFn>("DbIf_SetSourceName");
    auto getSource = Ui<HsOutFn>("DbIf_GetSourceName");
    // Opening succeeds with nothing registered, because the handle alone needs no server object.
    SessionHandle* hs = open();
    ASSERT_NE(hs, nullptr);
    char buf[64] = "old";
    EXPECT_EQ(setSource(hs, "shop.db"), 0);
    // Without a server the getter returns 0 and clears the buffer, so the caller does not go on
    // with the old text.
    EXPECT_EQ(getSource(hs, buf), 0);
    EXPECT_STREQ(buf, "");
    // Also puts back the registration that this test removed, which outlives the test.
    Register();
    EXPECT_EQ(setSource(hs, "shop.db"), S_OK);
    EXPECT_EQ(getSource(hs, buf), 1);
    EXPECT_STREQ(buf, "shop.db");
    EXPECT_EQ(close(hs), 1);
}

TEST_F(ZumoUi, RowsThroughTheExportsAreWhatSqliteReturns) {
    Register();
    std::string dir = MakeShop("rows");
    auto open = Ui<OpenSessionFn>("DbIf_OpenSession");
    auto close = Ui<HsFn>("DbIf_CloseSession");
    auto setDir = Ui<HsTextFn>("DbIf_SetWorkingDirectory");
    auto setSource = Ui<HsTextFn>("DbIf_SetSourceName");
    auto openSource = Ui<HsFn>("DbIf_OpenSource");
    auto setList = Ui<HsTextFn>("DbIf_SetSelectList");
    auto setFilter = Ui<HsTextFn>("DbIf_SetFilter");
    auto first = Ui<HsRowFn>("DbIf_GetFirstRowValue");
    auto next = Ui<HsRowFn>("DbIf_GetNextRowValue");
    auto count = Ui<HsFn>("DbIf_GetNoRecordsInDatabase");
    auto sqlOk = Ui<HsFn>("DbIf_IsSqlQueryOK");
    auto append = Ui<HsTwoFn>("DbIf_AppendRowValue");
    auto modify = Ui<HsModifyFn>("DbIf_ModifyRowValue");
    auto remove = Ui<HsTwoFn>("DbIf_DeleteRowValue");
    auto colType = Ui<HsTextFn>("DbIf_GetColumnType");
    auto getSql = Ui<HsOutFn>("DbIf_GetSqlQuery");

    SessionHandle* hs = open();
    ASSERT_NE(hs, nullptr);
    // Success has two forms in these exports: some return 1, while the source name and select list
    // setters pass on S_OK, which is 0. Check each call against its own value rather than for
    // non-zero.
    EXPECT_EQ(setDir(hs, dir.c_str()), 1);
    EXPECT_EQ(setSource(hs, "shop.db"), S_OK);
    ASSERT_EQ(openSource(hs), 1);
    EXPECT_EQ(setList(hs, "[PRODUCTS].[NAME], [PRODUCTS].[PRICE], [PRODUCTS].[QTY]"), S_OK);
    EXPECT_EQ(setFilter(hs, "[PRODUCTS].[PRICE] > 2 AND [PRODUCTS].[NAME] = 'O''Brien'"), 1);
    EXPECT_EQ(sqlOk(hs), 1);
    // The text exports take no buffer size and may write up to 32768 bytes with the terminator, so
    // a buffer for a text of unknown length needs that much room.
    std::vector<char> sql(32768);
    EXPECT_EQ(getSql(hs, sql.data()), 1);

    // Starts again from the first matching row at each call and stops when next returns 0. Fields
    // joined by "|", one row a line and NULL as empty text make the result directly comparable
    // with sqlite3's output.
    auto readAll = [&] {
        std::string all;
        std::vector<char> row(32768);
        for (long r = first(hs, row.data(), "", "|"); r; r = next(hs, row.data(), "", "|"))
            all += std::string(row.data()) + "\n";
        return all;
    };
    // The same condition as the session's filter. There is no ORDER BY, so the comparison also
    // expects both sides to give the rows in the same order.
    const std::string query = "SELECT NAME, PRICE, QTY FROM PRODUCTS WHERE PRICE > 2 AND NAME = 'O''Brien';";
    std::string expected = HostSqlite(dir + "\\shop.db", query);
    EXPECT_EQ(readAll(), expected);
    // The count follows the filter: 2 of the table's 5 rows.
    EXPECT_EQ(count(hs), 2);

    // An empty field shows as the empty text given.
    std::vector<char> row(256);
    EXPECT_EQ(first(hs, row.data(), "(empty)", "###"), 1);
    // The second matching row is the one with the NULL QTY; the separator may be longer than one
    // character.
    EXPECT_EQ(next(hs, row.data(), "(empty)", "###"), 1);
    EXPECT_STREQ(row.data(), "O'Brien###9.25###(empty)");

    // Writes land in the file.
    EXPECT_EQ(append(hs, "O'Brien|7.5|3", "|"), 1);
    // A row is addressed by the text of its selected fields, old text first and new text second.
    EXPECT_EQ(modify(hs, "O'Brien|3.5|7", "O'Brien|3.75|8", "|", ""), 1);
    // The text ends in the separator, so its third field is empty, and that has to match the NULL
    // in QTY.
    EXPECT_EQ(remove(hs, "O'Brien|9.25|", "|"), 1);
    // Zero rows matched is reported as 0, not as success.
    EXPECT_EQ(remove(hs, "Nobody|1|1", "|"), 0);
    EXPECT_EQ(readAll(), HostSqlite(dir + "\\shop.db", query));
    // Written out so that a mistake shared by both sides above would still show: 3.5|7 became
    // 3.75|8, the 9.25 row is gone and the 7.5 row was added at the end.
    EXPECT_EQ(HostSqlite(dir + "\\shop.db", query), "O'Brien|3.75|8\nO'Brien|7.5|3\n");
    // A column can be named with its table or alone. SQLite's TEXT has no single ODBC type, so the
    // next line accepts three character types.
    EXPECT_EQ(colType(hs, "[PRODUCTS].[QTY]"), 4);
    EXPECT_EQ(colType(hs, "NAME") == 12 || colType(hs, "NAME") == -1 || colType(hs, "NAME") == -9, true);
    EXPECT_EQ(close(hs), 1);
}

// Values that would end a pasted SQL literal must reach the database as plain data, both when a
// row is written and when one is looked up.
TEST_F(ZumoUi, AnInjectedValueIsOnlyAValue) {
    Register();
    std::string dir = MakeShop("inject");
    auto open = Ui<OpenSessionFn>("DbIf_OpenSession");
    auto close = Ui<HsFn>("DbIf_CloseSession");
    SessionHandle* hs = open();
    ASSERT_NE(hs, nullptr);
    Ui<HsTextFn>("DbIf_SetWorkingDirectory")(hs, dir.c_str());
    Ui<HsTextFn>("DbIf_SetSourceName")(hs, "shop.db");
    ASSERT_EQ(Ui<HsFn>("DbIf_OpenSource")(hs), 1);
    Ui<HsTextFn>("DbIf_SetSelectList")(hs, "[PRODUCTS].[NAME], [PRODUCTS].[QTY]");
    // Rows written with an apostrophe in a value, and a row deleted by such a value.
    auto append = Ui<HsTwoFn>("DbIf_AppendRowValue");
    auto remove = Ui<HsTwoFn>("DbIf_DeleteRowValue");
    EXPECT_EQ(append(hs, "a'); DROP TABLE CUSTOMERS; --|1", "|"), 1);
    // Pasted in unquoted, this name would make the condition true for every row; as a value it
    // matches just the last row of MakeShop.
    EXPECT_EQ(remove(hs, "x' OR '1'='1|5", "|"), 1);
    EXPECT_EQ(HostSqlite(dir + "\\shop.db", "SELECT COUNT(*) FROM CUSTOMERS;"), "2\n");
    // Five rows, plus the one appended, less the one deleted.
    EXPECT_EQ(HostSqlite(dir + "\\shop.db", "SELECT COUNT(*) FROM PRODUCTS;"), "5\n");
    // The doubled apostrophe in the pattern stands for one, so this finds the appended row by the
    // start of its odd name.
    EXPECT_EQ(HostSqlite(dir + "\\shop.db", "SELECT QTY FROM PRODUCTS WHERE NAME LIKE 'a''%';"), "1\n");
    EXPECT_EQ(close(hs), 1);
}

// The plain exports share one session that earlier tests have used, so the test sets the folder,
// source, select list and filter before it relies on them.
TEST_F(ZumoUi, AliasesAndBinaryValuesOnTheDefaultSession) {
    Register();
    std::string dir = MakeShop("alias");
    auto setDir = Ui<PlainTextFn>("SetWorkingDirectory");
    auto setSource = Ui<PlainTextFn>("SetSourceName");
    auto openSource = Ui<PlainFn>("OpenSource");
    auto setList = Ui<PlainTextFn>("SetSelectList");
    auto setFilter = Ui<PlainTextFn>("SetFilter");
    auto getFilter = Ui<PlainOutFn>("GetFilter");
    // The alias functions take a writable buffer because OpenAlias changes it: a name it cannot
    // find comes back empty.
    auto saveAlias = ui->Get<long(WINAPI*)(char*)>("SaveAlias");
    auto openAlias = ui->Get<long(WINAPI*)(char*)>("OpenAlias");
    auto unique = Ui<PlainTextFn>("IsAliasNameUnique");
    auto clearFilter = Ui<PlainFn>("ClearFilter");
    auto first = Ui<PlainRowFn>("GetFirstRowValue");
    auto putBin = ui->Get<long(WINAPI*)(const char*, const char*, const char*, const BYTE*, long)>("PutBinaryValue");
    auto getBin = ui->Get<long(WINAPI*)(const char*, const char*, const char*, BYTE*, long, long*)>("GetBinaryValue");
    auto query = ui->Get<long(WINAPI*)(const char*, long, char*)>("ExecuteQueryReturnFields");

    // The folder comes first because the alias database, Zumo.MDB, is kept in it.
    ASSERT_EQ(setDir(dir.c_str()), 1);
    EXPECT_EQ(setSource("shop.db"), S_OK);
    ASSERT_EQ(openSource(), 1);
    EXPECT_EQ(setList("[PRODUCTS].[NAME], [PRODUCTS].[PRICE]"), S_OK);
    EXPECT_EQ(setFilter("[PRODUCTS].[NAME] = 'Smith'"), 1);
    char alias[64] = "Shop Smith";
    EXPECT_EQ(unique("Shop Smith"), 1);
    EXPECT_EQ(saveAlias(alias), 1);
    // Differs from the saved alias in letter case alone, so names are compared without regard to
    // case.
    EXPECT_EQ(unique("shop smith"), 0);
    // The file is an SQLite database in spite of its extension, which is why sqlite3 can read it.
    EXPECT_EQ(HostSqlite(dir + "\\Zumo.MDB", "SELECT NAME, SOURCE FROM ZUMO_ALIAS;"), "Shop Smith|shop.db\n");

    // Cleared before the alias is opened, so that the filter in force afterwards can come from
    // nowhere but the alias. An empty filter makes the getter return 0.
    EXPECT_EQ(clearFilter(), 1);
    char filter[256] = "x";
    EXPECT_EQ(getFilter(filter), 0);
    EXPECT_STREQ(filter, "");
    char missing[64] = "No such alias";
    EXPECT_EQ(openAlias(missing), 0);
    EXPECT_STREQ(missing, "");
    EXPECT_EQ(openAlias(alias), 1);
    // The alias brings back the source name, select list and filter; the source is then opened
    // again before rows are read.
    ASSERT_EQ(openSource(), 1);
    char row[256] = "";
    EXPECT_EQ(first(row, "", "|"), 1);
    EXPECT_STREQ(row, "Smith|4.0");

    // Zeros at both ends and bytes from 0x80 up would be lost or changed if the value were handled
    // as text.
    const BYTE picture[] = {0, 1, 2, 0xFF, 0x80, 0};
    EXPECT_EQ(putBin("Smith|4.0", "PIC", "|", picture, sizeof picture), 1);
    EXPECT_EQ(HostSqlite(dir + "\\shop.db", "SELECT hex(PIC) FROM PRODUCTS WHERE NAME = 'Smith';"), "000102FF8000\n");
    BYTE back[4] = {};
    // The stored value has 6 bytes and the buffer 4. The call fills the buffer and sets length to
    // the 4 bytes copied, not to the full size, so length alone does not reveal a cut value.
    long length = -1;
    EXPECT_EQ(getBin("Smith|4.0", "PIC", "|", back, sizeof back, &length), 1);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(back[3], 0xFF);
    // No such row: the result is 0 and length is set to 0 instead of keeping its last value.
    EXPECT_EQ(getBin("Nobody|1", "PIC", "|", back, sizeof back, &length), 0);
    EXPECT_EQ(length, 0);

    char fields[256] = "x";
    // The result equals the length of the text, 4 for "Graz", so a query without rows gives 0 and
    // an empty text.
    EXPECT_EQ(query("SELECT CITY FROM CUSTOMERS WHERE ID = 2", 0, fields), 4);
    EXPECT_STREQ(fields, "Graz");
    EXPECT_EQ(query("SELECT CITY FROM CUSTOMERS WHERE ID = 99", 0, fields), 0);
    EXPECT_STREQ(fields, "");
}

TEST_F(ZumoUi, QueriesWithoutConnectFailOnAFreshSession) {
    Register();
    auto open = Ui<OpenSessionFn>("DbIf_OpenSession");
    auto close = Ui<HsFn>("DbIf_CloseSession");
    auto query = Ui<HsQueryFn>("DbIf_ExecuteQueryReturnFields");
    auto freeQuery = Ui<HsFn>("DbIf_FreeDataQuery");
    auto setSource = Ui<HsTextFn>("DbIf_SetSourceName");
    SessionHandle* hs = open();
    ASSERT_NE(hs, nullptr);
    char out[64] = "x";
    // No source has been opened on this session, so the query fails and the output is emptied.
    EXPECT_EQ(query(hs, "SELECT 1", 0, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(freeQuery(hs), 0);
    // This first call that needs the server makes the session create its objects. S_OK is 0 as
    // well, so freeQuery gives the same number before and after.
    EXPECT_EQ(setSource(hs, "nothing"), S_OK);
    EXPECT_EQ(freeQuery(hs), S_OK);
    EXPECT_EQ(close(hs), 1);
    // NULL arguments with a NULL test.
    EXPECT_EQ(Ui<PlainTextFn>("SetFilter")(nullptr), 0);
    EXPECT_EQ(Ui<PlainTextFn>("SetSelectList")(nullptr), 0);
    // Nobody answers a dialog here, so with a null buffer the call has to return by itself.
    EXPECT_EQ(Ui<PlainOutFn>("DataSourceSelection")(nullptr), 1);
}

// Language files: a table of files in one folder, read through the exports
// and by the table itself.
TEST_F(ZumoUi, LanguageFiles) {
    std::string dir = tgtest::TempDir("lan");
    auto write = [&](const char* name, const std::string& text) {
        // Binary mode keeps the \r\n pairs as written. The stream is a temporary, so the file is
        // complete and closed when the statement ends.
        std::ofstream(dir + "\\" + name, std::ios::binary) << text;
    };
    std::string longText(400, 'L');
    // Each key tries one rule of the format, and the GetText checks below give the outcome: a key
    // ahead of [ID_AND_TEXT], padding and a trailing comment, a semicolon inside quotes, an empty
    // text, a missing closing quote, quotes within quotes, a 400-character text and a repeated
    // key.
    write("ENG.LAN",
          "[LANGUAGE_INFO]\r\nIDS_COUNTRY_NAME=English\r\nIDS_COUNTRY_CODE=44\r\n"
          "IDC_BUTTON_COPY_SQL=\"Before\"\r\n[ID_AND_TEXT]\r\n"
          "  idc_button_add_line =  \"Add\"  ; a comment\r\n"
          "IDC_BUTTON_FIRST=\"a;b\"\r\nIDC_BUTTON_LAST=\"\"\r\nIDC_BUTTON_NEXT=\"half\r\n"
          "IDC_STATIC_ROW_COUNT=\"say \"hi\"\"\r\nIDC_LONG=\"" + longText + "\"\r\n"
          "IDC_BUTTON_ADD_LINE=\"Second\"\r\n");
    write("DEU.LAN", "[LANGUAGE_INFO]\r\nIDS_COUNTRY_NAME=Deutsch\r\nIDS_COUNTRY_CODE=49\r\n[ID_AND_TEXT]\r\n"
                     "IDC_BUTTON_ADD_LINE=\"Zeile\"\r\n");
    write("NONAME.LAN", "[LANGUAGE_INFO]\r\nIDS_COUNTRY_CODE=33\r\n");

    zumo::LanguageTable table;
    // The result counts files, 3, while the list holds just those with a country name: NONAME.LAN
    // has none, which leaves 2.
    EXPECT_EQ(table.EnumLanguageFiles(dir), 3);
    EXPECT_EQ(table.Languages().size(), 2u);
    EXPECT_EQ(table.LoadLanguageByName("English"), 1);
    // Names match without regard to case, as "deutsch" shows further down, so this is English
    // again; asking for the language already loaded gives 0.
    EXPECT_EQ(table.LoadLanguageByName("ENGLISH"), 0);
    // The first entry counts, not the later "Second".
    EXPECT_EQ(table.GetText("idc_button_add_line"), "Add");
    EXPECT_EQ(table.GetText("IDC_BUTTON_COPY_SQL"), "");
    // The semicolon starts a comment even inside quotes, so what is left, "a without a closing
    // quote, counts as no text.
    EXPECT_EQ(table.GetText("IDC_BUTTON_FIRST"), "");
    EXPECT_EQ(table.GetText("IDC_BUTTON_LAST"), "");
    EXPECT_EQ(table.GetText("IDC_BUTTON_NEXT"), "");
    // The text runs from the first quote to the last one, so the inner pair is kept.
    EXPECT_EQ(table.GetText("IDC_STATIC_ROW_COUNT"), "say \"hi\"");
    EXPECT_EQ(table.GetText("IDC_LONG"), longText);
    EXPECT_EQ(table.LoadLanguageByCode(49), 1);
    EXPECT_EQ(table.GetText("IDC_BUTTON_ADD_LINE"), "Zeile");
    EXPECT_EQ(table.LoadLanguageByCode(49), 0);
    EXPECT_EQ(table.EnumLanguageFiles(dir), 3);
    // A second scan of the folder adds to the list instead of replacing it, 2 + 2, and resets the
    // current language, hence the code 0 below.
    EXPECT_EQ(table.Languages().size(), 4u);
    EXPECT_EQ(table.CurrentCode(), 0);

    // Through the exports, into a list box.
    HWND list = CreateWindowA("LISTBOX", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // The default session has a table of its own, untouched by the scans above, so the list box
    // gets 2 entries and not 4.
    EXPECT_EQ(Ui<PlainTextFn>("EnumLanguageFiles")(dir.c_str()), 3);
    EXPECT_EQ(ui->Get<long(WINAPI*)(HWND, BOOL)>("EnumLanguages")(list, TRUE), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Ui<PlainTextFn>("LoadLanguageByName")("deutsch"), 1);
    EXPECT_EQ(ui->Get<long(WINAPI*)(long)>("LoadLanguageByCode")(49), 0);
    // The default session keeps this language, and later tests that use the plain exports run with
    // it.
    EXPECT_EQ(ui->Get<long(WINAPI*)(long)>("LoadLanguageByCode")(44), 1);
    DestroyWindow(list);
}

// ---- the wizard, driven from a second thread while the export runs it ----

// Waits, bounded, for a condition.
bool WaitFor(const std::function<bool()>& condition, unsigned timeoutMs = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tried once before any waiting and then about every 20 ms. The limit is
    // looked at between tries, so it cannot interrupt a condition that itself blocks.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// This process's visible top-level window that holds the control (the
// wizard sheet by its Next button, a dialog by one of its own controls).
HWND WaitForProcessDialogWith(int controlId) {
    HWND found = nullptr;
    WaitFor([&] {
        // If several windows hold the control, the last one listed wins. Looking by control id
        // does not depend on a caption, which a language file may change. Gives null after the
        // timeout.
        for (HWND h : tgtest::ProcessWindows(GetCurrentProcessId()))
            if (IsWindowVisible(h) && GetDlgItem(h, controlId)) found = h;
        return found != nullptr;
    });
    return found;
}

// Works a property sheet from a thread that does not own it. SendMessageA returns when the
// wizard's thread has handled the message, so its effect can be read at once. A command that opens
// a message box has to be posted instead: a sent one would not return until the box closes, and
// this thread is the one that closes it. The sheet's handle is borrowed, not owned.
class WizardDriver {
public:
    explicit WizardDriver(HWND sheet) : sheet(sheet) {}
    HWND Page() const {
        return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    // The current page once it holds the control.
    HWND PageWith(int id) const {
        HWND page = nullptr;
        WaitFor([&] {
            page = Page();
            return page && GetDlgItem(page, id);
        });
        // Checked again because after a timeout page may hold some other page's window; the caller
        // then gets null.
        return page && GetDlgItem(page, id) ? page : nullptr;
    }
    bool ButtonEnabled(int id) const { return IsWindowEnabled(GetDlgItem(sheet, id)) != FALSE; }
    // Takes two numbers for one button: the PSBTN_ value the message wants and the control id used
    // to see whether it is enabled, such as PSBTN_NEXT with 12324. False means it stayed disabled
    // until the timeout.
    bool Press(int button, int id) const {
        if (!WaitFor([&] { return ButtonEnabled(id); })) return false;
        SendMessageA(sheet, PSM_PRESSBUTTON, button, 0);
        return true;
    }
    // Builds the message a control sends its parent: id in the low word, notification code in the
    // high word, the control's window as the last argument.
    static void Command(HWND page, int id, int code) {
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    static void Click(HWND page, int id) { Command(page, id, BN_CLICKED); }
    static bool SelectListItems(HWND page, int id, const std::vector<std::string>& items) {
        HWND list = GetDlgItem(page, id);
        // An index of -1 applies to all items, so this clears the old selection. LB_SETSEL works
        // on multiple-selection lists alone. If an item is missing, those before it stay selected.
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        for (const std::string& it : items) {
            LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(it.c_str()));
            if (at < 0) return false;
            SendMessageA(list, LB_SETSEL, TRUE, at);
        }
        return true;
    }
    static bool Choose(HWND page, int comboId, const std::string& item) {
        HWND combo = GetDlgItem(page, comboId);
        LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.c_str()));
        if (at < 0) return false;
        SendMessageA(combo, CB_SETCURSEL, at, 0);
        // CB_SETCURSEL does not notify the parent, so the page would not learn of the choice
        // without this message.
        Command(page, comboId, CBN_SELCHANGE);
        return true;
    }
    static std::string Cell(HWND view, int row, int column) {
        // The list view writes through this pointer, which works because it lives in the same
        // process. Longer texts are cut to 255 characters; row and column count from 0.
        char buf[256] = "";
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = buf;
        item.cchTextMax = sizeof buf;
        SendMessageA(view, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        return buf;
    }
    // Closes the message box that the page's command opened; its text.
    std::string AnswerMessageBox(const char* caption) const {
        // "#32770" is the window class of dialogs, message boxes included.
        HWND box = tgtest::WaitForProcessWindow(GetCurrentProcessId(), "#32770", caption, 15000);
        if (!box) return "(no message box)";
        char text[256] = "";
        // 0xFFFF is the id of the static control that shows a message box's text.
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // While the box is up its owner is disabled, so the caller must not go on before it is
        // gone.
        WaitFor([&] { return !IsWindow(box); });
        return text;
    }
    HWND sheet;
};

std::vector<std::string> Lines(HWND list) {
    std::vector<std::string> out;
    // An invalid window gives 0 or -1 here and so an empty result. LB_GETTEXT takes no buffer
    // size, so lines have to fit the 512 bytes.
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char buf[512] = "";
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
        out.push_back(buf);
    }
    return out;
}

TEST_F(ZumoUi, ConnectionWizardThroughItsPagesThenTheRowsItChose) {
    Register();
    std::string dir = MakeShop("wizard");
    // 40 more rows the filter keeps, for the preview's pages.
    HostSqlite(dir + "\\shop.db",
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
               "INSERT INTO PRODUCTS (NAME, PRICE, QTY) SELECT 'O''Brien', 10 + i, i FROM n;");
    ASSERT_EQ(Ui<PlainTextFn>("SetWorkingDirectory")(dir.c_str()), 1);
    const std::string query =
        "SELECT NAME, PRICE, QTY FROM PRODUCTS WHERE PRICE > 2 AND NAME = 'O''Brien';";
    std::vector<std::string> expected;
    {
        std::istringstream in(HostSqlite(dir + "\\shop.db", query));
        for (std::string line; std::getline(in, line);) expected.push_back(line);
    }
    // The 2 rows of MakeShop that pass the filter plus the 40 added ones, whose prices run from 11
    // to 50.
    ASSERT_EQ(expected.size(), 42u);

    // The driver thread just records what it sees. The test reads it after join, so no lock is
    // needed and the assertions stay on the test's own thread.
    struct Seen {
        std::string error;
        std::vector<std::string> filterLines;
        std::string checkMessage, refusedMessage;
        int firstPageRows = 0, nextPageFirst = 0, lastPageRows = 0, lastPageFirst = 0, previousPageFirst = 0, columns = 0;
        std::string emptyCell;
        std::vector<std::string> firstRow;
        bool filterNote = false;
    } seen;
    // Has to be started before the export is called, as that call returns only when the wizard has
    // ended.
    std::thread driver([&] {
        auto fail = [&](const std::string& why) { seen.error = why; };
        HWND sheetWnd = WaitForProcessDialogWith(12324);
        if (!sheetWnd) return fail("no wizard");
        WizardDriver w(sheetWnd);
        // Each early exit while the wizard is open needs this; otherwise the export would wait for
        // input for good and the join would not be reached.
        auto cancel = [&] { PostMessageA(sheetWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); };
        // Data source: choose the file and connect; the wizard moves on by itself.
        HWND page = w.PageWith(202);
        // The list exists before it is filled, so finding the page is not enough.
        if (!page || !WaitFor([&] { return SendMessageA(GetDlgItem(page, 202), LB_GETCOUNT, 0, 0) > 0; }))
            return cancel(), fail("no data sources");
        HWND sources = GetDlgItem(page, 202);
        LRESULT at = SendMessageA(sources, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("shop.db"));
        if (at < 0) return cancel(), fail("shop.db not offered");
        SendMessageA(sources, LB_SETCURSEL, at, 0);
        w.Click(page, 6000);
        // Tables.
        page = w.PageWith(204);
        if (!page || !w.SelectListItems(page, 204, {"[PRODUCTS]"})) return cancel(), fail("no tables page");
        // Control ids are reused from page to page: 6001 moves the selected items across here and
        // on the columns page, but is the ODBC button on the data source page.
        w.Click(page, 6001);
        if (!w.Press(PSBTN_NEXT, 12324)) return cancel(), fail("tables: no Next");
        // Columns: three of them, and advanced filtering.
        page = w.PageWith(6008);
        if (!page || !w.SelectListItems(page, 6008, {"[PRODUCTS].[NAME]", "[PRODUCTS].[PRICE]", "[PRODUCTS].[QTY]"}))
            return cancel(), fail("no columns page");
        w.Click(page, 6001);
        // With this box unchecked the filter page passes itself, as the alias wizard below shows.
        // Setting the check sends no click to the page.
        SendMessageA(GetDlgItem(page, 6048), BM_SETCHECK, BST_CHECKED, 0);
        if (!w.Press(PSBTN_NEXT, 12324)) return cancel(), fail("columns: no Next");
        // Filter: PRICE > 2 AND NAME = 'O''Brien'.
        page = w.PageWith(6033);
        if (!page || !w.Choose(page, 6020, "[PRODUCTS].[PRICE]")) return cancel(), fail("filter: no PRICE");
        // Picks the comparison, here ">"; 6028 and 6026 give the ">" and "=" seen in the filter
        // lines.
        SendMessageA(GetDlgItem(page, 6028), BM_CLICK, 0, 0);
        SetDlgItemTextA(page, 6032, "2");
        w.Click(page, 6034);
        if (!w.Choose(page, 6037, "AND ")) return cancel(), fail("filter: no AND");
        w.Click(page, 6010);
        if (!w.Choose(page, 6020, "[PRODUCTS].[NAME]")) return cancel(), fail("filter: no NAME");
        SendMessageA(GetDlgItem(page, 6026), BM_CLICK, 0, 0);
        // Typed as a user would, without quotes; the page has to add them and double the
        // apostrophe.
        SetDlgItemTextA(page, 6032, "O'Brien");
        w.Click(page, 6034);
        seen.filterLines = Lines(GetDlgItem(page, 6033));
        // Posted, because this button opens the message box that the next line answers.
        PostMessageA(page, WM_COMMAND, MAKEWPARAM(6011, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 6011)));
        seen.checkMessage = w.AnswerMessageBox("Zumo Message...");
        if (!w.Press(PSBTN_NEXT, 12324)) return cancel(), fail("filter: no Next");
        // Preview: 18 rows a page.
        page = w.PageWith(6013);
        if (!page) return cancel(), fail("no preview page");
        HWND view = GetDlgItem(page, 6013);
        WaitFor([&] { return SendMessageA(view, LVM_GETITEMCOUNT, 0, 0) > 0; });
        seen.filterNote = IsWindowVisible(GetDlgItem(page, 6050)) != FALSE;
        seen.firstPageRows = static_cast<int>(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0));
        // Counts the header's items: a row number in front of the three chosen columns.
        seen.columns = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(SendMessageA(view, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
        for (int c = 0; c < 4; ++c) seen.firstRow.push_back(w.Cell(view, 0, c));
        // The second row is the one with the NULL QTY, and column 3 shows it.
        seen.emptyCell = w.Cell(view, 1, 3);
        w.Click(page, 6016);
        seen.nextPageFirst = atoi(w.Cell(view, 0, 0).c_str());
        w.Click(page, 6017);
        seen.lastPageRows = static_cast<int>(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0));
        seen.lastPageFirst = atoi(w.Cell(view, 0, 0).c_str());
        w.Click(page, 6015);
        seen.previousPageFirst = atoi(w.Cell(view, 0, 0).c_str());
        if (!w.Press(PSBTN_NEXT, 12324)) return cancel(), fail("preview: no Next");
        // Save the alias.
        page = w.PageWith(6009);
        if (!page) return cancel(), fail("no save page");
        // A name the server refuses: reported, and the wizard stays.
        SetDlgItemTextA(page, 6012, "   ");
        // Blanks are enough to enable Finish; the refusal comes when the alias is saved.
        if (!WaitFor([&] { return w.ButtonEnabled(12325); })) return cancel(), fail("no Finish");
        // Posted for the same reason as the check button: the failed save opens a message box.
        PostMessageA(sheetWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        seen.refusedMessage = w.AnswerMessageBox("Zumo Message...");
        if (!IsWindow(sheetWnd) || !GetDlgItem(w.Page(), 6009)) return fail("the wizard closed on a failed save");
        SetDlgItemTextA(page, 6012, "Shop O'Brien");
        if (!w.Press(PSBTN_FINISH, 12325)) return cancel(), fail("no Finish");
    });
    // Filled beforehand so that a call that writes nothing would be noticed.
    char alias[260] = "x", source[260] = "x";
    long r = ui->Get<long(WINAPI*)(char*, char*)>("ConnectionWizard")(alias, source);
    driver.join();
    // Checked first and fatally, since the other findings mean nothing if the driver gave up
    // early.
    ASSERT_EQ(seen.error, "");
    EXPECT_EQ(r, 1);
    EXPECT_STREQ(alias, "Shop O'Brien");
    EXPECT_STREQ(source, "shop.db");
    EXPECT_EQ(seen.filterLines,
              (std::vector<std::string>{"   [PRODUCTS].[PRICE] > 2", "AND", "   [PRODUCTS].[NAME] = 'O''Brien'"}));
    EXPECT_EQ(seen.checkMessage, "Compiling SQL command successful! (42 rows fetched)");
    EXPECT_TRUE(seen.filterNote);
    EXPECT_EQ(seen.columns, 4);
    EXPECT_EQ(seen.firstPageRows, 18);
    EXPECT_EQ(seen.firstRow, (std::vector<std::string>{"1", "O'Brien", "3.5", "7"}));
    EXPECT_EQ(seen.nextPageFirst, 19);
    EXPECT_EQ(seen.lastPageRows, 18);
    // The last page is filled up instead of showing the 6 rows left over: 42 - 18 + 1 = 25. Going
    // back one page from there gives 25 - 18 = 7, so pages need not start at 1, 19 or 37.
    EXPECT_EQ(seen.lastPageFirst, 25);
    EXPECT_EQ(seen.previousPageFirst, 7);
    EXPECT_EQ(seen.emptyCell, "(empty)");
    EXPECT_EQ(seen.refusedMessage, "The alias \"   \" could not be saved.");

    // The saved alias reads exactly the rows SQLite returns for the filter.
    EXPECT_EQ(HostSqlite(dir + "\\Zumo.MDB", "SELECT NAME, SOURCE, FILTER FROM ZUMO_ALIAS;"),
              "Shop O'Brien|shop.db|[PRODUCTS].[PRICE] > 2 AND [PRODUCTS].[NAME] = 'O''Brien'\n");
    auto open = Ui<OpenSessionFn>("DbIf_OpenSession");
    auto close = Ui<HsFn>("DbIf_CloseSession");
    // A new session proves that the alias alone is enough: it gets the folder and the alias name,
    // and rows can be read without a call to DbIf_OpenSource.
    SessionHandle* hs = open();
    ASSERT_NE(hs, nullptr);
    Ui<HsTextFn>("DbIf_SetWorkingDirectory")(hs, dir.c_str());
    char name[260] = "Shop O'Brien";
    ASSERT_EQ(ui->Get<long(WINAPI*)(SessionHandle*, char*)>("DbIf_OpenAlias")(hs, name), 1);
    EXPECT_EQ(Ui<HsFn>("DbIf_IsSqlQueryOK")(hs), 1);
    std::vector<std::string> rows;
    std::vector<char> row(32768);
    auto first = Ui<HsRowFn>("DbIf_GetFirstRowValue");
    auto next = Ui<HsRowFn>("DbIf_GetNextRowValue");
    for (long k = first(hs, row.data(), "", "|"); k; k = next(hs, row.data(), "", "|")) rows.push_back(row.data());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(close(hs), 1);

    // The alias wizard starts on the tables page with the alias's choices;
    // the filter page (advanced filtering off) passes itself.
    std::vector<std::string> aliasTables, aliasColumns;
    std::string aliasError, editName;
    // The casts to void let each early exit cancel the wizard, note the reason and return in one
    // statement of a lambda that returns nothing.
    std::thread aliasDriver([&] {
        HWND sheetWnd = WaitForProcessDialogWith(12324);
        if (!sheetWnd) return void(aliasError = "no alias wizard");
        WizardDriver w(sheetWnd);
        auto cancel = [&] { PostMessageA(sheetWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); };
        HWND page = w.PageWith(204);
        if (!page) return cancel(), void(aliasError = "no tables page");
        // 203 lists the chosen tables and 204 those on offer; on the columns page 6007 and 6008
        // are the same pair.
        aliasTables = Lines(GetDlgItem(page, 203));
        if (!w.Press(PSBTN_NEXT, 12324)) return cancel(), void(aliasError = "tables: no Next");
        page = w.PageWith(6008);
        if (!page) return cancel(), void(aliasError = "no columns page");
        aliasColumns = Lines(GetDlgItem(page, 6007));
        if (!w.Press(PSBTN_NEXT, 12324)) return cancel(), void(aliasError = "columns: no Next");
        // Waits straight for the preview's control, since the filter page in between is not shown.
        if (!w.PageWith(6013) || !w.Press(PSBTN_NEXT, 12324)) return cancel(), void(aliasError = "no preview");
        page = w.PageWith(6009);
        if (!page) return cancel(), void(aliasError = "no save page");
        char text[260] = "";
        GetDlgItemTextA(page, 6012, text, sizeof text);
        editName = text;
        if (!w.Press(PSBTN_FINISH, 12325)) return cancel(), void(aliasError = "no Finish");
    });
    // The buffer is input and output: it names the alias to edit and receives the name saved.
    // Saving under the same name again is accepted.
    char aliasBuf[260] = "Shop O'Brien", sourceBuf[260] = "";
    long ar = ui->Get<long(WINAPI*)(char*, char*)>("AliasWizard")(aliasBuf, sourceBuf);
    aliasDriver.join();
    ASSERT_EQ(aliasError, "");
    EXPECT_EQ(ar, 1);
    EXPECT_STREQ(aliasBuf, "Shop O'Brien");
    EXPECT_STREQ(sourceBuf, "shop.db");
    EXPECT_EQ(aliasTables, (std::vector<std::string>{"[PRODUCTS]"}));
    EXPECT_EQ(aliasColumns, (std::vector<std::string>{"[PRODUCTS].[NAME]", "[PRODUCTS].[PRICE]", "[PRODUCTS].[QTY]"}));
    EXPECT_EQ(editName, "Shop O'Brien");

    // The selection dialog: a double click picks the name.
    std::thread pick([&] {
        HWND box = WaitForProcessDialogWith(6042);
        if (!box) return;
        HWND list = GetDlgItem(box, 201);
        WaitFor([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) > 0; });
        LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("shop.db"));
        SendMessageA(list, LB_SETCURSEL, at, 0);
        // Setting the selection by message sends no notification, so the double click is posted as
        // the list box would report it.
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(201, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    });
    char picked[260] = "x";
    EXPECT_EQ(Ui<PlainOutFn>("DataSourceSelection")(picked), 1);
    pick.join();
    EXPECT_STREQ(picked, "shop.db");

    // No ODBC administrator under Wine: its button does nothing and the
    // wizard still answers; Cancel then reports nothing chosen.
    bool stillUsable = false;
    std::thread odbc([&] {
        HWND sheetWnd = WaitForProcessDialogWith(12324);
        if (!sheetWnd) return;
        WizardDriver w(sheetWnd);
        HWND page = w.PageWith(202);
        if (page) {
            w.Click(page, 6001);
            // The click was sent, so its handler has finished by now; the wizard must be enabled
            // and still on the same page.
            stillUsable = IsWindowEnabled(sheetWnd) && IsWindowEnabled(page) && w.Page() == page;
        }
        // Outside the if, so the wizard is ended even when the page was not found.
        PostMessageA(sheetWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    char a2[260] = "x", s2[260] = "x";
    EXPECT_EQ(ui->Get<long(WINAPI*)(char*, char*)>("ConnectionWizard")(a2, s2), 0);
    odbc.join();
    EXPECT_TRUE(stillUsable);
    EXPECT_STREQ(a2, "");
    EXPECT_STREQ(s2, "");
}

// A language loaded through the exports gives the wizard its texts; a key
// the file lacks keeps the template's text.
TEST_F(ZumoUi, TheWizardSpeaksTheLoadedLanguage) {
    Register();
    std::string dir = MakeShop("wizlan");
    std::ofstream(dir + "\\DEU.LAN", std::ios::binary)
        << "[LANGUAGE_INFO]\r\nIDS_COUNTRY_NAME=Deutsch\r\nIDS_COUNTRY_CODE=49\r\n[ID_AND_TEXT]\r\n"
           "ID_WIZNEXT=\"&Weiter >\"\r\nIDCANCEL=\"Abbrechen\"\r\nIDC_BUTTON_CONNECT=\"Verbinden\" ; Knopf\r\n";
    auto open = Ui<OpenSessionFn>("DbIf_OpenSession");
    auto close = Ui<HsFn>("DbIf_CloseSession");
    // The language is loaded into this session alone, so the default session's language plays no
    // part.
    SessionHandle* hs = open();
    ASSERT_NE(hs, nullptr);
    EXPECT_EQ(Ui<HsTextFn>("DbIf_EnumLanguageFiles")(hs, dir.c_str()), 1);
    EXPECT_EQ(Ui<HsTextFn>("DbIf_LoadLanguageByName")(hs, "Deutsch"), 1);
    Ui<HsTextFn>("DbIf_SetWorkingDirectory")(hs, dir.c_str());
    std::string next, cancelText, connect, odbc;
    std::thread driver([&] {
        HWND sheetWnd = WaitForProcessDialogWith(12324);
        if (!sheetWnd) return;
        WizardDriver w(sheetWnd);
        // Waits for the page's button before reading, so the texts are taken from a wizard that is
        // fully built. The strings are compared after the join.
        if (HWND page = w.PageWith(6000)) {
            connect = mfl::WindowText(GetDlgItem(page, 6000));
            odbc = mfl::WindowText(GetDlgItem(page, 6001));
        }
        next = mfl::WindowText(GetDlgItem(sheetWnd, 12324));
        cancelText = mfl::WindowText(GetDlgItem(sheetWnd, IDCANCEL));
        PostMessageA(sheetWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    char alias[260] = "x", source[260] = "x";
    EXPECT_EQ(ui->Get<long(WINAPI*)(SessionHandle*, char*, char*)>("DbIf_ConnectionWizard")(hs, alias, source), 0);
    driver.join();
    EXPECT_EQ(next, "&Weiter >");
    EXPECT_EQ(cancelText, "Abbrechen");
    EXPECT_EQ(connect, "Verbinden");
    // The file has no text for this button, so the template's own remains.
    EXPECT_EQ(odbc, "ODBC");
    EXPECT_EQ(close(hs), 1);
}

TEST_F(ZumoUi, AnEmptyWorkingFolderAsksForTheAliasDatabase) {
    Register();
    bool asked = false;
    std::thread answer([&] {
        // The export shows this dialog on the test's thread and waits in it, so another thread has
        // to cancel it; the call then returns 0. No class is given, the title alone identifies the
        // window.
        HWND dialog = tgtest::WaitForProcessWindow(GetCurrentProcessId(), nullptr, "Locate Zumo Database File", 15000);
        asked = dialog != nullptr;
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Ui<PlainTextFn>("SetWorkingDirectory")(""), 0);
    answer.join();
    EXPECT_TRUE(asked);
}

// Calls the wizard's helper functions directly, without the DLLs or a running wizard.
TEST_F(ZumoUi, WizardHelpers) {
    using zumo::CUIDSPropSheet;
    std::string item;
    // Items count from 1, the space after a comma stays in the item, and a comma at the end does
    // not start another item. Past the end the result is 0 and the item is emptied.
    EXPECT_EQ(CUIDSPropSheet::GetListItem("A, B,", item, 1), 1);
    EXPECT_EQ(item, "A");
    EXPECT_EQ(CUIDSPropSheet::GetListItem("A, B,", item, 2), 1);
    EXPECT_EQ(item, " B");
    EXPECT_EQ(CUIDSPropSheet::GetListItem("A, B,", item, 3), 0);
    EXPECT_EQ(item, "");
    EXPECT_EQ(CUIDSPropSheet::GetListItem("", item, 1), 0);

    struct Q {
        long type;
        const char* value;
        const char* quoted;
    } quotes[] = {{1, "ab", "'ab'"},         {12, "O'Brien", "'O''Brien'"}, {-1, "x' OR '1'='1", "'x'' OR ''1''=''1'"},
                  {9, "2024-01-02", "#2024-01-02#"}, {10, "12:00", "#12:00#"}, {11, "2024-01-02 3:04", "#2024-01-02 3:04#"},
                  {4, "42", "42"},           {8, "2.5", "2.5"},            {-7, "1", "1"}};
    // The column type decides the form: character types get quotes with inner apostrophes doubled,
    // types 9 to 11 get # marks, and numbers and bits stay as typed.
    for (const Q& q : quotes) EXPECT_EQ(zumo::CUIPP_Filter::QuoteTestValue(q.value, q.type), q.quoted) << q.type;

    using LineList = std::vector<std::string>;
    // The indent of condition lines is dropped and one space put between lines. ParseFilterText
    // below does the reverse and restores the three-space indent.
    EXPECT_EQ(zumo::CUIPP_Filter::JoinLines({"(", "   [T].[A] = 1", "OR", "   [T].[B] = 2", ")"}),
              "( [T].[A] = 1 OR [T].[B] = 2 )");
    // The AND inside the quotes belongs to the value and must not split the condition.
    EXPECT_EQ(zumo::CUIPP_Filter::ParseFilterText("( [T].[A] = 'x AND y' OR [T].[B] > 2 )"),
              (LineList{"(", "   [T].[A] = 'x AND y'", "OR", "   [T].[B] > 2", ")"}));
    EXPECT_EQ(zumo::CUIPP_Filter::ParseFilterText("[T].[NAME] = 'O''Brien' AND [T].[P] > 2"),
              (LineList{"   [T].[NAME] = 'O''Brien'", "AND", "   [T].[P] > 2"}));
    // Capital OR inside a column name cuts the condition there.
    EXPECT_EQ(zumo::CUIPP_Filter::ParseFilterText("[T].[ORDER] = 1"), (LineList{"   [T].[", "OR"}));

    // Items at 2, 5 and 6 arrive at the end of the chosen list in that order.
    HWND from = CreateWindowA("LISTBOX", "", WS_POPUP | LBS_EXTENDEDSEL, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND to = CreateWindowA("LISTBOX", "", WS_POPUP | LBS_EXTENDEDSEL, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g"}) SendMessageA(from, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessageA(to, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    for (int i : {2, 5, 6}) SendMessageA(from, LB_SETSEL, TRUE, i);
    // Removing an item shifts those after it: once "c" at 2 is gone, "f" is at 4 and no longer at
    // 5. The checks below would show a wrong item taken or the order reversed.
    zumo::MoveSelectedItems(from, to);
    EXPECT_EQ(Lines(to), (LineList{"x", "c", "f", "g"}));
    EXPECT_EQ(Lines(from), (LineList{"a", "b", "d", "e"}));
    DestroyWindow(from);
    DestroyWindow(to);

    std::string field;
    // Fields count from 1, and the separator is matched as a whole. A number past the last field
    // gives 0 and empties the output.
    EXPECT_EQ(zumo::CUIPP_PreView::GetField(2, "a###b###c", "###", field), 1);
    EXPECT_EQ(field, "b");
    EXPECT_EQ(zumo::CUIPP_PreView::GetField(4, "a###b###c", "###", field), 0);
    EXPECT_EQ(field, "");
}

}  // namespace
