// Zumo_UI.dll's output buffers and its hold on the data-source server, in a
// process of their own: no other session has touched ZumoSrv.dll, so its
// object count starts at zero. Texts longer than a buffer's bound come
// from a real SQLite file through the real server; the bytes past the
// bound are guard bytes that must stay as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "oracle.h"
#include "zumo_export_types.h"

namespace {

using namespace zumotest;

constexpr std::size_t kNameBound = 260;     // names: source, alias, type
constexpr std::size_t kTextBound = 32768;   // every other text
constexpr std::size_t kGuard = 8192;  // wide enough to catch a bound off by a long text
constexpr char kGuardByte = '\x5A';
constexpr std::size_t kLongValue = 40000;   // characters of the long row value

HMODULE g_server = nullptr, g_ui = nullptr;

template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// "ab" repeated to n characters.
std::string Pattern(std::size_t n) {
    std::string s;
    while (s.size() < n) s += "ab";
    return s.substr(0, n);
}

// A buffer of bound bytes followed by guard bytes, filled with the guard
// byte throughout.
struct GuardedBuffer {
    explicit GuardedBuffer(std::size_t bound) : bound(bound), bytes(bound + kGuard, kGuardByte) {}
    char* data() { return bytes.data(); }
    bool GuardIntact() const {
        for (std::size_t i = bound; i < bytes.size(); ++i)
            if (bytes[i] != kGuardByte) return false;
        return true;
    }
    // The text up to its terminator within the bound; "(unterminated)"
    // when the bound holds none.
    std::string Text() const {
        const void* end = std::memchr(bytes.data(), 0, bound);
        if (!end) return "(unterminated)";
        return std::string(bytes.data(), static_cast<const char*>(end));
    }
    std::size_t bound;
    std::vector<char> bytes;
};

class ZumoUiBounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_server = LoadLibraryA("ZumoSrv.dll");
        g_ui = LoadLibraryA("Zumo_UI.dll");
    }
    static void TearDownTestSuite() {
        if (g_ui) FreeLibrary(g_ui);
        if (g_server) FreeLibrary(g_server);
    }
    void SetUp() override {
        ASSERT_NE(g_server, nullptr);
        ASSERT_NE(g_ui, nullptr);
        // Registered from the module this process holds, so that the
        // sessions' objects are that module's.
        auto reg = Export<ComFn>(g_server, "DllRegisterServer");
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
        canUnload = Export<ComFn>(g_server, "DllCanUnloadNow");
        ASSERT_NE(canUnload, nullptr);
    }
    template <typename F>
    F Ui(const char* name) {
        F f = Export<F>(g_ui, name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // A folder with shop.db: a table of two rows, each holding the same
    // text of kLongValue characters.
    static std::string MakeLongRow(const std::string& name) {
        const std::string dir = tgtest::TempDir(name);
        const std::string db = dir + "\\shop.db";
        DeleteFileA(db.c_str());
        const auto r = tgtest::RunUnix("sqlite3 -batch " + tgtest::ShellQuote(tgtest::UnixPath(db)) + " " +
                                       tgtest::ShellQuote("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, BODY TEXT);"
                                                          "INSERT INTO NOTES (BODY) VALUES (replace(hex(zeroblob(" +
                                                          std::to_string(kLongValue / 2) + ")), '00', 'ab'));"
                                                          "INSERT INTO NOTES (BODY) SELECT BODY FROM NOTES;"));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return dir;
    }
    // A session on shop.db of dir with the long row selected.
    SessionHandle* OpenOnLongRow(const std::string& dir) {
        SessionHandle* hs = Ui<OpenSessionFn>("DbIf_OpenSession")();
        if (!hs) return nullptr;
        EXPECT_EQ(Ui<HsTextFn>("DbIf_SetWorkingDirectory")(hs, dir.c_str()), 1);
        EXPECT_EQ(Ui<HsTextFn>("DbIf_SetSourceName")(hs, "shop.db"), S_OK);
        EXPECT_EQ(Ui<HsFn>("DbIf_OpenSource")(hs), 1);
        EXPECT_EQ(Ui<HsTextFn>("DbIf_SetSelectList")(hs, "[NOTES].[BODY]"), S_OK);
        return hs;
    }
    ComFn canUnload = nullptr;
};

// Every text export of a session given a text longer than its bound: the
// text is cut to bound - 1 characters and its terminator, nothing beyond.
TEST_F(ZumoUiBounds, LongerTextsAreCutToTheirBoundAndNothingIsWrittenPastIt) {
    const std::string dir = MakeLongRow("bounds_texts");
    SessionHandle* hs = OpenOnLongRow(dir);
    ASSERT_NE(hs, nullptr);
    const std::string longName = "source_" + Pattern(1000) + ".db";
    const std::string longFilter = "[NOTES].[BODY] <> '" + Pattern(kLongValue) + "'";
    const std::string value = Pattern(kLongValue);

    struct Case {
        const char* name;
        std::size_t bound;
        std::string full;  // the whole text the call has to give, or its beginning
        std::function<long(char*)> call;
    };
    auto getSource = Ui<HsOutFn>("DbIf_GetSourceName");
    auto getFilter = Ui<HsOutFn>("DbIf_GetFilter");
    auto getSql = Ui<HsOutFn>("DbIf_GetSqlQuery");
    auto getList = Ui<HsOutFn>("DbIf_GetSelectList");
    auto first = Ui<HsRowFn>("DbIf_GetFirstRowValue");
    auto next = Ui<HsRowFn>("DbIf_GetNextRowValue");
    auto fields = Ui<HsQueryFn>("DbIf_ExecuteQueryReturnFields");
    auto setFilter = Ui<HsTextFn>("DbIf_SetFilter");
    auto clearFilter = Ui<HsFn>("DbIf_ClearFilter");
    auto setSource = Ui<HsTextFn>("DbIf_SetSourceName");
    auto setList = Ui<HsTextFn>("DbIf_SetSelectList");
    std::string longList = "[NOTES].[BODY]";
    while (longList.size() <= kTextBound) longList += ", [NOTES].[ID]";

    std::vector<Case> cases;
    cases.push_back({"first row value", kTextBound, value, [&](char* out) { return first(hs, out, "", "|"); }});
    cases.push_back({"next row value", kTextBound, value, [&](char* out) {
                         GuardedBuffer skip(kTextBound);
                         if (!first(hs, skip.data(), "", "|")) return 0L;
                         return next(hs, out, "", "|");
                     }});
    cases.push_back({"query fields", kTextBound, value,
                     [&](char* out) { return fields(hs, "SELECT BODY FROM NOTES", 1, out); }});
    cases.push_back({"filter", kTextBound, longFilter, [&](char* out) {
                         EXPECT_EQ(setFilter(hs, longFilter.c_str()), 1);
                         const long r = getFilter(hs, out);
                         clearFilter(hs);
                         return r;
                     }});
    cases.push_back({"sql query", kTextBound, "SELECT", [&](char* out) {
                         EXPECT_EQ(setFilter(hs, longFilter.c_str()), 1);
                         const long r = getSql(hs, out);
                         clearFilter(hs);
                         return r;
                     }});
    cases.push_back({"select list", kTextBound, longList, [&](char* out) {
                         setList(hs, longList.c_str());
                         const long r = getList(hs, out);
                         setList(hs, "[NOTES].[BODY]");
                         return r;
                     }});
    cases.push_back({"source name", kNameBound, longName, [&](char* out) {
                         EXPECT_EQ(setSource(hs, longName.c_str()), S_OK);
                         const long r = getSource(hs, out);
                         setSource(hs, "shop.db");
                         return r;
                     }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBuffer out(c.bound);
        EXPECT_NE(c.call(out.data()), 0);
        EXPECT_TRUE(out.GuardIntact()) << "written past the bound";
        const std::string got = out.Text();
        EXPECT_EQ(got.size(), c.bound - 1) << "not filled to the bound";
        // The cut text is the beginning of the whole one.
        const std::string want = c.full.substr(0, c.bound - 1);
        EXPECT_TRUE(got.compare(0, want.size(), want) == 0) << "not the text's beginning";
    }
    EXPECT_EQ(Ui<HsFn>("DbIf_CloseSession")(hs), 1);
}

// A text that fits is given whole, with the guard still untouched: the
// bound is no smaller than it should be.
TEST_F(ZumoUiBounds, ATextOfBoundLessOneCharactersIsGivenWhole) {
    SessionHandle* hs = Ui<OpenSessionFn>("DbIf_OpenSession")();
    ASSERT_NE(hs, nullptr);
    struct Case {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{kNameBound - 1, kNameBound - 1}, {kNameBound, kNameBound - 1}, {kNameBound - 2, kNameBound - 2}};
    for (const Case& c : cases) {
        const std::string name = Pattern(c.length);
        EXPECT_EQ(Ui<HsTextFn>("DbIf_SetSourceName")(hs, name.c_str()), S_OK);
        GuardedBuffer out(kNameBound);
        EXPECT_EQ(Ui<HsOutFn>("DbIf_GetSourceName")(hs, out.data()), 1);
        EXPECT_TRUE(out.GuardIntact()) << c.length;
        EXPECT_TRUE(out.Text() == name.substr(0, c.kept)) << c.length << " characters";
    }
    EXPECT_EQ(Ui<HsFn>("DbIf_CloseSession")(hs), 1);
}

// A session's server objects live while it is open and are released when
// it closes: the server can be unloaded again, as before it opened.
TEST_F(ZumoUiBounds, ClosingASessionReleasesTheServerObjectsItHeld) {
    const std::string dir = MakeLongRow("bounds_release");
    struct Case {
        const char* name;
        bool openSource;  // connected to the database, rows read
    } cases[] = {{"only connected", false}, {"rows read", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sessions of earlier cases and tests are closed; the default
        // session of the plain twins is not used here.
        EXPECT_EQ(canUnload(), S_OK) << "objects held before the session";
        SessionHandle* hs = nullptr;
        if (c.openSource) {
            hs = OpenOnLongRow(dir);
            ASSERT_NE(hs, nullptr);
            GuardedBuffer row(kTextBound);
            EXPECT_EQ(Ui<HsRowFn>("DbIf_GetFirstRowValue")(hs, row.data(), "", "|"), 1);
        } else {
            hs = Ui<OpenSessionFn>("DbIf_OpenSession")();
            ASSERT_NE(hs, nullptr);
            EXPECT_EQ(Ui<HsTextFn>("DbIf_SetSourceName")(hs, "shop.db"), S_OK);
        }
        EXPECT_EQ(canUnload(), S_FALSE) << "an open session holds the server's objects";
        ASSERT_EQ(Ui<HsFn>("DbIf_CloseSession")(hs), 1);
        EXPECT_EQ(canUnload(), S_OK) << "objects left behind by the closed session";
    }
    // Two sessions: closing one keeps the other's objects.
    SessionHandle* a = Ui<OpenSessionFn>("DbIf_OpenSession")();
    SessionHandle* b = Ui<OpenSessionFn>("DbIf_OpenSession")();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Ui<HsTextFn>("DbIf_SetSourceName")(a, "a.db"), S_OK);
    EXPECT_EQ(Ui<HsTextFn>("DbIf_SetSourceName")(b, "b.db"), S_OK);
    EXPECT_EQ(Ui<HsFn>("DbIf_CloseSession")(a), 1);
    EXPECT_EQ(canUnload(), S_FALSE);
    GuardedBuffer name(kNameBound);
    EXPECT_EQ(Ui<HsOutFn>("DbIf_GetSourceName")(b, name.data()), 1);
    EXPECT_EQ(name.Text(), "b.db");
    EXPECT_EQ(Ui<HsFn>("DbIf_CloseSession")(b), 1);
    EXPECT_EQ(canUnload(), S_OK);
}

// Last: the default session of the plain twins holds its objects until
// the library is unloaded, so that no test after it can see the server
// free of objects.
TEST_F(ZumoUiBounds, ThePlainTwinsKeepTheSameBound) {
    const std::string name = Pattern(2 * kNameBound);
    EXPECT_EQ(Ui<PlainTextFn>("SetSourceName")(name.c_str()), S_OK);
    GuardedBuffer out(kNameBound);
    EXPECT_EQ(Ui<PlainOutFn>("GetSourceName")(out.data()), 1);
    EXPECT_TRUE(out.GuardIntact());
    EXPECT_TRUE(out.Text() == name.substr(0, kNameBound - 1)) << "not cut to the bound";
}

}  // namespace
