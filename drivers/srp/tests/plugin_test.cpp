// The Pelo plug-in as a host sees it: loaded by file name, driven through
// PrnIOfunction, writing through the output channel to a file port; its
// DRIVERINFO dialog; and Tagdesk's own binding and service callback with
// the barcode library behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "oracle.h"
#include "plugin_library.h"
#include "strikod.h"
#include "tg_driver_contract.h"
#include "tg_print_driver.h"
#include "tg_print_no_host.h"

namespace {

const char kWorkedStream[] =
    "CB\r\nSB0\r\nSS1\r\nSD9\r\nSW832\r\nSL400,30,C\r\nSM0,0\r\nSOT\r\nCS0,0\r\n\r\n\r\n"
    "\r\nTD*\r\n\r\nTS'Tagmro'\r\n"
    "T50,40,2,1,1,0,0,N,N,'HELLO'\r\n"
    "B1150,100,0,2,6,80,0,1,0,'*12345*'\r\n"
    "SV00,4,N\r\nT50,200,0,1,1,0,0,N,N,V00\r\n"
    "TE\r\n\r\nTR'Tagmro'\r\n\r\n?\r\nWXYZ\r\nP2\r\n\r\n";

struct Plugin : tgtest::PluginLibrary {
    Plugin() : PluginLibrary("LPELO.D32") {}
};

using tgtest::ReadAll;

// One PrnIOfunction call on an instance.
struct Calls {
    PrnIOfunctionFn prnio;
    PrnIORecord r{};
    std::intptr_t operator()(int command, std::initializer_list<tg::PtrWord> args) {
        r.command = static_cast<tg::PtrWord>(command);
        int i = 0;
        for (tg::PtrWord& a : r.args) a = 0;
        for (tg::PtrWord a : args) r.args[i++] = a;
        return prnio(&r);
    }
    std::intptr_t Q(int code, tg::PtrWord value = 0) { return (*this)(PIO_GET_PRINTER_NAME, {value, static_cast<tg::PtrWord>(code)}); }
    std::intptr_t QText(int code, const char* text) { return Q(code, reinterpret_cast<tg::PtrWord>(text)); }
};

template <class T> tg::PtrWord W(T* p) { return reinterpret_cast<tg::PtrWord>(p); }

// The dialog seen from inside its own modal loop.
struct InfoSeen {
    std::string title;
    std::string okText;
    std::string firstCodePage;
    std::string lastCharset;
    int codePages = -1;
    int charsets = -1;
};
InfoSeen g_seen;

BOOL CALLBACK FindDialog(HWND w, LPARAM found) {
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) != "#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

void CALLBACK ReadAndCloseInfo(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    KillTimer(nullptr, timer);
    char text[256] = {};
    GetWindowTextA(dialog, text, sizeof text);
    g_seen.title = text;
    GetDlgItemTextA(dialog, IDOK, text, sizeof text);
    g_seen.okText = text;
    HWND pages = GetDlgItem(dialog, 1529), sets = GetDlgItem(dialog, 1528);
    g_seen.codePages = static_cast<int>(SendMessageA(pages, LB_GETCOUNT, 0, 0));
    g_seen.charsets = static_cast<int>(SendMessageA(sets, LB_GETCOUNT, 0, 0));
    SendMessageA(pages, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    g_seen.firstCodePage = text;
    SendMessageA(sets, LB_GETTEXT, g_seen.charsets - 1, reinterpret_cast<LPARAM>(text));
    g_seen.lastCharset = text;
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace

TEST(PeloPlugin, ExportsOnlyItsThreeEntries) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    EXPECT_EQ(p.Ord(40), GetProcAddress(p.module, "GetPrinterName"));
    EXPECT_EQ(p.Ord(41), GetProcAddress(p.module, "PrnIOfunction"));
    EXPECT_EQ(p.Ord(42), GetProcAddress(p.module, "fnDriverInfo"));
    EXPECT_NE(p.Ord(40), nullptr);
    EXPECT_NE(p.Ord(41), nullptr);
    EXPECT_NE(p.Ord(42), nullptr);
    for (int ord : kDriverOrdinals) {
        if (ord < 40) {
            EXPECT_EQ(p.Ord(ord), nullptr) << ord;
        }
    }
    EXPECT_EQ(p.Ord(ORD_CIRCLE), nullptr);
    for (const char* name : kDriverOrdinalNames) {
        if (std::string(name) != "GetPrinterName") {
            EXPECT_EQ(GetProcAddress(p.module, name), nullptr) << name;
        }
    }
}

TEST(PeloPlugin, WorkedJobThroughPrnIOfunctionToAFilePort) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    Calls c{p.PrnIO()};
    ASSERT_NE(c.prnio, nullptr);
    ASSERT_EQ(c(PIO_CREATE, {}), 1);
    // The instance is a locked global block whose first word is its handle.
    void* instance = reinterpret_cast<void*>(c.r.instance);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(*static_cast<HGLOBAL*>(instance), GlobalHandle(instance));

    std::string out = tgtest::TempDir("pelo_plugin") + "\\job.prn";
    {
        std::ofstream old(out, std::ios::binary);
        old << "left from before";
    }
    EXPECT_EQ(c.Q(DQ_INIT, W(GetModuleHandleA(nullptr))), 1);
    c.QText(DQ_SET_OPTIONS, "SRP770 FLASH");
    std::int32_t full = 1;
    EXPECT_EQ(c.Q(DQ_FULL_SETUP_FLAG, W(&full)), 1);
    c.QText(DQ_SET_EXTRA_FILE, "");
    ASSERT_EQ(c(PIO_START_PRINT_LABEL, {W(out.c_str()), W("label"), 2, 400, 832, 0, 2, 10, 0}), 1);
    RECT hello{50, 40, 130, 65}, bar{150, 100, 400, 180}, variable{50, 200, 86, 216};
    c.QText(DQ_FIELD_MASK, "");
    EXPECT_EQ(c(PIO_TEXT, {W(&hello), W("HELLO"), 0, 0, 301, 351, 102, 0, 400, 0}), 1);
    EXPECT_EQ(c(PIO_BARCODE, {W(&bar), 101, 0, 2, 100, 1, 0, W("12345"), 0}), 1);
    c.Q(DQ_FIELD_VARIABLE);
    c.QText(DQ_FIELD_MASK, "____");
    EXPECT_EQ(c(PIO_TEXT, {W(&variable), W("WXYZ"), 0, 0, 301, 351, 100, 0, 400, 0}), 1);
    EXPECT_EQ(c(PIO_END_PRINT_LABEL, {0}), 1);
    EXPECT_EQ(ReadAll(out), kWorkedStream);

    // A port that cannot be opened is named to the operator; Cancel fails the start.
    std::string bad = tgtest::TempDir("pelo_plugin_bad") + "\\no\\such\\folder\\x.prn";
    {
        tgtest::CriticalErrorOperator cancel(IDCANCEL);
        EXPECT_EQ(c(PIO_START_PRINT_LABEL, {W(bad.c_str()), W("label"), 1, 400, 832, 0, 0, 0, 0}), 0);
        EXPECT_EQ(lstrcmpiA(cancel.Device().c_str(), bad.c_str()), 0) << cancel.Device();
    }

    EXPECT_EQ(c(99, {}), 0);  // unknown command
    EXPECT_EQ(c(PIO_FREE, {}), 1);
    EXPECT_EQ(c(PIO_FREE, {}), 0);  // freed once
    c.r.instance = 0;
    EXPECT_EQ(c(PIO_FREE, {}), 0);
}

TEST(PeloPlugin, InstancesAreSeparate) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    Calls a{p.PrnIO()}, b{p.PrnIO()};
    ASSERT_EQ(a(PIO_CREATE, {}), 1);
    ASSERT_EQ(b(PIO_CREATE, {}), 1);
    EXPECT_NE(a.r.instance, b.r.instance);
    a.QText(DQ_SET_OPTIONS, "SRP780C");
    b.QText(DQ_SET_OPTIONS, "SRP770");
    EXPECT_EQ(a.Q(DQ_CAPABILITIES), 0x144F);
    EXPECT_EQ(b.Q(DQ_CAPABILITIES), 0x144D);
    RECT in{100, 100, 200, 200}, dots{};
    EXPECT_EQ(a(PIO_ACTUAL_TO_PRINTER, {W(&dots), W(&in)}), 1);
    EXPECT_EQ(dots.right, 160);
    EXPECT_EQ(a(PIO_GET_PRINT_MAX_HEIGHT, {}), 2432);
    char name[64] = {};
    EXPECT_EQ(a(PIO_ENUM_FONTS, {W(name), 133}), 134);
    EXPECT_EQ(b(PIO_ENUM_FONTS, {W(name), 133}), 0);
    HFONT font = reinterpret_cast<HFONT>(a(PIO_FIELD_FONT, {0, 0, 150, 301, 351, 0, 0, 400}));
    EXPECT_NE(font, nullptr);
    DeleteObject(font);
    EXPECT_EQ(a(PIO_CIRCLE, {}), 0);
    a(PIO_FREE, {});
    b(PIO_FREE, {});
}

TEST(PeloPlugin, GetPrinterNameAnswersForThePortConfigurationProgram) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto query = p.Query();
    EXPECT_EQ(query(0, DQ_INIT), 1);
    EXPECT_EQ(query(0, DQ_CAPABILITIES), 0x144F);
    char name[16] = {};
    EXPECT_EQ(query(W(name), DQ_DRIVER_NAME), 4);
    EXPECT_STREQ(name, "PELO");
    const char* const* list = nullptr;
    EXPECT_EQ(query(W(&list), DQ_MODEL_TABLE), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "__SRP770");
    EXPECT_EQ(query(0, 77), 0);
    EXPECT_EQ(query(0, DQ_EXIT), 0);
}

TEST(PeloPlugin, DriverInfoDialogListsTheModelsCodePagesAndCharacterSets) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    Calls c{p.PrnIO()};
    ASSERT_EQ(c(PIO_CREATE, {}), 1);
    struct Case {
        const char* options;
        int codePages, charsets;
        const char* lastCharset;
    } cases[] = {{"SRP770", 10, 7, "CT6\tItaly"}, {"SRP780", 22, 16, "CT15\tChina"}};
    for (const Case& k : cases) {
        c.QText(DQ_SET_OPTIONS, k.options);
        g_seen = InfoSeen{};
        UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadAndCloseInfo);
        EXPECT_EQ(c.Q(DQ_DRIVER_INFO_DIALOG), 1);
        KillTimer(nullptr, timer);
        EXPECT_EQ(g_seen.title, "Driver Info Samsung SRP770");
        EXPECT_EQ(g_seen.okText, "OK");
        EXPECT_EQ(g_seen.codePages, k.codePages) << k.options;
        EXPECT_EQ(g_seen.charsets, k.charsets) << k.options;
        EXPECT_EQ(g_seen.firstCodePage, "0\tUSA\tCP 437");
        EXPECT_EQ(g_seen.lastCharset, k.lastCharset);
    }
    c(PIO_FREE, {});
}

namespace {

// Tagdesk's host with the real barcode library where it encodes Code 128.
struct StrikodHost : tgprint::NoProgramHost {
    std::string EncodeCode128(const std::string& text, bool fnc1) override {
        std::string out(2 * text.size() + 8, '\0');
        if (!TgBar_EncodeShortestCode128FromAscii(&out[0], text.c_str(), fnc1 ? 1 : 0)) return {};
        const std::size_t end = out.find('\xFF');
        return end == std::string::npos ? std::string() : out.substr(0, end + 1);
    }
    std::string LanguageFileName() override { return "ENG.LAN"; }
};

}  // namespace

TEST(PeloPlugin, DrivenByTagdesksBindingAndServiceCallback) {
    StrikodHost host;
    tgprint::SetPrintHost(&host);
    ASSERT_EQ(tgprint::LoadPrinterDriverByName("pelo"), 1);
    EXPECT_NE(tgprint::Binding().instance, 0u);
    EXPECT_EQ(tgprint::Binding().initAnswer, 1);
    EXPECT_EQ(tgprint::DrvGetCapabilities(), 0x144Fu);  // SRP770IIC until the options come
    char name[100] = {};
    EXPECT_EQ(tgprint::DrvQuery(W(name), DQ_DRIVER_NAME), 4);
    EXPECT_STREQ(name, "PELO");

    tgprint::DrvQuery(W("SRP770"), DQ_SET_OPTIONS);
    EXPECT_EQ(tgprint::DrvGetCapabilities(), 0x144Du);
    std::int32_t full = 1;
    tgprint::DrvQuery(W(&full), DQ_FULL_SETUP_FLAG);
    tgprint::DrvQuery(W(""), DQ_SET_EXTRA_FILE);
    const std::string out = tgtest::TempDir("pelo_binding") + "\\job.prn";
    ASSERT_EQ(tgprint::DrvStartPrintLabel(out.c_str(), "C:\\LABELS\\BOX.LBL", 1, 400, 832, 0, 0, 0, 0), 1);
    RECT bar{100, 40, 400, 140}, text{10, 200, 100, 230};
    // FNC1 inside the key text: only the host's encoded form leaves it out.
    EXPECT_EQ(tgprint::DrvBarCode(&bar, 108, 0, 2, 100, 0, 0, "12\xAA" "34", 0), 1);
    // Pelo takes its texts as they are (no OEM conversion on the way).
    EXPECT_EQ(tgprint::DrvText(&text, "\xC4rger", 0, 0, 301, 351, 101, 0, 400, nullptr), 1);
    tgprint::DrvEndPrintLabel(0);
    tgprint::UnloadPrinterDriver();
    tgprint::SetPrintHost(nullptr);

    const std::string stream = ReadAll(out);
    EXPECT_NE(stream.find("\r\nB1100,40,1,2,6,80,0,0,0,'1234'\r\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("\r\nT10,200,1,1,1,0,0,N,N,'\xC4rger'\r\n"), std::string::npos) << stream;
}

// A byte of 128 or more in Code 128 data is the host's FNC4 and the byte's
// low half: when that half is a quote or a line end, the converted data
// would end its string or its command. Such a field is refused, the job
// reports it, and no command of the data's own reaches the printer.
TEST(PeloPlugin, Code128DataThatWouldEndItsStringAfterEncodingIsRefused) {
    StrikodHost host;
    tgprint::SetPrintHost(&host);
    ASSERT_EQ(tgprint::LoadPrinterDriverByName("pelo"), 1);
    tgprint::DrvQuery(W("SRP770"), DQ_SET_OPTIONS);
    const std::string out = tgtest::TempDir("pelo_fnc4") + "\\job.prn";
    const char* const kData[] = {"A\xA7" "B", "A\x8A" "P9", "A\x8D" "P9"};
    for (int type : {BC_CODE128, BC_EAN128}) {
        for (const char* data : kData) {
            SCOPED_TRACE(std::to_string(type) + " " + data);
            DeleteFileA(out.c_str());
            std::int32_t full = 1;
            tgprint::DrvQuery(W(&full), DQ_FULL_SETUP_FLAG);
            tgprint::DrvQuery(W(""), DQ_SET_EXTRA_FILE);
            ASSERT_EQ(tgprint::DrvStartPrintLabel(out.c_str(), "C:\\LABELS\\BOX.LBL", 1, 400, 832, 0, 0, 0, 0), 1);
            RECT bar{100, 40, 400, 140}, text{10, 200, 100, 230};
            EXPECT_EQ(tgprint::DrvBarCode(&bar, type, 0, 2, 100, 0, 0, data, 0), 0);
            EXPECT_EQ(tgprint::DrvText(&text, "KEPT", 0, 0, 301, 351, 101, 0, 400, nullptr), 1);
            EXPECT_EQ(tgprint::DrvEndPrintLabel(0), 0) << "the refused field is reported";
            const std::string stream = ReadAll(out);
            EXPECT_NE(stream.find("'KEPT'\r\n"), std::string::npos) << stream;
            std::size_t start = 0;
            while (start < stream.size()) {
                const std::size_t end = std::min(stream.find_first_of("\r\n", start), stream.size());
                const std::string line = stream.substr(start, end - start);
                EXPECT_NE(line, "P9") << stream;
                EXPECT_NE(line.rfind("B1", 0), 0u) << "no barcode command: " << line;
                EXPECT_EQ(std::count(line.begin(), line.end(), '\'') % 2, 0) << line;
                start = end + 1;
            }
        }
    }
    tgprint::UnloadPrinterDriver();
    tgprint::SetPrintHost(nullptr);
}
