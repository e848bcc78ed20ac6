// Tagdesk.exe in print mode with the data entry panel: an operator types
// the prompted fields' values into the panel at the right edge of the view,
// Enter moves from row to row and prints through Kormin on the last; the
// printed label holds the typed values (its Code 128 read by an outside
// decoder from an outside ZPL renderer's picture), and the fields have
// their own values again once print mode ends. Structured HIBC barcodes and
// Codablock F fields get one box per element typed at print time.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kormin_print.h"
#include "oracle.h"
#include "print_labels.h"
#include "tg_shell_res.h"
#include "tg_structured_data.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kWait = 30000;
constexpr int kPoll = 50;
constexpr int kLabelWidth = 500, kLabelLength = 300;  // 0.1 mm
constexpr int kDotsPerMm = 8;
constexpr std::uint8_t kCheckDigitOn = 1;
constexpr int kTypeEan13 = 103;

tg::KindData Prompted(tg::KindData kd) {
    kd.text.marker = tg::kSourcePrompted;
    return kd;
}

// NAME, a prompted printer-font text, above LOT, a prompted Code 128.
bool WriteNameLotLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData name = Prompted(printtest::PrinterText("NAME", "OLD NAME", "", 102));
    tg::AddField(20, 20, 250, 60, &name, tg::kKindText, 0, 0, 0, 0);
    tg::KindData lot = Prompted(printtest::Code128("LOT", "OLD1", "", 302));
    tg::AddField(40, 90, 400, 190, &lot, tg::kKindBarcode, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

template <class Pred>
bool WaitFor(Pred pred, int timeoutMs = kWait) {
    const DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
        Sleep(kPoll);
    }
    return true;
}

struct FoundChildren {
    HWND parent;
    const char* cls;
    std::vector<HWND> windows;
};
BOOL CALLBACK CollectChild(HWND w, LPARAM lp) {
    auto& f = *reinterpret_cast<FoundChildren*>(lp);
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    if (GetParent(w) == f.parent && lstrcmpiA(name, f.cls) == 0 && IsWindowVisible(w)) f.windows.push_back(w);
    return TRUE;
}
// The visible child windows of a class directly under parent.
std::vector<HWND> Children(HWND parent, const char* cls) {
    FoundChildren found{parent, cls, {}};
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// The panel's entry windows (plain and masked), top row first.
std::vector<HWND> Entries(HWND panel) {
    std::vector<HWND> all = Children(panel, "Edit");
    for (HWND w : Children(panel, "labfield")) all.push_back(w);
    std::sort(all.begin(), all.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return all;
}

// An entry's text, asked of its window (another process's).
std::string EntryText(HWND entry) { return tgui::ItemText(GetParent(entry), GetDlgCtrlID(entry)); }

HWND FocusOf(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// The mask a labfield control holds, read through the other process's memory.
std::string RemoteMask(HWND control) {
    DWORD pid = 0;
    GetWindowThreadProcessId(control, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return "?";
    constexpr std::size_t kSize = 260;
    void* remote = VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE);
    std::string mask = "?";
    if (remote) {
        tgui::Send(control, 1054 /* LFM_GETMASK */, 0, reinterpret_cast<LPARAM>(remote));
        char buffer[kSize] = {};
        SIZE_T got = 0;
        if (ReadProcessMemory(process, remote, buffer, kSize - 1, &got)) mask = buffer;
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return mask;
}

void Type(HWND entry, const std::string& text) {
    PostMessageA(entry, EM_SETSEL, 0, -1);
    for (unsigned char c : text) PostMessageA(entry, WM_CHAR, c, 1);
}
void Enter(HWND entry) {
    PostMessageA(entry, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(entry, WM_KEYUP, VK_RETURN, 0xC0000001);
}
void Click(HWND entry) {
    PostMessageA(entry, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(entry, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// Each entry shows a name or caption to its left, once the panel painted.
void ExpectCaptions(HWND panel, const std::vector<HWND>& rows) {
    auto drawnBeside = [&](HWND row) {
        const tgui::Pixels drawn = tgui::CaptureClient(panel);
        RECT r{};
        GetWindowRect(row, &r);
        POINT at{r.left, r.top};
        ScreenToClient(panel, &at);
        return tgui::DarkIn(drawn, RECT{0, at.y, at.x, at.y + (r.bottom - r.top)}) > 0;
    };
    for (HWND row : rows) EXPECT_TRUE(WaitFor([&] { return drawnBeside(row); })) << "no caption drawn";
}

class TagdeskPrintMode : public ::testing::Test {
protected:
    void TearDown() override { Close(); }
    void Close() {
        if (!main_) return;
        PostMessageA(main_, WM_CLOSE, 0, 0);
        // A changed label asks to be saved: the answer is No.
        if (HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", 3000)) tgui::Press(box, IDNO);
        EXPECT_EQ(program_.Wait(kWait), 0u);
        main_ = nullptr;
    }
    // Tagdesk on the label, in print mode (a label named first starts it).
    void Start(const std::string& folder, bool (*write)(const std::string&)) {
        dir_ = KorminPrintFolder(folder);
        label_ = dir_ + "\\ENTRY.LBL";
        port_ = dir_ + "\\out.prn";
        ASSERT_TRUE(write(label_));
        DeleteFileA(port_.c_str());
        ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\"", dir_));
        main_ = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kWait);
        ASSERT_NE(main_, nullptr);
    }
    // The panel once it shows that many entries.
    HWND WaitForPanel(std::size_t rows) {
        HWND panel = nullptr;
        WaitFor([&] {
            for (HWND p : Children(main_, "#32770"))
                if (Entries(p).size() == rows) panel = p;
            return panel != nullptr;
        });
        return panel;
    }
    // The print options dialog the print command shows, answered with OK.
    void ConfirmPrint(const char* copies = nullptr) {
        HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kWait);
        ASSERT_NE(setup, nullptr) << "no print options";
        if (copies) tgui::SetItemText(setup, IDC_PS_COPIES, copies);
        tgui::Press(setup, IDOK);
    }

    // Each row from the top gets what typedFor gives for its text, then
    // Enter; the last Enter prints.
    template <class F>
    void TypeEveryRow(const std::vector<HWND>& rows, F typedFor) {
        Click(rows[0]);
        ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[0]; }));
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::string stored = EntryText(rows[k]);
            Type(rows[k], typedFor(stored));
            Enter(rows[k]);
            if (k + 1 < rows.size()) {
                ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[k + 1]; })) << stored;
            }
        }
    }
    // The one printed label drawn on a sheet widthMm wide: its symbols as
    // "format text", sorted.
    std::vector<std::string> PrintedSymbols(const std::string& name, double widthMm) {
        const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(port_, 1));
        if (labels.size() != 1) return {"labels: " + std::to_string(labels.size())};
        const std::string png = dir_ + "\\" + name + ".png";
        if (!tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), widthMm, kLabelLength / 10.0, kDotsPerMm, png))
            return {"not drawn"};
        std::vector<std::string> found;
        for (const tgtest::Decoded& d : tgtest::ZXingRead(png, "-noscale")) found.push_back(d.format + " " + d.text);
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string dir_, label_, port_;
    tgui::Process program_;
    HWND main_ = nullptr;
};

TEST_F(TagdeskPrintMode, TypedValuesPrintOnEnterInTheLastRowAndEditModeGetsTheOldValuesBack) {
    Start("entry_name_lot", WriteNameLotLabel);
    HWND panel = WaitForPanel(2);
    ASSERT_NE(panel, nullptr) << "no panel with two rows";
    // At the right edge of the print-mode view.
    RECT client{}, box{};
    GetClientRect(main_, &client);
    GetWindowRect(panel, &box);
    POINT right{box.right, box.top};
    ScreenToClient(main_, &right);
    EXPECT_EQ(right.x, client.right);
    EXPECT_EQ(right.y, 0);
    const std::vector<HWND> rows = Entries(panel);
    ASSERT_EQ(EntryText(rows[0]), "OLD NAME");
    ASSERT_EQ(EntryText(rows[1]), "OLD1");
    // Each row shows its field's name to the left of its entry.
    ExpectCaptions(panel, rows);

    Click(rows[0]);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[0]; }));
    Type(rows[0], "ADA LOVELACE");
    Enter(rows[0]);
    // Enter in the first row moves to the second and selects its text.
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[1]; })) << "Enter did not move on";
    const DWORD selection = static_cast<DWORD>(tgui::Send(rows[1], EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 4);
    Type(rows[1], "LOT77");
    Enter(rows[1]);
    ConfirmPrint();
    const std::string zpl = WaitForZplLabels(port_, 1);
    EXPECT_NE(zpl.find("ADA LOVELACE"), std::string::npos) << zpl;
    EXPECT_NE(zpl.find("LOT77"), std::string::npos) << zpl;
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 1u) << zpl;
    const std::string png = dir_ + "\\typed.png";
    ASSERT_TRUE(tgtest::RenderZpl(labels[0], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png));
    const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
    ASSERT_EQ(found.size(), 1u) << labels[0];
    EXPECT_EQ(found[0].format, "Code128");
    EXPECT_EQ(found[0].text, "LOT77");

    // Edit mode gets the fields' own values back; Print there switches to
    // print mode first, whose panel shows them.
    PostMessageA(main_, WM_COMMAND, CMD_TO_EDIT_MODE, 0);
    ASSERT_TRUE(tgui::WaitGone(panel, kWait));
    PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
    HWND again = WaitForPanel(2);
    ASSERT_NE(again, nullptr) << "Print in edit mode did not switch to print mode";
    const std::vector<HWND> rowsAgain = Entries(again);
    EXPECT_EQ(EntryText(rowsAgain[0]), "OLD NAME");
    EXPECT_EQ(EntryText(rowsAgain[1]), "OLD1");
    EXPECT_EQ(tgui::TopWindows(program_.Id(), "#32770").size(), 0u) << "it printed instead";
}

// Masks by the field's name: accept-all and upper-case characters first
// make the accept-all positions upper-case; a name without format
// characters keeps the mask; a mask of accept-all characters only is a
// plain edit 32 characters wide.
bool WriteMaskLabel(const std::string& path) {
    BeginModelLabel();
    struct Case {
        const char* name;
        const char* mask;
        const char* value;
    };
    const Case cases[] = {{"_|CODE", "__-__", "12-34"}, {"PART", "^^-^^", "12-34"}, {"PLAIN", "____", "ABCD"}};
    int y = 20;
    for (const Case& c : cases) {
        tg::KindData kd = Prompted(printtest::PrinterText(c.name, c.value, c.mask, 102));
        tg::AddField(20, y, 250, y + 40, &kd, tg::kKindText, 0, 0, 0, 0);
        y += 60;
    }
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

TEST_F(TagdeskPrintMode, TheFieldNamesFormatCharactersShapeTheEntryMasks) {
    Start("entry_masks", WriteMaskLabel);
    HWND panel = WaitForPanel(3);
    ASSERT_NE(panel, nullptr);
    const std::vector<HWND> rows = Entries(panel);
    char cls[3][32] = {};
    for (int i = 0; i < 3; ++i) GetClassNameA(rows[static_cast<std::size_t>(i)], cls[i], sizeof cls[i]);
    EXPECT_STRCASEEQ(cls[0], "labfield");
    EXPECT_EQ(RemoteMask(rows[0]), "||-||");
    EXPECT_STRCASEEQ(cls[1], "labfield");
    EXPECT_EQ(RemoteMask(rows[1]), "^^-^^");
    EXPECT_STRCASEEQ(cls[2], "Edit");
    // Masked entries are one character wider than their mask.
    RECT masked{}, plain{};
    GetWindowRect(rows[0], &masked);
    GetWindowRect(rows[2], &plain);
    EXPECT_EQ((plain.right - plain.left) * 6, (masked.right - masked.left) * 32);
    // Escape in an entry goes back to edit mode, and the panel goes.
    PostMessageA(rows[2], WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(tgui::WaitGone(panel, kWait)) << "Escape did not end print mode";
}

// EAN, a prompted EAN-13 with its check digit, above NAME.
constexpr char kWrongEan[] = "4006381333932", kRightEan[] = "4006381333931";
bool WriteEanLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData ean = Prompted(printtest::Code128("EAN", kRightEan, "", 302));
    ean.barcode.barType = kTypeEan13;
    ean.barcode.checkDigit = kCheckDigitOn;
    tg::AddField(40, 20, 400, 150, &ean, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData name = Prompted(printtest::PrinterText("NAME", "X", "", 102));
    tg::AddField(20, 200, 250, 240, &name, tg::kKindText, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

TEST_F(TagdeskPrintMode, AWrongEanCheckDigitIsOfferedForCorrectionWhenTheFocusMovesOnAndNothingPrints) {
    Start("entry_ean", WriteEanLabel);
    HWND panel = WaitForPanel(2);
    ASSERT_NE(panel, nullptr);
    const std::vector<HWND> rows = Entries(panel);
    ASSERT_EQ(EntryText(rows[0]), kRightEan);
    Click(rows[0]);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[0]; }));
    Type(rows[0], kWrongEan);
    Enter(rows[0]);
    HWND question = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kWait);
    ASSERT_NE(question, nullptr) << "no question on the wrong check digit";
    EXPECT_NE(tgui::MessageBoxText(question).find("The check digit is wrong."), std::string::npos);
    tgui::Press(question, IDYES);
    ASSERT_TRUE(tgui::WaitGone(question));
    EXPECT_TRUE(WaitFor([&] { return EntryText(rows[0]) == kRightEan; })) << EntryText(rows[0]);
    EXPECT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[0]; })) << "the focus is not back on the EAN";
    EXPECT_EQ(GetFileAttributesA(port_.c_str()), INVALID_FILE_ATTRIBUTES) << "it printed";

    // A wrong digit typed into the last row: Enter asks instead of printing.
    Enter(rows[0]);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[1]; }));
    Click(rows[0]);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == rows[0]; }));
    Type(rows[0], kWrongEan);
    Click(rows[1]);
    question = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kWait);
    ASSERT_NE(question, nullptr);
    tgui::Press(question, IDNO);
    ASSERT_TRUE(tgui::WaitGone(question));
    // The wrong value stays, and the print command refuses it.
    PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
    EXPECT_EQ(tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, 3000), nullptr) << "it offered to print";
    EXPECT_EQ(EntryText(rows[0]), kWrongEan);
}

// NO, a prompted counter N0001 in steps of one.
bool WriteCounterLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData counter = Prompted(printtest::PrinterText("NO", "N0001", "*^^^^", 102));
    printtest::SetCounter(counter, printtest::kTextCounter);
    tg::AddField(20, 20, 250, 60, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

TEST_F(TagdeskPrintMode, AfterARunOfFiveTheCounterEntryShowsTheValueTheNextRunStartsFrom) {
    Start("entry_counter", WriteCounterLabel);
    HWND panel = WaitForPanel(1);
    ASSERT_NE(panel, nullptr);
    HWND row = Entries(panel)[0];
    ASSERT_EQ(EntryText(row), "N0001");
    Click(row);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == row; }));
    Enter(row);
    ConfirmPrint("5");
    const std::string zpl = WaitForZplLabels(port_, 5);
    EXPECT_NE(zpl.find("N0001"), std::string::npos) << zpl;
    EXPECT_TRUE(WaitFor([&] { return EntryText(row) == "N0006"; })) << EntryText(row);
}


// An edit's selection, as another process sees it.
std::pair<int, int> Selection(HWND entry) {
    const DWORD sel = static_cast<DWORD>(tgui::Send(entry, EM_GETSEL, 0, 0));
    return {LOWORD(sel), HIWORD(sel)};
}

// A HIBC primary and secondary in Code 128 (drawn as a bitmap: the renderer
// misreads a native symbol's switch to subset C), whose quantity, expiry
// date and lot are typed at print time.
constexpr char kHibcStored[] = "+A123PROD1/$$8103261231LOT42S";
constexpr char kHibcMask[] = "+\\\\\\\\\\\\\\\\^/$$8^^3^^^^^^\\\\\\\\\\*";
constexpr int kWideLabel = 1000;
constexpr double kWideSheetMm = 300;
bool WriteHibcLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData hibc = Prompted(printtest::Code128("HIBC", kHibcStored, kHibcMask, 302));
    hibc.barcode.flags = tg::kStructOn | tg::kStructHibc | tg::kStructConcatenated;
    hibc.barcode.counterOptions = tg::kVarQuantity | tg::kVarDate | tg::kVarLot;
    hibc.barcode.asBitmap = 1;
    tg::AddField(40, 40, 900, 200, &hibc, tg::kKindBarcode, 0, 0, 0, 0);
    return EndModelLabel(path, kWideLabel, kLabelLength);
}

TEST_F(TagdeskPrintMode, AHibcBarcodeGetsABoxPerVariableElementAndPrintsWhatIsTypedWithItsCheckCharacter) {
    Start("entry_hibc", WriteHibcLabel);
    HWND panel = WaitForPanel(3);
    ASSERT_NE(panel, nullptr) << "no panel with a box for each of the three elements";
    const std::vector<HWND> rows = Entries(panel);
    HWND quantity = rows[0], date = rows[1], lot = rows[2];
    EXPECT_EQ(EntryText(quantity), "10");
    EXPECT_EQ(EntryText(date), "261231");
    EXPECT_EQ(EntryText(lot), "LOT42");
    // Identifiers above the slot count, by element (quantity 3, date 4, lot 5).
    EXPECT_GE(GetDlgCtrlID(quantity), 3);
    EXPECT_EQ(GetDlgCtrlID(date) - GetDlgCtrlID(quantity), 1);
    EXPECT_EQ(GetDlgCtrlID(lot) - GetDlgCtrlID(quantity), 2);
    // A quantity stored as two digits takes two; the date its six; a lot 13.
    EXPECT_EQ(tgui::Send(quantity, EM_GETLIMITTEXT, 0, 0), 2);
    EXPECT_EQ(tgui::Send(date, EM_GETLIMITTEXT, 0, 0), 6);
    EXPECT_EQ(tgui::Send(lot, EM_GETLIMITTEXT, 0, 0), 13);
    ExpectCaptions(panel, rows);

    // Refused elements: a one-digit quantity, a thirteenth month. Enter
    // moves on, the element is refused and the focus comes back with what
    // was typed still there.
    Click(quantity);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == quantity; }));
    struct Refused {
        HWND box, next;
        const char* typed;
    };
    for (const Refused& r : {Refused{quantity, date, "5"}, Refused{date, lot, "271340"}}) {
        Type(r.box, r.typed);
        Enter(r.box);
        // Once the next box shows this selection, Enter went through.
        PostMessageA(r.next, EM_SETSEL, 1, 1);
        ASSERT_TRUE(WaitFor([&] { return Selection(r.next) == std::make_pair(1, 1); }));
        EXPECT_TRUE(WaitFor([&] { return FocusOf(main_) == r.box; })) << r.typed << " was not refused";
        EXPECT_EQ(EntryText(r.box), r.typed);
        if (r.box == quantity) {
            Type(quantity, "25");
            Enter(quantity);
            ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == date; }));
        }
    }
    Type(date, "271130");
    Enter(date);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == lot; }));
    // A shorter lot in small letters: HIBC has capitals only.
    Type(lot, "lot9");
    Enter(lot);
    ConfirmPrint();
    const std::string typed = "+A123PROD1/$$8253271130LOT9";
    const std::string expected = typed + HibcMod43(typed);
    EXPECT_EQ(PrintedSymbols("hibc", kWideSheetMm), std::vector<std::string>{"Code128 " + expected});
    EXPECT_TRUE(WaitFor([&] { return EntryText(lot) == "LOT9"; })) << EntryText(lot);

    // Edit mode gets the stored elements back.
    PostMessageA(main_, WM_COMMAND, CMD_TO_EDIT_MODE, 0);
    ASSERT_TRUE(tgui::WaitGone(panel, kWait));
    PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
    HWND again = WaitForPanel(3);
    ASSERT_NE(again, nullptr);
    const std::vector<HWND> rowsAgain = Entries(again);
    EXPECT_EQ(EntryText(rowsAgain[0]), "10");
    EXPECT_EQ(EntryText(rowsAgain[1]), "261231");
    EXPECT_EQ(EntryText(rowsAgain[2]), "LOT42");
}

// A Codablock F field with HIBC data whose lot AB12 keeps its format: the
// box takes two letters and two digits.
constexpr char kCodablockStored[] = "+A123PROD1/\r\n$$8103261231AB12F";
constexpr int kCodablockLeft = 40, kCodablockTop = 40;
bool WriteCodablockLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData kd{};
    std::memcpy(kd.codablock.name, "CBHIBC", 6);
    kd.codablock.flags = tg::kStructOn;
    kd.codablock.marker = tg::kSourceFixed;
    kd.codablock.moduleWidth = 2;
    kd.codablock.rowHeight = 40;
    kd.codablock.columns = 10;
    kd.codablock.rowSeparatorHeight = 5;
    kd.codablock.ignoreLineBreaks = 1;
    tg::HibcElementBlock block{};
    block.hibc.variable = tg::kVarLot | tg::kVarKeepFormat;
    std::memcpy(kd.raw + sizeof(tg::CodablockKindData), &block, sizeof block);
    printtest::SetWord(kd, 17, static_cast<int>(std::strlen(kCodablockStored)));
    tg::AddField(kCodablockLeft, kCodablockTop, 460, 280, &kd, tg::kKindCodablock, 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    if (!tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], kCodablockStored)) return false;
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

TEST_F(TagdeskPrintMode, ACodablockLotThatKeepsItsFormatRefusesAnotherAndPrintsItsRowsWithTheTypedLot) {
    Start("entry_codablock", WriteCodablockLabel);
    HWND panel = WaitForPanel(1);
    ASSERT_NE(panel, nullptr) << "no box for the Codablock F field's lot";
    HWND lot = Entries(panel)[0];
    char cls[32] = {};
    GetClassNameA(lot, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "labfield");
    EXPECT_EQ(RemoteMask(lot), "\\\\^^");
    EXPECT_EQ(EntryText(lot), "AB12");
    ExpectCaptions(panel, {lot});
    // A digit where the stored lot has a letter: Enter in the last box
    // refuses it and prints nothing; small letters take the stored case.
    Click(lot);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(main_) == lot; }));
    Type(lot, "1B34");
    Enter(lot);
    Click(lot);
    Type(lot, "cd56");
    Enter(lot);
    ConfirmPrint();
    const std::string typed = "+A123PROD1/$$8103261231CD56";
    const std::string zpl = WaitForZplLabels(port_, 1);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 1u) << zpl;
    const std::string joined = PrintedCodablockRows(labels[0], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm,
                                                    dir_ + "\\codablock.png", kCodablockLeft, kCodablockTop);
    EXPECT_EQ(joined.rfind(typed + HibcMod43(typed), 0), 0u) << "the printed rows: " << joined;
    EXPECT_TRUE(WaitFor([&] { return EntryText(lot) == "CD56"; })) << EntryText(lot);

    // Edit mode gives the field its own data back, and its elements.
    PostMessageA(main_, WM_COMMAND, CMD_TO_EDIT_MODE, 0);
    ASSERT_TRUE(tgui::WaitGone(panel, kWait));
    PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
    HWND again = WaitForPanel(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(EntryText(Entries(again)[0]), "AB12");
}


// A HIBC primary-only field HIBC1 with its LIC typed at print time, and a
// secondary-only field HIBC2 ("$$", no date) with its lot; and the
// secondary alone on a label, whose own link character stays.
constexpr char kHibcPrimary[] = "+A123PROD1I", kHibcSecondary[] = "+$$7LOT42I";
constexpr int kTypeCode128 = 108;
// A structured barcode asked at print time, drawn as a bitmap.
void AddStructuredBarcode(const char* name, const std::string& value, int type, std::uint8_t structure,
                          std::uint8_t variable, int top) {
    tg::KindData kd = Prompted(printtest::Code128(name, value.c_str(), "", 302));
    kd.barcode.barType = static_cast<std::uint16_t>(type);
    kd.barcode.flags = structure;
    kd.barcode.counterOptions = variable;
    kd.barcode.asBitmap = 1;
    tg::AddField(40, top, 900, top + 100, &kd, tg::kKindBarcode, 0, 0, 0, 0);
}
// The same for a HIBC text given without its check character.
void AddHibcBarcode(const char* name, const std::string& stored, std::uint8_t structure, std::uint8_t variable,
                    int top) {
    AddStructuredBarcode(name, stored + HibcMod43(stored + "?"), kTypeCode128, structure, variable, top);
}
bool WriteLinkedHibcLabel(const std::string& path) {
    BeginModelLabel();
    AddHibcBarcode("HIBC1", std::string(kHibcPrimary, 10), tg::kStructOn | tg::kStructHibc | tg::kStructPrimary,
                   tg::kVarLic, 20);
    AddHibcBarcode("HIBC2", kHibcSecondary, tg::kStructOn | tg::kStructHibc, tg::kVarLot, 160);
    return EndModelLabel(path, kWideLabel, kLabelLength);
}
bool WriteLoneSecondaryLabel(const std::string& path) {
    BeginModelLabel();
    AddHibcBarcode("HIBC2", kHibcSecondary, tg::kStructOn | tg::kStructHibc, tg::kVarLot, 160);
    return EndModelLabel(path, kWideLabel, kLabelLength);
}

TEST_F(TagdeskPrintMode, ASecondaryTakesTheLinkOfItsPrimaryTypedAtPrintTimeOrKeepsItsOwn) {
    const std::string primary = "+B456PROD1" + std::string(1, HibcMod43("+B456PROD1"));
    struct Case {
        const char* folder;
        bool (*write)(const std::string&);
        std::vector<std::string> printed;  // the secondary's text before its check character, last
    } cases[] = {
        {"entry_hibc_link", WriteLinkedHibcLabel, {primary, "+$$7LOT7" + primary.substr(primary.size() - 1)}},
        {"entry_hibc_lone", WriteLoneSecondaryLabel, {"+$$7LOT7I"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.folder);
        c.printed.back() += HibcMod43(c.printed.back() + "?");
        Start(c.folder, c.write);
        HWND panel = WaitForPanel(c.printed.size());
        ASSERT_NE(panel, nullptr);
        const std::vector<HWND> rows = Entries(panel);
        if (rows.size() == 2) {
            // LIC of field 0 and lot of field 1: element 0, and 10 + element 5.
            EXPECT_EQ(GetDlgCtrlID(rows[1]) - GetDlgCtrlID(rows[0]), 15);
            ExpectCaptions(panel, rows);
        }
        TypeEveryRow(rows, [](const std::string& stored) { return stored == "A123" ? "B456" : "LOT7"; });
        ConfirmPrint();
        std::vector<std::string> expected;
        for (const std::string& text : c.printed) expected.push_back("Code128 " + text);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(PrintedSymbols("linked", kWideSheetMm), expected);
        Close();
    }
}


// UCC/EAN structures: an SCC-14 alone in Interleaved 2 of 5 (no "01") and
// an EAN-128 SCC-14 with AI(22), each with the manufacturer number typed at
// print time, the EAN-128 its lot too; the check digit follows, at the end
// of AI(22) as well.
constexpr int kTypeInterleaved = 102, kTypeEan128 = 113;
bool WriteUccEanLabel(const std::string& path) {
    BeginModelLabel();
    AddStructuredBarcode("SCC", "09501101530003", kTypeInterleaved, tg::kStructOn | tg::kStructPrimary, tg::kVarPcn,
                         20);
    AddStructuredBarcode("AI22", "0109501101530003229000057LOT13", kTypeEan128,
                         tg::kStructOn | tg::kStructConcatenated, tg::kVarPcn | tg::kVarLot, 160);
    return EndModelLabel(path, kWideLabel, kLabelLength);
}

TEST_F(TagdeskPrintMode, UccEanElementsTypedAtPrintTimePrintWithTheirCheckDigits) {
    Start("entry_uccean", WriteUccEanLabel);
    HWND panel = WaitForPanel(3);
    ASSERT_NE(panel, nullptr);
    const std::vector<HWND> rows = Entries(panel);
    EXPECT_EQ(tgui::Send(rows[0], EM_GETLIMITTEXT, 0, 0), 12);
    TypeEveryRow(rows, [](const std::string& stored) { return stored == "LOT1" ? "LOT7" : "123456789012"; });
    ConfirmPrint();
    const std::string digits = "0123456789012";
    const char k = Gs1Mod10(digits + "?");
    const std::vector<std::string> expected = {"Code128 01" + digits + k + "229000057LOT7" + k, "ITF " + digits + k};
    EXPECT_EQ(PrintedSymbols("uccean", kWideSheetMm), expected);
}

}  // namespace
}  // namespace tgtest_app
