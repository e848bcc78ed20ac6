// The execute and request interpreters over the real label model, with
// collaborators that record what they are asked.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "tg_command_interp.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_refresh_no_program.h"
#include "tg_references_no_program.h"
#include "tg_print_no_host.h"
#include "tg_dialogs_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramRefresh, tg::NoProgramReferences, tgprint::NoProgramPrintHost, tg::NoProgramDialogs>();

namespace {

using cmdtest::FakeHost;
using Lines = std::vector<std::string>;

// A label of two fields (text NAME "Hello", barcode BAR "12345") and an
// interpreter over a fresh set of recording collaborators.
struct Bench {
    std::unique_ptr<FakeHost> host = std::make_unique<FakeHost>();
    tgcmd::CommandInterpreter interp{host->Host()};

    Bench() {
        cmdtest::NewLabel();
        cmdtest::AddText("NAME", "Hello");
        cmdtest::AddBarcode("BAR", "12345");
        host->log.Clear();
    }
    int Run(const std::string& line) {
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back(0);
        return interp.RunCommand(buf.data());
    }
    int Ask(const std::string& item, std::string* text = nullptr) {
        tgcmd::RequestReply reply;
        int r = interp.RequestItem(item.c_str(), reply);
        last = reply;
        if (text) *text = reply.text;
        return r;
    }
    std::string Text(const std::string& item) {
        std::string t;
        Ask(item, &t);
        return t;
    }
    std::vector<std::uint8_t> Block(const std::string& item) {
        Ask(item);
        return last.block;
    }
    tgcmd::RequestReply last;
};

struct ExecuteCase {
    const char* line;
    int result;
    Lines log;
};

TEST(Execute, WordsArgumentsResultsAndEffects) {
    const ExecuteCase cases[] = {
        {"FOO", 0, {}},
        {"FOO 1 2", 0, {}},
        {"NOSAME 5", 1, {"noSame 5"}},
        {"nosame x", 1, {}},
        {"CUT", 1, {"cut 0"}},
        {"CUT 4", 1, {"cut 4"}},
        {"PRINT 2", 1, {"prefixed 0", "startPrint 2 0", "returnWindow", "post 105 17185"}},
        {"QBX_print 2", 1, {"prefixed 1", "startPrint 2 0", "returnWindow", "post 105 17185"}},
        {"qbx_Print 2", 1, {"prefixed 1", "startPrint 2 0", "returnWindow", "post 105 17185"}},
        {"PRINT 3 auto", 1, {"prefixed 0", "startPrint 3 1", "returnWindow", "post 105 17185"}},
        {"PRINT", 1, {}},
        {"PRINT many", 1, {}},
        {"CLOSEPRINT", 0, {}},
        {"ENDJOB", 0, {"sheetFlush", "endJob"}},
        {"CLIENTNAME ERP:JOBS", 0, {"client ERP|JOBS"}},
        {"CLIENTNAME ERP", 0, {"client ERP|"}},
        {"CLIENTNAME \\\\.\\pipe\\ERP:JOBS", 0, {}},
        {"CLIENTNAME ERP:\\\\HOST\\PIPE", 0, {}},
        {"SAVE", 1, {"post 103 0"}},
        {"SAVE 1 C:\\OUT\\A.LBL", 1, {"fileName C:\\OUT\\A.LBL", "post 103 4660"}},
        {"SAVE C:\\OUT\\A.LBL", 1, {"post 103 0"}},
        {"SAVE 0 B.LBL", 1, {"fileName B.LBL", "post 103 0"}},
        {"ALIGN NAME BAR 2 -5", 1, {"align NAME BAR 2 -5"}},
        {"ALIGN NAME BAR x", 1, {}},
        {"VIEWROTATION 2", 1, {"viewRotation 2"}},
        {"VIEWROTATION 7", 1, {}},
        {"ENABLEFIELD NAME", 0, {}},
        {"ENABLEFIELD name 0", 1, {"invalidate 100 100 300 150 1"}},
        {"CANCELPRINT", 1, {"post 110 0"}},
        {"LOADCONFIG", 0, {"readConfig"}},
        {"KEEPCANCEL", 1, {"sheetHold", "keepCancel 1"}},
        {"KILLCANCEL", 1, {"sheetFlush", "keepCancel 0", "cancelled 0", "restoreCursor"}},
        {"LABEL C:\\L\\X.LBL", 1, {"remote 1", "openLabel C:\\L\\X.LBL", "loading 1", "post 102 0"}},
        {"DEVICE _ MAIN", 0, {"device _ MAIN"}},
        {"EDIT", 1, {"restoreFromIcon"}},
        {"NOMAXIMIZE 1", 0, {"noMaximize 1"}},
        {"NOMAXIMIZE", 0, {"noMaximize 0"}},
        {"ICON", 1, {"show 2", "recalcView"}},
        {"QUIT", 1, {"wait 2", "labelChanged 0", "remote 0", "close"}},
        {"REFRESH", 1, {"remote 1", "post 92 0"}},
        {"RIBBONRESET", 1, {"driverPort FILE:OUT.PRN", "post 700 0"}},
        {"RIBBONRESET COM2", 1, {"driverPort COM2", "post 700 0"}},
        {"NOBATCHLABELS 3 4", 1, {"query 179 {3,4}"}},
        {"NOBATCHLABELS 3", 1, {}},
        {"NOEMPTY 65537", 1, {"noEmpty 1"}},
        {"NOEMPTY", 1, {}},
        {"OPENPRINT", 1, {"printed 0", "cancelled 0", "sheetHold", "markPrint"}},
        {"REOPENPRINT", 1, {"printed 0", "cancelled 0", "sheetHold", "markPrint"}},
        {"SETKEEPOPEN", 1, {"keepOpen 0", "query 170 0"}},
        {"SETKEEPOPEN 2", 1, {"sheetHold", "keepOpen 2", "query 170 2"}},
        {"CLOSEOUTPUTDEV", 1, {"sheetFlush", "query 171 0", "keepOpen 0", "closeLinks"}},
        {"SPEED 4", 1, {"query 104 {4}"}},
        {"SPEED", 1, {}},
        {"DENSITY 14", 1, {"query 106 {14}"}},
        {"UNLOADLABEL", 1, {"destroyPrintMode", "closeLabel", "labelOpen 0", "fileName ", "caption Untitled"}},
        {"POKE NAME new", 1, {}},
    };
    for (const ExecuteCase& c : cases) {
        Bench b;
        EXPECT_EQ(b.Run(c.line), c.result) << c.line;
        EXPECT_EQ(b.host->log.Lines(), c.log) << c.line;
    }
}

TEST(Execute, WithoutALabelHoldsNothing) {
    Bench b;
    b.host->shell.labelOpen = false;
    EXPECT_EQ(b.Run("SETKEEPOPEN 1"), 1);
    EXPECT_EQ(b.Run("CLOSEOUTPUTDEV"), 1);
    EXPECT_EQ(b.Run("OPENPRINT"), 1);
    EXPECT_EQ(b.host->log.Lines(),
              (Lines{"query 171 0", "keepOpen 0", "printed 0", "cancelled 0", "markPrint"}));
}

TEST(Execute, PrintIsRefusedWhilePrintingAndAfterACancelUntilCleared) {
    Bench b;
    b.host->print.busy = true;
    EXPECT_EQ(b.Run("PRINT 1"), 0);
    b.host->print.busy = false;
    b.host->print.cancelled = true;
    EXPECT_EQ(b.Run("PRINT 1"), 0);
    EXPECT_TRUE(b.host->log.Lines().empty());
    EXPECT_EQ(b.Run("KILLCANCEL"), 1);
    EXPECT_EQ(b.Run("PRINT 1"), 1);
    EXPECT_TRUE(b.host->log.Has("post 105 17185"));
}

TEST(Execute, PrintThatWaitsForPromptedValuesPostsNothing) {
    Bench b;
    b.host->shell.startPrintAnswer = 0;
    EXPECT_EQ(b.Run("PRINT 2"), 1);
    EXPECT_EQ(b.host->log.Lines(), (Lines{"prefixed 0", "startPrint 2 0"}));
}

TEST(Execute, OpenPrintTwiceIsRefusedReopenIsNot) {
    Bench b;
    EXPECT_EQ(b.Run("OPENPRINT"), 1);
    b.host->print.printed = 12;
    EXPECT_EQ(b.Run("OPENPRINT"), 0);
    EXPECT_EQ(b.host->print.printed, 12u);
    EXPECT_EQ(b.Run("REOPENPRINT"), 1);
    EXPECT_EQ(b.host->print.printed, 0u);
    EXPECT_EQ(b.Run("CLOSEPRINT"), 0);
    EXPECT_EQ(b.Run("OPENPRINT"), 1);
}

TEST(Execute, KeepOpenHoldsTheFieldTableUntilTheChannelCloses) {
    Bench b;
    EXPECT_EQ(tg::Model().lockNesting, 0);
    b.Run("SETKEEPOPEN 1");
    EXPECT_EQ(tg::Model().lockNesting, 1);
    b.Run("SETKEEPOPEN 1");
    EXPECT_EQ(tg::Model().lockNesting, 2);
    b.Run("CLOSEOUTPUTDEV");
    EXPECT_EQ(tg::Model().lockNesting, 0);
    b.Run("CLOSEOUTPUTDEV");  // nothing held: nothing to let go
    EXPECT_EQ(tg::Model().lockNesting, 0);
}

TEST(Execute, KillCancelClosesTheCancelWindow) {
    Bench b;
    b.host->print.cancelWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(b.Run("KILLCANCEL"), 1);
    EXPECT_EQ(b.host->log.Lines(), (Lines{"sheetFlush", "keepCancel 0", "cancelled 0", "forgetCancelWindow",
                                          "post 823 4660", "restoreCursor"}));
}

TEST(Execute, LabelSizeReadsTheNumbersAsTheViewShowsThem) {
    Bench b;
    tg::LabelSettings& s = tg::Model().settings;
    EXPECT_EQ(b.Run("LABELSIZE 500"), 1);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(b.Run("LABELSIZE 640 480"), 1);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.pitchY, 480);  // followed the length it equalled
    EXPECT_TRUE(b.host->log.Has("repaint"));
    s.pitchY = 600;
    b.host->shell.viewRotation = 1;
    EXPECT_EQ(b.Run("LABELSIZE 500 300"), 1);
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 500);
    EXPECT_EQ(s.pitchY, 600);
    b.host->log.Clear();
    EXPECT_EQ(b.Run("LABELSIZE 500 300"), 1);  // unchanged: no repaint
    EXPECT_FALSE(b.host->log.Has("repaint"));
    EXPECT_EQ(b.Run("LABELSIZE -5 300"), 1);
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(b.Ask("GETLABELWIDTH"), 1);
    EXPECT_EQ(b.last.text, "300");
    EXPECT_EQ(b.Text("GETLABELLENGTH"), "500");
}

TEST(Execute, OffsetsSwapWithTheViewTurnedAQuarter) {
    Bench b;
    tg::LabelSettings& s = tg::Model().settings;
    EXPECT_EQ(b.Run("XYOFFSET 12 -7"), 1);
    EXPECT_EQ(s.originX, 12);
    EXPECT_EQ(s.originY, -7);
    b.host->shell.viewRotation = 3;
    EXPECT_EQ(b.Run("XYOFFSET 12 -7"), 1);
    EXPECT_EQ(s.originX, -7);
    EXPECT_EQ(s.originY, 12);
    EXPECT_EQ(b.Run("XYOFFSET 1"), 1);
    EXPECT_EQ(s.originX, -7);
}

TEST(Execute, SpeedAndDensityTakeWhatTheDriverAllows) {
    Bench b;
    b.Run("SPEED 4");
    EXPECT_EQ(tg::Model().settings.speed, 4);
    b.Run("SPEED 14");
    EXPECT_EQ(tg::Model().settings.speed, 10);
    b.Run("DENSITY 9");
    EXPECT_EQ(tg::Model().settings.density, 9);
}

TEST(Execute, PokeSetsTheWholeValueBlanksIncluded) {
    Bench b;
    EXPECT_EQ(b.Run("POKE name value with  blanks"), 1);
    EXPECT_EQ(cmdtest::FieldValue(0), "value with  blanks");
    EXPECT_EQ(b.Run("POKE NOSUCH x"), 1);
}

TEST(Execute, ClientNamePartsAreCutToTheirSlots) {
    Bench b;
    b.Run("CLIENTNAME " + std::string(300, 'S') + ":" + std::string(250, 'T'));
    EXPECT_TRUE(b.host->log.Has("client " + std::string(199, 'S') + "|" + std::string(199, 'T')));
}

struct RequestCase {
    const char* item;
    int result;
    const char* reply;
};

TEST(Request, ItemsArgumentsAndReplies) {
    const RequestCase cases[] = {
        {"PRNSTAT", 1, "READY"},
        {"prnstat", 0, ""},
        {"PRNSTAT X", 0, ""},
        {"QBX_PRNSTAT", 1, "READY"},
        {"qbx_PRNSTAT", 1, "READY"},
        {"QBXPSTAT", 1, "READY"},
        {"qbxpstat", 0, ""},
        {"GETLABELNAME", 1, "C:\\LABELS\\TEST.LBL"},
        {"QBX_GETLABELNAME", 1, "C:\\LABELS\\TEST.LBL"},
        {"getlabelname", 1, "C:\\LABELS\\TEST.LBL"},
        {"GETLABELWIDTH", 1, "800"},
        {"GETLABELLENGTH", 1, "500"},
        {"ISLABCHANGED", 1, "0"},
        {"FLIPLABEL", 1, "1"},
        {"GETPRINTCOUNT", 1, "0"},
        {"CHECKIDLE", 1, "1"},
        {"ISCANCELLED", 1, "0"},
        {"SETYPOS NAME,120", 1, "1"},
        {"SETYPOS NAME , 120", 1, "1"},
        {"SETYPOS NAME 120", 1, "1"},
        {"SETYPOS NOPE 120", 1, "0"},
        {"SETYPOS NAME", 0, ""},
        {"SETXPOS NAME,120", 0, ""},
        {"SETXPOS NAME 120", 1, "1"},
        {"SETXPOS #0 40", 1, "1"},
        {"SETXPOS #x 40", 1, "0"},
        {"SETXPOS #9 40", 1, "0"},
        {"SPEEDRANGE", 1, "25 125 25"},
        {"DENSITYRANGE", 1, "25 125 25"},
        {"PRNSTATPROPERTY", 1, "0"},
        {"GETALARM", 1, "7"},
        {"XGETALARM COM3", 1, "7"},
        {"GETRIBBONLENGTH", 1, "7"},
        {"XGETRIBBONLENGTH COM3", 1, "7"},
        {"GETMAXRIBBONLENGTH", 1, "7"},
        {"XGETMAXRIBBONLENGTH LPT1", 1, "7"},
        {"EXPANDDATE plain text", 1, "plain text"},
        {"GETDOTSPR10MM", 1, "80 80"},
        {"PRN_GETMAXLABELLENGTH", 1, "9999"},
        {"PRN_GETMAXLABELWIDTH", 1, "1040"},
        {"GETLABELCONFIGINDEX", 1, "2"},
        {"MENUCMD 117", 0, ""},
        {"MENUCMD 94", 0, ""},
        {"MENUCMD x", 0, ""},
        {"MENUCMD 105", 1, ""},
        {"MENUCMD 254", 1, ""},
        {"FILLPRINTMODECOMBO", 1, "1\rThermal\rTransfer"},
        {"ENUMCONFIGDATA 1", 1, "[COM1][KORMIN][]"},
        {"EXENUMCONFIGDATA 1", 1, "[COM1][KORMIN][][ALIAS]"},
        {"ENUMCONFIGDATA", 0, ""},
        {"EDITFIELD 3", 1, "0"},
        {"EDITFIELD", 0, "0"},
        {"GETLABELPORT", 1, "FILE:OUT.PRN"},
        {"GETLABELDRIVER", 1, "KORMIN"},
        {"PATCHDATA NOPE x", 1, "0"},
        {"NODBERRORMSG 1", 1, "1"},
        {"RESETERRORS", 1, "0"},
        {"PRN_GETPRINTERSTATUS", 1, "1"},
        {"PRN_GETLABELSPRINTED", 1, "42"},
        {"PRN_GETREMAININGLABELSTOPRINT", 1, "42"},
        {"PRN_CUTLABEL", 1, "1"},
        {"PRN_SENDCOMMANDTOPRINTER 1 \"~HS now\"", 1, "1 ANSWER"},
        {"PRN_SENDCOMMANDTOPRINTER 1 ~HS now", 1, "1 ANSWER"},
        {"PRN_SENDCOMMANDTOPRINTER 0 ~HS", 1, "1 "},
        {"PRN_SENDCOMMANDTOPRINTER ~HS", 0, ""},
        {"PRN_OPENOUTPUTDEVICE COM1", 1, "1"},
        {"GETPRINTHEADPOS", 1, "0"},
        {"SETPRINTHEADPOS 3", 1, "1"},
        {"SETPRINTHEADPOS", 1, "0"},
        {"SETSTARTSUBLABEL 2", 1, "1"},
        {"GETSTARTSUBLABEL", 1, "0"},
        {"DISABLEPAGEFLUSHEJECT 5", 1, "1"},
        {"DISABLEPAGEFLUSHEJECT", 1, "0"},
        {"MF_CHECKSUPPORT", 1, "1"},
        {"MF_CREATEGROUP Group A", 1, "1"},
        {"MF_CLOSEGROUP", 1, "1"},
        {"MF_ABORTGROUP", 1, "1"},
        {"SHOWHIDE", 0, "1"},
        {"SHOWHIDE 0", 1, "1"},
        {"COLUMN_EXTRAOFFSET 3 7", 1, ""},
        {"COLUMN_EXTRAOFFSET", 0, ""},
        {"TEXTLG NAME 0 Arial 40 0 0", 1, "100"},
        {"TEXTLG NAME 0 Arial 40", 0, "-1"},
        {"TEXTLG NAME 0", 0, "-1"},
        {"TEXTLG NOPE 0 Arial 40 0 0", 1, "0"},
        {"ADJUSTXPOS 10", 1, "15"},
        {"ADJUSTYPOS 10 3", 1, "15"},
        {"LABEL C:\\X.LBL", 1, "1"},
        {"ENUMBARFIELDS 1", 1, "1BAR:12345"},
        {"ENUMBARFIELDS", 0, ""},
        {"SETDBFIELDNAME NAME COL1", 1, "1"},
        {"SETDBFIELDNAME NOPE COL1", 1, "0"},
        {"NOSUCHITEM", 0, ""},
    };
    for (const RequestCase& c : cases) {
        Bench b;
        std::string text;
        EXPECT_EQ(b.Ask(c.item, &text), c.result) << c.item;
        EXPECT_EQ(text, c.reply) << c.item;
    }
}

struct RequestLogCase {
    const char* item;
    Lines log;
};

TEST(Request, WhatReachesTheDriverAndTheShell) {
    const RequestLogCase cases[] = {
        {"ADJUSTYPOS 10 3", {"query 57 3", "query 155 {10}"}},
        {"ADJUSTXPOS 10 0", {"query 156 {10}"}},
        {"SPEEDRANGE", {"query 3", "query 103 {1}", "query 103 {5}", "query 103 {2}"}},
        {"GETALARM", {"selectPrinter", "query 182 \"FILE:OUT.PRN\""}},
        {"GETMAXRIBBONLENGTH", {"query 186 \"FILE:OUT.PRN\""}},
        {"XGETRIBBONLENGTH COM3", {"query 183 \"COM3\""}},
        {"GETDOTSPR10MM", {"actualToPrinter 0 0 100 100", "query 19 0 0 80 80"}},
        {"PRN_GETPRINTERSTATUS", {"query 185 sub=0 value=0 text= size=0"}},
        {"PRN_CALIBRATEPHOTOCELL", {"query 185 sub=11 value=0 text= size=0"}},
        {"PRN_SENDCOMMANDTOPRINTER 7 \"~HS now\" rest", {"query 185 sub=12 value=7 text=~HS now size=32768"}},
        {"PRN_OPENOUTPUTDEVICE COM1 x", {"query 185 sub=13 value=0 text=COM1 size=0"}},
        {"MF_CREATEGROUP Group A", {"query 202 op=1 name=Group A"}},
        {"MF_ABORTGROUP", {"query 202 op=3 name="}},
        {"SHOWHIDE 0", {"showHide 0"}},
        {"SETPRINTHEADPOS 3", {"skipCount 3"}},
        {"DISABLEPAGEFLUSHEJECT 5", {"sheetOption 1"}},
        {"COLUMN_EXTRAOFFSET 3 7", {"batchKey 3 7"}},
        {"MENUCMD 105", {"send 105"}},
        {"FLIPLABEL", {"send 128"}},
        {"EDITFIELD 3", {"post 820 3"}},
        {"NODBERRORMSG 2", {"noDbErrors 1"}},
        {"NODBERRORMSG", {"noDbErrors 0"}},
        {"RESETERRORS", {"printed 0", "cancelled 0"}},
        {"PRNSTAT", {"remote 1"}},
        {"PRNSTATPROPERTY 1", {"clickProperty 1"}},
        {"LABEL C:\\X.LBL", {"openLabel C:\\X.LBL", "loadLabel"}},
        {"ISCANCELLED", {"cancelled 0"}},
    };
    for (const RequestLogCase& c : cases) {
        Bench b;
        b.Ask(c.item);
        EXPECT_EQ(b.host->log.Lines(), c.log) << c.item;
    }
}

TEST(Request, StatusIsBusyWhilePrintingOrLoading) {
    Bench b;
    b.host->print.busy = true;
    EXPECT_EQ(b.Text("PRNSTAT"), "BUSY");
    b.host->print.busy = false;
    b.host->shell.labelLoading = true;
    EXPECT_EQ(b.Text("QBXPSTAT"), "BUSY");
    b.host->shell.labelLoading = false;
    EXPECT_EQ(b.Text("PRNSTAT"), "READY");
}

TEST(Request, StateItems) {
    Bench b;
    b.host->shell.nesting = 1;
    EXPECT_EQ(b.Text("CHECKIDLE"), "0");
    b.host->shell.labelChanged = true;
    EXPECT_EQ(b.Text("ISLABCHANGED"), "1");
    b.host->print.printed = 4000000000u;
    EXPECT_EQ(b.Text("GETPRINTCOUNT"), "4000000000");
    b.host->print.cancelled = true;
    EXPECT_EQ(b.Text("ISCANCELLED"), "1");
    EXPECT_FALSE(b.host->print.cancelled);  // no cancel window: cleared after the answer
    b.host->shell.mode = 2;
    EXPECT_EQ(b.Text("ISCANCELLED"), "2");
    b.host->shell.labelOpen = false;
    EXPECT_EQ(b.Text("GETDOTSPR10MM"), "0 0");
    b.host->shell.slot = 40;
    EXPECT_EQ(b.Text("GETLABELCONFIGINDEX"), "0");
}

TEST(Request, RefreshWaitsForARepaintAtMostFiveSeconds) {
    Bench b;
    b.host->shell.tickScale = 1000;  // the five seconds pass at once
    EXPECT_EQ(b.Ask("REFRESH"), 1);
    EXPECT_EQ(b.last.text, "1");
    EXPECT_TRUE(b.host->log.Has("post 92 0"));
}

TEST(Request, PrinterCommandAnswersStayInsideTheirBuffer) {
    Bench b;
    b.host->print.fillWholeText = true;
    std::string text;
    EXPECT_EQ(b.Ask("PRN_SENDCOMMANDTOPRINTER 1 ~HS", &text), 1);
    EXPECT_EQ(b.host->print.lastTextSize, tgcmd::kPrinterTextMax + 1);
    EXPECT_EQ(text, "1 " + std::string(tgcmd::kPrinterTextMax, 'A'));
}

TEST(Request, ColourTableFromTheDriverOrOneBlackEntry) {
    Bench b;
    auto words = [](const std::vector<std::uint8_t>& block) {
        std::vector<std::uint32_t> w(block.size() / 4);
        std::memcpy(w.data(), block.data(), w.size() * 4);
        return w;
    };
    EXPECT_EQ(words(b.Block("GETCOLORTABLE")), (std::vector<std::uint32_t>{1, 0}));
    b.host->print.colours = {255, 0, 0, 0, 128, 255};
    EXPECT_EQ(words(b.Block("GETCOLORTABLE")), (std::vector<std::uint32_t>{2, 0x0000FF, 0xFF8000}));
    b.host->shell.labelOpen = false;
    EXPECT_EQ(words(b.Block("GETCOLORTABLE")), (std::vector<std::uint32_t>{1, 0}));
}

// ---- Pictures

std::vector<std::uint8_t> Chunk(const std::vector<std::uint8_t>& block, std::uint32_t* total, std::uint32_t* size) {
    tgcmd::DibChunkHeader h{};
    std::memcpy(&h, block.data(), sizeof h);
    *total = h.total;
    *size = h.chunk;
    return std::vector<std::uint8_t>(block.begin() + sizeof h, block.end());
}

TEST(Request, Screen2DibComesInChunksUntilMoreGivesNothing) {
    Bench b;  // view 300 x 100: 40 + 900 x 100 = 90,040 bytes
    b.host->shell.mode = 2;
    ASSERT_EQ(b.Ask("SCREEN2DIB"), 1);
    std::uint32_t total = 0, size = 0;
    std::vector<std::uint8_t> dib = Chunk(b.last.block, &total, &size);
    EXPECT_EQ(total, 90040u);
    EXPECT_EQ(size, 65280u);
    EXPECT_EQ(dib.size(), 65280u);
    ASSERT_EQ(b.Ask("MORE_SCREEN2DIB"), 1);
    std::vector<std::uint8_t> rest = Chunk(b.last.block, &total, &size);
    EXPECT_EQ(total, 24760u);
    EXPECT_EQ(size, 24760u);
    dib.insert(dib.end(), rest.begin(), rest.end());
    EXPECT_EQ(b.Ask("MORE_SCREEN2DIB"), 0);
    EXPECT_EQ(b.Ask("MORE_SCREEN2DIB"), 0);

    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 300);
    EXPECT_EQ(header.biHeight, 100);
    EXPECT_EQ(header.biBitCount, 24);
    for (int y : {0, 57, 99})
        for (int x : {0, 123, 299})
            EXPECT_EQ(dib[sizeof header + y * 900 + x * 3], static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF));
    // Rendered in edit mode with the nesting raised; both put back after.
    EXPECT_TRUE(b.host->log.Has("renderLabel 0 0 800 500 view 300x100 mode 1 nesting 1"));
    EXPECT_EQ(b.host->shell.mode, 2);
    EXPECT_EQ(b.host->view.nesting, 0);
}

TEST(Request, ANewPictureReplacesTheOneHeld) {
    Bench b;
    ASSERT_EQ(b.Ask("SCREEN2DIB"), 1);
    b.host->shell.viewRect = RECT{0, 0, 20, 10};
    ASSERT_EQ(b.Ask("SCREEN2DIB"), 1);  // 40 + 60 x 10: one chunk
    std::uint32_t total = 0, size = 0;
    Chunk(b.last.block, &total, &size);
    EXPECT_EQ(total, 640u);
    EXPECT_EQ(size, 640u);
    EXPECT_EQ(b.Ask("MORE_SCREEN2DIB"), 0);
}

TEST(Request, MinimisedTheViewIsThreeQuartersOfTheScreen) {
    Bench b;
    b.host->shell.minimised = true;
    ASSERT_EQ(b.Ask("SCREEN2DIB"), 1);
    EXPECT_TRUE(b.host->log.Has("renderLabel 0 0 800 500 view 960x768 mode 1 nesting 1"));
    EXPECT_EQ(b.host->shell.viewRect.right, 300);
}

TEST(Request, ExScreen2DibAndFieldPicturesRefuseBitmapsOver64MB) {
    Bench b;
    EXPECT_EQ(b.Ask("EXSCREEN2DIB 4097 4096"), 0);
    EXPECT_EQ(b.Ask("EXSCREEN2DIB 300"), 0);
    EXPECT_EQ(b.Ask("EXSCREEN2DIB 0 10"), 0);
    EXPECT_EQ(b.Ask("GETLABELOBJECT 0 8193 8192 0"), 0);
    EXPECT_EQ(b.Ask("GETLABELOBJECT -1 8193 8192 0"), 0);
    EXPECT_EQ(b.Ask("GETLABELOBJECT 0 100 50"), 0);
    EXPECT_TRUE(b.host->log.Lines().empty());

    ASSERT_EQ(b.Ask("EXSCREEN2DIB 30,20"), 1);
    EXPECT_TRUE(b.host->log.Has("renderLabel 0 0 800 500 view 30x20 mode 1 nesting 1"));
    EXPECT_EQ(b.host->shell.viewRect.right, 300);
    ASSERT_EQ(b.Ask("EXSCREEN2DIB 30 , 20"), 1);
    ASSERT_EQ(b.Ask("GETLABELOBJECT 0 100 50 255"), 1);
    EXPECT_TRUE(b.host->log.Has("renderField 0 0 0 100 50 colour 255 mode 1 nesting 1"));
    ASSERT_EQ(b.Ask("GETLABELOBJECT -1 12 8 0"), 1);
    EXPECT_TRUE(b.host->log.Has("renderLabel 0 0 800 500 view 12x8 mode 1 nesting 1"));
}

TEST(Request, ATwoSidedLabelShowsOnePage) {
    Bench b;
    tg::LabelSettings& s = tg::Model().settings;
    s.flags = tg::kLabelTwoSided | tg::kLabelWidthCombined;
    s.width = 1700;  // two pages of 800 and the gap of 100
    ASSERT_EQ(b.Ask("EXSCREEN2DIB 20 10"), 1);
    EXPECT_TRUE(b.host->log.Has("renderLabel 0 0 800 500 view 20x10 mode 1 nesting 1"));
}

// ---- Enumerations

std::string AsText(const std::vector<std::uint8_t>& block) { return std::string(block.begin(), block.end()); }

TEST(Request, EnumFieldsListsTheFieldsOneByOneThenTheEnd) {
    Bench b;
    using namespace std::string_literals;
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 1 0")), "1 0 0 \"NAME\" 5 Hello\0"s);
    EXPECT_TRUE(b.last.isBlock);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "2 1 0 \"BAR\" 5 12345\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "0 0 0 \"\" 0 \0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 1 2")), "2 1 0 \"BAR\" 5 12345\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 2")), "0 0 0 \"\" 0 \0"s);
    EXPECT_EQ(b.Ask("ENUMFIELDS 1"), 0);
}

TEST(Request, EnumFieldsDataByKind) {
    using namespace std::string_literals;
    Bench b;
    cmdtest::NewLabel();
    cmdtest::AddText("EMPTY", "");
    cmdtest::AddBlockField(tg::kKindQrCode, "QR", "qr data");
    int maxi = cmdtest::AddBlockField(tg::kKindMaxiCode, "MAXI", "message");
    int stripe = cmdtest::AddBlockField(tg::kKindMagstripe, "STRIPE", "TRACK ONE");
    int rfid = cmdtest::AddBlockField(tg::kKindRfid, "RFID", "0A0B");
    cmdtest::AddShape(tg::kKindRectangle, "BOX");
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        tg::MaxiCodeKindData& m = t[maxi].kd.maxi;
        m.mode = 2;
        std::strcpy(m.postalCode, "12345");
        m.country = 840;
        m.serviceClass = 1;
        tg::MagstripeKindData& s = t[stripe].kd.stripe;
        s.trackOn[0] = 1, s.trackOn[2] = 1, s.formats[0] = 1, s.binary[2] = 1;
        t[rfid].kd.rfid.hexData = 1;
        t[rfid].noPrint = 1;
        tg::FieldTableUnlock(tg::Model().table);
    }
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 1 0")), "1 0 0 \"EMPTY\" 0\0\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "14 1 0 \"QR\" 7 qr data\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "15 2 0 \"MAXI\" 29 1 1 2 12345 840 001 \"message\"\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "16 3 0 \"STRIPE\" 29 1 0 1 1 0 0 0 0 1 \"TRACK ONE\"\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "17 4 1 \"RFID\" 8 1 \"0A0B\"\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "8 5 0 \"BOX\" 0\0\0"s);
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 0 0")), "0 0 0 \"\" 0 \0"s);
}

TEST(Request, EnumFieldsWithoutALabelEndsAtOnce) {
    using namespace std::string_literals;
    Bench b;
    cmdtest::NewLabel();
    EXPECT_EQ(AsText(b.Block("ENUMFIELDS 1 0")), "0 0 0 \"\" 0 \0"s);
    EXPECT_EQ(b.Text("ENUMBARFIELDS 1"), "0");
}

TEST(Request, EnumFieldsGivesABitmapFieldsPictureAsADib) {
    Bench b;
    cmdtest::NewLabel();
    HDC dc = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 2);
    ReleaseDC(nullptr, dc);
    tg::KindData kd{};
    std::strcpy(kd.picture.name, "PIC");
    tg::AddField(0, 0, 40, 20, &kd, tg::kKindBitmap, 0, tg::HandleToSlot(bmp), 0, 0);
    std::vector<std::uint8_t> block = b.Block("ENUMFIELDS 1 0");
    const std::string head = "5 0 0 \"PIC\" 64 ";  // 40 + 2 rows of 12
    ASSERT_EQ(block.size(), head.size() + 64 + 1);
    EXPECT_EQ(std::string(block.begin(), block.begin() + static_cast<long>(head.size())), head);
    BITMAPINFOHEADER header{};
    std::memcpy(&header, block.data() + head.size(), sizeof header);
    EXPECT_EQ(header.biWidth, 4);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biBitCount, 24);
}

TEST(Request, BarcodeAndDatabaseFieldEnumerations) {
    Bench b;
    cmdtest::NewLabel();
    tg::KindData kd = cmdtest::TextKind("DBTEXT", "x");
    kd.text.marker = tg::kSourceDatabase;
    tg::SetFieldSourceName(tg::kKindText, kd, "COL1", 1);
    tg::AddField(0, 0, 50, 50, &kd, tg::kKindText, 0, 0, 0, 0);
    cmdtest::AddBarcode("BAR", "111");
    int hidden = cmdtest::AddBarcode("HIDDEN", "222");
    cmdtest::AddBarcode("BAR3", "333");
    int qr = cmdtest::AddBlockField(tg::kKindQrCode, "QR", "data", tg::kSourceDatabase);
    int stripe = cmdtest::AddBlockField(tg::kKindMagstripe, "STRIPE", "");
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[hidden].noPrint = 1;
        tg::SetFieldSourceName(tg::kKindQrCode, t[qr].kd, "QRCOL", 1);
        tg::MagstripeKindData& s = t[stripe].kd.stripe;
        s.markers[0] = 0, s.markers[1] = tg::kMarkerNoSource, s.markers[2] = 2;
        std::strcpy(s.track1, "T1COL");
        std::strcpy(s.track2, "T2COL");
        std::strcpy(s.track3, "T3COL");
        tg::FieldTableUnlock(tg::Model().table);
    }
    EXPECT_EQ(b.Text("ENUMBARFIELDS 1"), "1BAR:111");
    EXPECT_EQ(b.Text("ENUMBARFIELDS 0"), "1BAR3:333");
    EXPECT_EQ(b.Ask("ENUMBARFIELDS 0"), 0);
    EXPECT_EQ(b.last.text, "0");
    EXPECT_EQ(b.Text("ENUMDBFIELDNAMES 1"), "1COL1");
    EXPECT_EQ(b.Text("ENUMDBFIELDNAMES 0"), "1QRCOL");
    EXPECT_EQ(b.Text("ENUMDBFIELDNAMES 0"), "1T1COL,T3COL");
    EXPECT_EQ(b.Text("ENUMDBFIELDNAMES 0"), "0");
    EXPECT_EQ(b.Text("ENUMDBFIELDNAMES 1"), "1COL1");
}

TEST(Request, ConfigEnumerationWalksThePrinterSlots) {
    Bench b;
    EXPECT_EQ(b.Text("ENUMCONFIGDATA 1"), "[COM1][KORMIN][]");
    EXPECT_EQ(b.Text("ENUMCONFIGDATA 0"), "[LPT1][VOSTEL][]");
    EXPECT_EQ(b.Ask("ENUMCONFIGDATA 0"), 0);
}

}  // namespace
