/*
 * Loads recording drivers through the program's binding code and checks what they were told, in
 * which order and with which values. The drivers write to a log file, which the tests read back by
 * counting the lines that contain given pieces, while Binding() shows the state left on the
 * program's side. The fixture unbinds the driver and starts a new log before each test, so a count
 * covers one test. Tests that need other answers from the program install a FakeHost before they
 * load, because loading already asks the host.
 */
#include <gtest/gtest.h>

#include "driver_log.h"
#include "oracle.h"
#include "tg_model_no_program.h"
#include "tg_print_no_host.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tgprint::NoProgramPrintHost>();

using namespace tgprint;
using drvtest::CountLinesWith;
using drvtest::LinesWith;

namespace {

class Binding_ : public drvtest::DriverTest {};

// Lower-case hex without padding, so 6699 gives 0x1a2b. The log is matched as plain text, so the
// driver has to print its numbers in this same form.
std::string HexOf(tg::PtrWord v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

TEST_F(Binding_, PrnIOfunctionDrivesTheWholeLife) {
    ASSERT_EQ(LoadPrinterDriverByName("testpio"), 1);
    const tg::PtrWord inst = Binding().instance;
    ASSERT_NE(inst, 0u);
    // The closing space ends the number: without it, instance 0x12 would also match the lines of
    // an instance 0x123.
    const std::string via = "PIO " + HexOf(inst) + " ";
    EXPECT_EQ(CountLinesWith({"PIO_CREATE instance=" + HexOf(inst)}), 1);
    EXPECT_EQ(CountLinesWith({via, "code=254 DQ_INIT"}), 1);
    EXPECT_EQ(CountLinesWith({via, "code=6 DQ_SET_SERVICE_CALLBACK"}), 1);
    DrvNextLabel();
    RECT r{1, 2, 3, 4};
    DrvLine(&r, 1, -1);
    EXPECT_EQ(CountLinesWith({via, "pLine rect=(1,2,3,4) direction=1 reverse=-1"}), 1);
    UnloadPrinterDriver();
    EXPECT_EQ(CountLinesWith({via, "code=255 DQ_EXIT"}), 1);
    EXPECT_EQ(CountLinesWith({"PIO_FREE instance=" + HexOf(inst)}), 1);
    EXPECT_EQ(CountLinesWith({"ORD "}), 0) << "the ordinal exports are never used";
    const auto lines = drvtest::LogLines();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 succeeds only on a prefix, so the create must be the first line of the
    // log and, below, the free the last one, after DQ_EXIT.
    EXPECT_EQ(lines.front().rfind("PIO_CREATE", 0), 0u);
    EXPECT_EQ(lines.back().rfind("PIO_FREE", 0), 0u);
}

TEST_F(Binding_, OrdinalDriverGetsInitCallbackAndMenus) {
    drvtest::FakeHost host;
    // The menu has to be there before the load, which passes its handle to the driver. It belongs
    // to the test, which destroys it after the unload has had it removed.
    host.editMenu = CreateMenu();
    SetPrintHost(&host);
    ASSERT_EQ(LoadPrinterDriverByName("TESTORD"), 1);
    EXPECT_EQ(Binding().instance, 0u);
    EXPECT_EQ(Binding().initAnswer, 1);
    const auto init = LinesWith({"ORD GetPrinterName code=254 DQ_INIT value=" +
                                 HexOf(reinterpret_cast<tg::PtrWord>(host.ProgramInstance()))});
    EXPECT_EQ(init.size(), 1u);
    EXPECT_EQ(CountLinesWith({"code=6 DQ_SET_SERVICE_CALLBACK value=" +
                              HexOf(reinterpret_cast<tg::PtrWord>(&DriverServiceCallback))}), 1);
    EXPECT_EQ(CountLinesWith({"code=158 DQ_INSTALL_EDIT_MENU value=" +
                              HexOf(reinterpret_cast<tg::PtrWord>(host.editMenu))}), 1);
    UnloadPrinterDriver();
    EXPECT_EQ(CountLinesWith({"code=160 DQ_REMOVE_MENU"}), 1);
    EXPECT_EQ(CountLinesWith({"code=255 DQ_EXIT"}), 1);
    DestroyMenu(host.editMenu);
}

TEST_F(Binding_, LibraryMissingOneOrdinalIsRefused) {
    EXPECT_EQ(LoadPrinterDriverByName("TESTMIS"), 0);
    EXPECT_EQ(CountLinesWith({"DQ_INIT"}), 0);
    // It stays loaded but unbound; its query entry still answers.
    EXPECT_NE(Binding().module, nullptr);
    char name[100] = {};
    EXPECT_EQ(DrvQuery(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 7);
}

// Compare the library that lacks an ordinal, which stays loaded: here the load leaves a null
// module and sets loadFailed, and the service callback is not handed over.
TEST_F(Binding_, NegativeInitUnloadsTheDriver) {
    EXPECT_EQ(LoadPrinterDriverByName("TESTBAD"), 0);
    EXPECT_EQ(Binding().module, nullptr);
    EXPECT_TRUE(Binding().loadFailed);
    EXPECT_EQ(CountLinesWith({"DQ_SET_SERVICE_CALLBACK"}), 0);
    EXPECT_EQ(DrvQuery(0, DQ_CAPABILITIES), 0);
    // The space after the 1 keeps codes such as 158 and 160 from matching.
    EXPECT_EQ(CountLinesWith({"code=1 "}), 0) << "nothing reaches an unloaded driver";
}

TEST_F(Binding_, ZeroAndPositiveInitAnswersKeepTheDriver) {
    for (const char* answer : {"0", "5"}) {
        drvtest::SetEnv("TAGMARO_TESTDRV_INIT", answer);
        EXPECT_EQ(LoadPrinterDriverByName("TESTORD"), 1) << answer;
        EXPECT_EQ(Binding().initAnswer, std::atoi(answer));
        // Without this unload the second round would find the same path already bound, skip the
        // initialization and still show the answer 0.
        UnloadPrinterDriver();
    }
}

TEST_F(Binding_, LoadingTheBoundPathAgainChangesNothing) {
    ASSERT_EQ(LoadPrinterDriverByName("TESTORD"), 1);
    HMODULE first = Binding().module;
    // Neither the lower case nor the other extension matters: the name leads to the file that is
    // already bound, so the load succeeds with no second DQ_INIT and no DQ_EXIT.
    EXPECT_EQ(LoadPrinterDriverByName("testord.xyz"), 1);
    EXPECT_EQ(Binding().module, first);
    EXPECT_EQ(CountLinesWith({"DQ_INIT"}), 1);
    EXPECT_EQ(CountLinesWith({"DQ_SET_SERVICE_CALLBACK"}), 1);
    EXPECT_EQ(CountLinesWith({"DQ_EXIT"}), 0);
}

TEST_F(Binding_, FailedLoadPutsThePreviousDriverBack) {
    ASSERT_EQ(LoadPrinterDriverByName("TESTORD"), 1);
    const std::string previous = Binding().boundPath;
    const std::string dir = tgtest::TempDir("binding_restore");
    EXPECT_EQ(LoadDriverModule((dir + "\\NOPE").c_str(), "D32", "NOPE"), 0);
    EXPECT_TRUE(Binding().loadFailed);
    EXPECT_NE(Binding().module, nullptr);
    EXPECT_EQ(Binding().boundPath, previous);
    // One exit and two inits: the bound driver is ended for the attempt, then initialized again
    // with its callback once the new file fails. loadFailed stays set although a driver is bound,
    // so it does not mean that there is none.
    EXPECT_EQ(CountLinesWith({"DQ_EXIT"}), 1);
    EXPECT_EQ(CountLinesWith({"DQ_INIT"}), 2);
    EXPECT_EQ(CountLinesWith({"DQ_SET_SERVICE_CALLBACK"}), 2);
    EXPECT_EQ(DrvGetPrintMaxWidth(), 832);
}

// The file with the L prefix wins over the plain one, which serves when the prefixed file is
// absent or does not load. A name that already starts with L gets no such second try: plain\LABC
// fails although ABC.D32 is there.
TEST_F(Binding_, FileNameRules) {
    const std::string dir = tgtest::TempDir("binding_names");
    const std::string both = dir + "\\both", plain = dir + "\\plain", broken = dir + "\\broken";
    CreateDirectoryA(both.c_str(), nullptr);
    CreateDirectoryA(plain.c_str(), nullptr);
    CreateDirectoryA(broken.c_str(), nullptr);
    drvtest::CopyDriver("LTESTORD.D32", both, "LABC.D32");
    drvtest::CopyDriver("LTESTPIO.D32", both, "ABC.D32");
    drvtest::CopyDriver("LTESTORD.D32", plain, "ABC.D32");
    drvtest::CopyDriver("LTESTORD.D32", plain, "LRAVLIN.D32");
    drvtest::CopyDriver("LTESTORD.D32", broken, "ABC.D32");
    // Share mode 0 keeps others from opening the file, so the handle must be closed before a load
    // tries it.
    HANDLE junk = CreateFileA((broken + "\\LABC.D32").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(junk, "not a library", 13, &n, nullptr);
    CloseHandle(junk);

    struct Case { std::string name; int result; std::string bound; } cases[] = {
        {both + "\\abc", 1, both + "\\LABC.D32"},
        {both + "\\ABC.D32", 1, both + "\\LABC.D32"},
        {plain + "\\abc", 1, plain + "\\ABC.D32"},
        {plain + "\\ABC.D32", 1, plain + "\\ABC.D32"},
        {plain + "\\LABC", 0, ""},
        {plain + "\\p8400", 1, plain + "\\LRAVLIN.D32"},
        {plain + "\\P4600.DRV", 1, plain + "\\LRAVLIN.D32"},
        {broken + "\\abc", 1, broken + "\\ABC.D32"},
    };
    for (const auto& c : cases) {
        // Each case starts unbound, as a failed load would otherwise put back the driver of the
        // case before it.
        UnloadPrinterDriver();
        EXPECT_EQ(LoadPrinterDriverByName(c.name.c_str()), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(Binding().boundPath, c.bound) << c.name;
            EXPECT_FALSE(Binding().loadFailed) << c.name;
        }
    }
    UnloadPrinterDriver();
}

TEST_F(Binding_, BareNamesAreLookedForInTheProgramDirectory) {
    const std::string dir = tgtest::TempDir("binding_progdir");
    drvtest::CopyDriver("LTESTORD.D32", dir, "LXYZ.D32");
    drvtest::FakeHost host;
    host.programDir = dir;
    SetPrintHost(&host);
    EXPECT_EQ(LoadPrinterDriverByName("xyz"), 1);
    EXPECT_EQ(Binding().boundPath, dir + "\\LXYZ.D32");
    UnloadPrinterDriver();
    // The built LTESTORD.D32 lies beside the test program, where CopyDriver takes it from, but the
    // host now names another directory. The unload before this matters, since a path that is still
    // bound could hide the result.
    EXPECT_EQ(LoadPrinterDriverByName("testord"), 0) << "only the program directory is searched";
}

// The return value tells whether an L was put in front: abc gives LABC and 1, lpt gives LPT and 0.
// The source is upper-cased in place, so it must be a writable array and not a literal.
TEST_F(Binding_, DriverPrefix) {
    char out[32];
    char a[] = "abc";
    EXPECT_EQ(AddDriverPrefix(out, sizeof out, a), 1);
    EXPECT_STREQ(out, "LABC");
    EXPECT_STREQ(a, "ABC");
    char b[] = "lpt";
    EXPECT_EQ(AddDriverPrefix(out, sizeof out, b), 0);
    EXPECT_STREQ(out, "LPT");
}

TEST_F(Binding_, QueriesAnswerZeroWithoutADriver) {
    drvtest::FakeHost host;
    // With both flags true, a query answered from the host instead of a driver could show up as a
    // nonzero result.
    host.preprinted = true;
    host.ditherOpen = true;
    SetPrintHost(&host);
    tg::PtrWord slot = 0;
    // Code 92 gets the address of a real slot, the others get 0; the slot must still be zero
    // afterwards.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(DrvQuery(code == 92 ? reinterpret_cast<tg::PtrWord>(&slot) : 0, code), 0) << code;
    EXPECT_EQ(slot, 0u);
    ASSERT_EQ(LoadPrinterDriverByName("TESTPIO"), 1);
    UnloadPrinterDriver();
    EXPECT_EQ(DrvQuery(0, DQ_COLOR_BITMAPS), 0) << "also after unloading";
}

TEST_F(Binding_, RecordWordsAreReadByTheirOwnWidth) {
    ASSERT_EQ(LoadPrinterDriverByName("TESTPIO"), 1);
    PrnIORecord r{};
    r.instance = Binding().instance;
    r.command = PIO_START_PRINT_LABEL;
    r.args[0] = reinterpret_cast<tg::PtrWord>("P");
    r.args[1] = reinterpret_cast<tg::PtrWord>("D");
    // Only the low 16 bits count here, 0x0003, which gives copies=3, and only the low 8 bits of
    // args[5], 0x01, which gives charset=1. Reading either word whole would log a much larger
    // number.
    r.args[2] = 0xABCD0003;  // a 16-bit count with garbage above it
    r.args[5] = 0x1234FF01;  // an 8-bit option
    EXPECT_EQ(Binding().prnIO(&r), 1);
    EXPECT_EQ(CountLinesWith({"StartPrintLabel port=\"P\" doc=\"D\" copies=3 ", "charset=1 "}), 1);
    r.command = 77;  // unknown
    EXPECT_EQ(Binding().prnIO(&r), 0);
    // The record is used again for the next command, so a refused one must leave its instance
    // alone.
    EXPECT_EQ(r.instance, Binding().instance);
    r.command = PIO_END_PRINT_LABEL;
    EXPECT_EQ(Binding().prnIO(&r), 1) << "whatever the driver's own end answered";
}
